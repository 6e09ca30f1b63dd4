#pragma once
// How reading or writing a file the user named went, and the one sentence that tells the user
// when it failed: the window and veltrano-tune show the same words.
#include <string_view>

#include "params/text.h"

namespace files {

enum class FileStatus {
  kOk,
  kCannotOpen,  // the file to read does not open
  kReadError,
  kNotRegularFile,  // a folder, a pipe, a device: refused before anything is read
  kTooLarge,        // more than the reader takes
  kCannotCreate,    // the new file beside the target cannot be created
  kWriteError,      // writing, syncing or renaming failed; the old file is untouched
  kNotWritable,     // the existing file is not one the saver may replace; it is untouched
  kUnsafeLink,      // a link of another user in a shared folder, not followed; nothing written
};

struct FileResult {
  FileStatus status = FileStatus::kOk;
  int systemError = 0;  // errno where the system gave one, else 0
  bool Ok() const { return status == FileStatus::kOk; }
};

// Why it failed, one clause: "文件不允许写入，原有文件保持不变（Permission denied）".
params::Text FileFailureReason(const FileResult& result);

// The sentence that names the file: "out.dat: 无法创建文件（No such file or directory）".
params::Text DescribeFileFailure(std::string_view path, const FileResult& result);
// The same with a reason of the file's kind ("不是有效的调音数据文件").
params::Text DescribeFileFailure(std::string_view path, params::Text reason);

}  // namespace files
