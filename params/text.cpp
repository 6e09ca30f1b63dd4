#include "params/text.h"

#include <utility>

namespace params {

Text Tr(std::string_view source, std::vector<Text> args) {
  return {std::string(source), std::move(args), false};
}

Text Literal(std::string text) {
  return {std::move(text), {}, true};
}

Text Format(std::string pattern, std::vector<Text> args) {
  return {std::move(pattern), std::move(args), true};
}

std::string Render(const Text& text, const Translator& translate) {
  const std::string pattern =
      text.literal || !translate ? text.source : translate(std::string_view(text.source));
  if (text.args.empty()) return pattern;
  // One pass from the left, as QString::arg fills markers: what an argument brings in is
  // never taken for a marker of its own.
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    const size_t index = static_cast<size_t>(next - '1');
    if (c == '%' && next >= '1' && next <= '9' && index < text.args.size()) {
      out += Render(text.args[index], translate);
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace params
