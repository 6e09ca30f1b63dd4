// The full-state block: applying a block and building one again from what was applied must
// reach a fixed point after one round, and a refused block must change nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_access.h"
#include "link/full_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // As it stands: refused unless it is one valid block.
  fuzzsupport::TableAccess raw;
  const int rc = devlink::ApplyFullStateBlock(data, size, raw);
  if ((rc == 0) != devlink::IsValidFullStateBlock(data, size)) std::abort();
  if (rc != 0 && raw.Writes() != 0) std::abort();

  // Sealed into a valid block: apply, rebuild, apply, rebuild.
  devlink::FullStateBlock block{};
  std::memcpy(block.data(), data, size < block.size() ? size : block.size());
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
