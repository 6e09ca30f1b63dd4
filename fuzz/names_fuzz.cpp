// The parameter-name lookup on arbitrary names and addresses: what is found is what was asked
// for, and a name and its address lead to the same row.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "params/names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  if (const params::NamedParameter* p = params::FindParameterName(name)) {
    if (p->name != name || params::FindParameterName(p->number, p->sub) != p) std::abort();
  }
  if (const params::EqChannel* c = params::FindEqChannel(name)) {
    if (c->name != name) std::abort();
  }
  // The first bytes as an address, negative sub-indices included.
  if (size >= 2) {
    const int number = data[0];
    const int sub = static_cast<int8_t>(data[1]);
    if (const params::NamedParameter* p = params::FindParameterName(number, sub)) {
      if (p->number != number || p->sub != sub || params::FindParameterName(p->name) != p) {
        std::abort();
      }
    }
  }
  return 0;
}
