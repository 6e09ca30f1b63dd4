#include "files/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace files {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool IsValidUtf8(std::string_view s) {
  char32_t c = 0;
  for (size_t i = 0; i < s.size();) {
    const size_t length = Utf8SequenceAt(s, i, c);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// UTF-8 after its byte-order mark: a byte that starts no valid sequence becomes U+FFFD.
std::string FromUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  char32_t c = 0;
  for (size_t i = 0; i < s.size();) {
    const size_t length = Utf8SequenceAt(s, i, c);
    if (length == 0) {
      out += kReplacement;
      ++i;
    } else {
      out += s.substr(i, length);
      i += length;
    }
  }
  return out;
}

// bytes in glibc's encoding `from` as UTF-8; a unit (one byte, or two of UTF-16) that does not
// convert becomes U+FFFD and the conversion goes on after it.
std::string Convert(std::string_view bytes, const char* from, size_t unit) {
  std::string out;
  const iconv_t cd = iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return FromUtf8(bytes);
  out.resize(bytes.size() * 3 + 16);
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* put = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &put, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      const size_t done = static_cast<size_t>(put - out.data());
      out.resize(out.size() * 2);
      put = out.data() + done;
      outLeft = out.size() - done;
      continue;
    }
    // EILSEQ, or EINVAL for a unit cut off at the end.
    const size_t skip = std::min(unit, inLeft);
    in += skip;
    inLeft -= skip;
    if (outLeft < kReplacement.size()) {
      const size_t done = static_cast<size_t>(put - out.data());
      out.resize(out.size() * 2);
      put = out.data() + done;
      outLeft = out.size() - done;
    }
    put = std::copy(kReplacement.begin(), kReplacement.end(), put);
    outLeft -= kReplacement.size();
  }
  iconv_close(cd);
  out.resize(static_cast<size_t>(put - out.data()));
  return out;
}

}  // namespace

size_t Utf8SequenceAt(std::string_view s, size_t i, char32_t& c) {
  const auto b = static_cast<uint8_t>(s[i]);
  size_t length = 0;
  if (b < 0x80) {
    c = b;
    return 1;
  }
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
    return 0;
  }
  if (i + length > s.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(s[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    c = (c << 6) | (next & 0x3F);
  }
  constexpr char32_t kLowest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLowest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

std::string DecodeText(std::string_view bytes) {
  if (bytes.substr(0, 2) == "\xFF\xFE") return Convert(bytes.substr(2), "UTF-16LE", 2);
  if (bytes.substr(0, 2) == "\xFE\xFF") return Convert(bytes.substr(2), "UTF-16BE", 2);
  // Notepad starts a UTF-8 file with a byte-order mark, which would hide a first filter line.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return FromUtf8(bytes.substr(3));
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return Convert(bytes, "CP1252", 1);
}

}  // namespace files
