#include "ui/texts.h"

#include <QCoreApplication>
#include <string>

namespace ui {

QString Translate(std::string_view source) {
  // translate() wants a terminated string; a table's view need not be one.
  const std::string text(source);
  return QCoreApplication::translate(params::kTextContext, text.c_str());
}

QString Translate(const params::Text& text) {
  return QString::fromStdString(params::Render(text, WindowTranslator()));
}

params::Translator WindowTranslator() {
  return [](std::string_view source) { return Translate(source).toStdString(); };
}

}  // namespace ui
