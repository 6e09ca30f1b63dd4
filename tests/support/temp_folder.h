#pragma once
// A folder of the test's own in the temporary folder ($TMPDIR, else the system's), removed
// with everything in it when the object goes, whether the test passed or not.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

class TempFolder {
 public:
  // prefix-XXXXXX; in parent when one is given (a file system under test).
  explicit TempFolder(const std::string& prefix = "veltrano",
                      const std::filesystem::path& parent = {}) {
    std::error_code error;
    const std::filesystem::path base =
        parent.empty() ? std::filesystem::temp_directory_path(error) : parent;
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    if (!error && ::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // False when the folder could not be made; path() is then empty.
  bool ok() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
