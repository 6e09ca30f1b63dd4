// The tuning-file reader on arbitrary file contents: a block comes back only when the file is
// exactly one valid block, and a refused file leaves the block as it was.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "link/full_state.h"
#include "link/tuning_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("tuning", MFD_CLOEXEC);
  if (fd < 0) return 0;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  devlink::FullStateBlock block;
  block.fill(0xEE);
  const devlink::TuningFileResult result =
      devlink::ReadTuningFile("/proc/self/fd/" + std::to_string(fd), block);
  close(fd);
  const bool valid = done == size && devlink::IsValidFullStateBlock(data, size);
  if (result.Ok() != valid) std::abort();
  if (result.Ok() && std::memcmp(block.data(), data, size) != 0) std::abort();
  if (!result.Ok()) {
    for (uint8_t byte : block) {
      if (byte != 0xEE) std::abort();
    }
  }
  return 0;
}
