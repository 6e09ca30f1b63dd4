#pragma once
// The pieces every text-file reader shares: lines, blanks, words, numbers in the file's decimal
// style, and the file's text as a message may show it.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// Blanks between words: space, tab, form feed, vertical tab and a stray carriage return.
bool IsBlank(char c);
bool IsDigit(char c);

std::string_view Trim(std::string_view s);
// The words of s between blanks.
std::vector<std::string_view> Tokens(std::string_view s);
// The lines of text, without their line ends (LF, CRLF or a CR alone, as old Mac programs end
// them).
std::vector<std::string_view> Lines(std::string_view text);

// How a file writes its decimals. It is a property of the file (a program writes every value
// in its locale's style), decided once from the values the file holds.
enum class DecimalStyle {
  kPoint,  // "1275.5"
  kComma,  // "1275,5"; then ".", space and no-break space may group thousands: "1.275,5"
};

// A comma between two digits anywhere in one of values makes the file's style kComma.
DecimalStyle DecimalStyleOf(std::span<const std::string_view> values);

enum class NumberKind {
  kNumber,
  kNotNumber,  // s does not start with digits (or a mark and digits)
  kNotFinite,  // inf, nan, or beyond what a double holds (1e999)
};

struct Number {
  NumberKind kind = NumberKind::kNotNumber;
  double value = 0;
  std::string_view text;  // the number as the file writes it
  std::string_view rest;  // what follows it
};

// The number at the start of s, signed or not, in style: digit groups of three may be split
// by a space or a no-break space, and with the decimal comma also by a dot ("8.000" is eight
// thousand). An exponent ("1e3") is read in either style.
Number ReadNumber(std::string_view s, DecimalStyle style);

// What a message shows of the file's text at most, in characters.
inline constexpr size_t kShownCharacters = 80;

// Text of the file as a message may show it: valid UTF-8 with a tab as a space and every other
// control character (C0, DEL and C1) as U+FFFD, so that nothing of a file steers a terminal;
// after kShownCharacters characters it is cut with "…". Only what is shown is looked at.
std::string Shown(std::string_view text);

}  // namespace files
