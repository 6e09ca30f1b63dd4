#pragma once
// The window's side of params/text.h: the texts of the tables and the messages of the libraries
// without Qt, in the language of the translators installed (the source, Chinese, without one).
#include <QString>
#include <string_view>

#include "params/text.h"

namespace ui {

// A text a table marked in params::kTextContext ("音乐音量", "左 右").
QString Translate(std::string_view source);
// A message made of such texts.
QString Translate(const params::Text& text);
// For the libraries that render a message themselves.
params::Translator WindowTranslator();

}  // namespace ui
