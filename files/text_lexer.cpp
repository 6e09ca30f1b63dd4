/*
 * Splits text into lines and words and reads numbers off the front of a string. The results are
 * views into the caller's buffer, which must therefore outlive them. DecimalStyleOf settles the
 * style over a set of values first and ReadNumber is then told it, because a lone "8.000" does not
 * reveal whether it means eight or eight thousand. Shown builds a new string instead, stepping
 * through the text with Utf8SequenceAt.
 */
#include "files/text_lexer.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "files/text_encoding.h"

namespace files {

namespace {

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// A fourth digit refuses the group: "1 234" reads as 1234, but "1 2345" reads as 1 and leaves "
// 2345".
bool ThreeDigitsAt(std::string_view s, size_t i) {
  if (i + 3 > s.size()) return false;
  for (size_t k = i; k < i + 3; ++k) {
    if (!IsDigit(s[k])) return false;
  }
  return i + 3 == s.size() || !IsDigit(s[i + 3]);
}

bool HasDecimalComma(std::string_view s) {
  // These bounds keep both neighbours of the comma inside s, and adding to i instead of
  // subtracting from the size holds for an empty s too.
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i] == ',' && IsDigit(s[i - 1]) && IsDigit(s[i + 1])) return true;
  }
  return false;
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// word must be given in lower case, since folding is applied to s alone.
bool StartsWithWord(std::string_view s, std::string_view word) {
  if (s.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (Lower(s[i]) != word[i]) return false;
  }
  return true;
}

}  // namespace

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back()))
    s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> Tokens(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i]))
      ++i;
    const size_t start = i;
    while (i < s.size() && !IsBlank(s[i]))
      ++i;
    // Trailing blanks lead to one last pass that finds no word; this test keeps it from adding an
    // empty one.
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    // CRLF is one line end; without this step its LF would add an empty line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Text that ends in a line end yields a last empty line, and empty text yields one empty line.
  lines.push_back(text.substr(start));
  return lines;
}

DecimalStyle DecimalStyleOf(std::span<const std::string_view> values) {
  for (std::string_view v : values) {
    if (HasDecimalComma(v)) return DecimalStyle::kComma;
  }
  return DecimalStyle::kPoint;
}

Number ReadNumber(std::string_view s, DecimalStyle style) {
  const bool comma = style == DecimalStyle::kComma;
  Number n;
  // The number respelt for from_chars: no plus sign, no group separators, a point as the mark.
  // With the decimal comma "-1.275,5" becomes "-1275.5", while i keeps the place in s for text and
  // rest.
  std::string clean;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') clean += '-';
    ++i;
  }
  // "infinity" has to come before "inf", which would match too and leave "inity" in rest.
  for (std::string_view word : {"infinity", "inf", "nan"}) {
    if (StartsWithWord(s.substr(i), word)) {
      n.kind = NumberKind::kNotFinite;
      n.text = s.substr(0, i + word.size());
      n.rest = s.substr(i + word.size());
      return n;
    }
  }
  const char mark = comma ? ',' : '.';
  bool digits = false;
  bool fraction = false;
  while (i < s.size()) {
    const char c = s[i];
    if (IsDigit(c)) {
      clean += c;
      digits = true;
      ++i;
      continue;
    }
    // The mark counts only with a digit behind it, so "5." reads as 5 and leaves the point in
    // rest. A number that starts with the mark gets a zero in front.
    if (c == mark && !fraction && i + 1 < s.size() && IsDigit(s[i + 1])) {
      if (!digits) clean += '0';
      clean += '.';
      fraction = true;
      ++i;
      continue;
    }
    size_t separator = 0;
    // Groups are joined in the whole part alone, after a first digit. "12 345" therefore reads as
    // 12345, and a caller that means two columns has to split them first.
    if (digits && !fraction) {
      if (c == ' ' || (comma && c == '.')) {
        separator = 1;
      } else if (s.substr(i, kNoBreakSpace.size()) == kNoBreakSpace) {
        separator = kNoBreakSpace.size();
      }
    }
    if (separator > 0 && ThreeDigitsAt(s, i + separator)) {
      i += separator;
      continue;
    }
    break;
  }
  if (!digits) return n;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    // j looks ahead while i stays put, so "5em" reads as 5 with "em" left over.
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && IsDigit(s[j])) {
      clean += s.substr(i, j - i);
      while (j < s.size() && IsDigit(s[j]))
        clean += s[j++];
      i = j;
    }
  }
  n.text = s.substr(0, i);
  n.rest = s.substr(i);
  const auto [ptr, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), n.value);
  // Out of range is as bad as infinite: from_chars says so instead of returning inf.
  if (ec == std::errc::result_out_of_range || (ec == std::errc{} && !std::isfinite(n.value))) {
    n.kind = NumberKind::kNotFinite;
  } else if (ec == std::errc{} && ptr == clean.data() + clean.size()) {
    n.kind = NumberKind::kNumber;
  }
  return n;
}

std::string Shown(std::string_view text) {
  std::string out;
  size_t i = 0;
  for (size_t shown = 0; i < text.size(); ++shown) {
    // Tested only while text remains, so exactly kShownCharacters characters get no ellipsis. An
    // undecodable byte counts as one character.
    if (shown == kShownCharacters) {
      out += "\xE2\x80\xA6";  // …
      break;
    }
    char32_t c = 0;
    const size_t length = Utf8SequenceAt(text, i, c);
    if (length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    if (c == '\t') {
      out += ' ';
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      out += kReplacement;
    } else {
      out += text.substr(i, length);
    }
    i += length;
  }
  return out;
}

}  // namespace files
