#pragma once
// Tuning-data files: exactly one full-state block, nothing else. They are read and saved as
// every file the user names (files/input_file.h, files/atomic_save.h).
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "files/file_result.h"
#include "link/full_state.h"
#include "params/text.h"

namespace devlink {

enum class TuningFileStatus {
  kOk,
  kFileFailed,  // the file could not be read: TuningFileResult::file says why
  kWrongSize,   // not exactly 526 bytes
  kBadFormat,   // header or trailer missing
  kBadChecksum,
};

struct TuningFileResult {
  TuningFileStatus status = TuningFileStatus::kOk;
  files::FileResult file;  // for kFileFailed
  bool Ok() const { return status == TuningFileStatus::kOk; }
};

// Fills block only when the whole file is a valid block; otherwise block is left as it was.
// Reads regular files only, without blocking, and never more than one byte past a block.
TuningFileResult ReadTuningFile(const std::filesystem::path& path, FullStateBlock& block);

// Saves the block with files::SaveAtomically.
files::FileResult WriteTuningFile(const std::filesystem::path& path, const FullStateBlock& block);

// Why a tuning file was not read: the file's fault, or that it holds no valid block.
params::Text TuningFileFailureReason(const TuningFileResult& result);
// "a.slv: 不是有效的调音数据文件，没有调出任何数据", as files::DescribeFileFailure says it.
params::Text DescribeFileFailure(std::string_view path, const TuningFileResult& result);

}  // namespace devlink
