/*
 * Turns the bytes of a text file into valid UTF-8. DecodeText picks the encoding from the
 * byte-order mark, else by testing the whole input as UTF-8, and falls back to Latin-1, so it
 * always returns a text and reports no error.
 */
#include "params/text_encoding.h"

#include <cstdint>

namespace params {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Does not check its argument: callers must pass no surrogate and nothing above U+10FFFF. For
// example U+00E9 becomes C3 A9, from 0xC0 | 3 and 0x80 | 0x29.
void AppendUtf8(std::string& out, char32_t c) {
  auto byte = [&](uint32_t b) { out += static_cast<char>(static_cast<uint8_t>(b)); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

// Overlong forms, surrogates and code points past U+10FFFF are invalid, as in the standard.
bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<uint8_t>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t length = 0;
    char32_t c = 0;
    if ((b & 0xE0) == 0xC0) {
      length = 2;
      c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      length = 3;
      c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      length = 4;
      c = b & 0x07;
    } else {
      // A continuation byte without a lead byte, or a lead byte of F8 and above, ends up here.
      return false;
    }
    // Must come before the loop below, which would otherwise read past the end when the text stops
    // inside a character.
    if (i + length > s.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<uint8_t>(s[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    // Smallest code point that needs each length, indexed by length. C0 80 decodes to 0, which is
    // below 0x80, so it is rejected as overlong.
    constexpr char32_t kLowest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLowest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::string FromUtf16(std::string_view s, bool bigEndian) {
  std::string out;
  // Reads the bytes at i and i + 1, so the caller has to make sure that both exist.
  auto unit = [&](size_t i) -> char32_t {
    const auto a = static_cast<uint8_t>(s[i]);
    const auto b = static_cast<uint8_t>(s[i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  size_t i = 0;
  while (i + 1 < s.size()) {
    const char32_t u = unit(i);
    i += 2;
    // A high surrogate is joined with the next unit only if that is a low one: D83D DE00 gives
    // 0x10000 + 0xF400 + 0x200 = U+1F600. Otherwise the next unit is not consumed and is decoded
    // by itself in the next round.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size()) {
      const char32_t low = unit(i);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        i += 2;
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        continue;
      }
    }
    AppendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
  }
  if (i < s.size()) AppendUtf8(out, kReplacement);  // an odd byte at the end
  return out;
}

}  // namespace

std::string DecodeText(std::string_view bytes) {
  // The marks are tested before UTF-8 validity and are cut off, so they never reach the result.
  if (bytes.substr(0, 2) == "\xFF\xFE") return FromUtf16(bytes.substr(2), false);
  if (bytes.substr(0, 2) == "\xFE\xFF") return FromUtf16(bytes.substr(2), true);
  // Notepad starts a UTF-8 file with a byte-order mark, which would hide a first filter line.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  // A Latin-1 byte takes at most two bytes in UTF-8, so the string never has to grow in the loop.
  // There the cast to uint8_t keeps bytes from 0x80 up from turning negative.
  out.reserve(bytes.size() * 2);
  for (char c : bytes)
    AppendUtf8(out, static_cast<uint8_t>(c));
  return out;
}

}  // namespace params
