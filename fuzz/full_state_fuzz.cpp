// The full-state block: applying a block and building one again from what was applied must
// reach a fixed point after one round, and a refused block (not valid, or a value out of range)
// must change nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_access.h"
#include "link/full_state.h"
#include "params/directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // As it stands: refused unless it is one valid block.
  fuzzsupport::TableAccess raw;
  const int rc = devlink::ApplyFullStateBlock(data, size, raw);
  const bool valid =
      devlink::IsValidFullStateBlock(data, size) && !devlink::FindValueOutOfRange(data);
  if ((rc == 0) != valid) std::abort();
  if (rc != 0 && raw.Writes() != 0) std::abort();

  // Brought into range and sealed into a valid block: apply, rebuild, apply, rebuild.
  devlink::FullStateBlock block{};
  std::memcpy(block.data(), data, size < block.size() ? size : block.size());
  for (const devlink::BlockField& f : devlink::FullStateLayout()) {
    const auto range = params::RangeOf(f.number, f.sub);
    if (range && !range->Contains(devlink::ReadBlockField(block.data(), f)))
      devlink::WriteBlockField(block.data(), f, range->minimum);
  }
  devlink::SealFullStateBlock(block.data());
  fuzzsupport::TableAccess first;
  if (devlink::ApplyFullStateBlock(block.data(), block.size(), first) != 0) std::abort();
  const devlink::FullStateBlock once = devlink::BuildFullStateBlock(first);
  if (!devlink::IsValidFullStateBlock(once.data(), once.size())) std::abort();
  fuzzsupport::TableAccess second;
  if (devlink::ApplyFullStateBlock(once.data(), once.size(), second) != 0) std::abort();
  if (devlink::BuildFullStateBlock(second) != once) std::abort();
  return 0;
}
