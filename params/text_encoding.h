#pragma once
// Text files that other programs wrote, in whatever encoding they chose, as UTF-8: what the
// program shows and prints must be valid UTF-8 whatever the file held.
#include <string>
#include <string_view>

namespace params {

// UTF-8 (a byte-order mark dropped), UTF-16 with a byte-order mark, or else Latin-1: a file
// that is not valid UTF-8 throughout is read byte by byte as Latin-1, which is what Windows
// programs in a western locale write. Broken UTF-16 becomes U+FFFD.
std::string DecodeText(std::string_view bytes);

}  // namespace params
