#pragma once
// Texts the user reads. Simplified Chinese is the source language of every one; the other
// languages come from Qt's translation files (translations/veltrano_*.ts). The libraries
// without Qt mark their texts with QT_TRANSLATE_NOOP in the one context kTextContext, so that
// lupdate finds them, and leave the translating to whoever shows them: the window through
// QCoreApplication::translate, veltrano-tune through the same translation file.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Qt's own definition, word for word, so that a file including Qt too sees no second meaning.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

namespace params {

// The translation context of every text marked outside the window.
inline constexpr char kTextContext[] = "veltrano";

// The translation of a source text of kTextContext, or the source where there is none.
using Translator = std::function<std::string(std::string_view source)>;

// A message made of parts: a marked source text whose %1, %2, ... are filled with its
// arguments in order, each a text of its own (a channel's name) or a literal that reads the
// same in every language (a number, a line of the user's file).
struct Text {
  std::string source;
  std::vector<Text> args;
  bool literal = false;

  bool Empty() const { return source.empty(); }
};

// A marked source text with its arguments.
Text Tr(std::string_view source, std::vector<Text> args = {});
// Shown as it is.
Text Literal(std::string text);
// Parts put together in a way no language changes ("%1: %2", a path and its message).
Text Format(std::string pattern, std::vector<Text> args);

// The text in translate's language; without a translator, in Chinese.
std::string Render(const Text& text, const Translator& translate = {});

}  // namespace params
