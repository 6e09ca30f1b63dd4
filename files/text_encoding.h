#pragma once
// Text files that other programs wrote, in whatever encoding they chose, as UTF-8: what the
// program shows and prints must be valid UTF-8 whatever the file held.
#include <cstddef>
#include <string>
#include <string_view>

namespace files {

// The one decoding policy of every file the program reads as text. A byte-order mark decides:
// UTF-8, UTF-16 LE or UTF-16 BE (the mark dropped). Without one, a file that is valid UTF-8
// throughout is UTF-8; any other is Windows-1252, what Windows programs in a western locale
// write, so bytes 0x80-0x9F are the letters and signs it puts there (never C1 control
// characters). Whatever cannot be decoded (broken UTF-16 or UTF-8 after its mark, the five
// bytes Windows-1252 leaves undefined) becomes U+FFFD.
std::string DecodeText(std::string_view bytes);

// The length of the UTF-8 sequence at s[i], with its code point in c, when it is a valid one;
// 0 for a byte that starts none (overlong forms, surrogates and code points past U+10FFFF).
size_t Utf8SequenceAt(std::string_view s, size_t i, char32_t& c);

}  // namespace files
