/*
 * Loads and saves one full-state block as a whole file, and turns a failed load into a message.
 * ReadTuningFile sorts failures into those of the file and those of its content, and
 * TuningFileFailureReason relies on that split to choose the text.
 */
#include "link/tuning_file.h"

#include <algorithm>

#include "files/atomic_save.h"
#include "files/input_file.h"

namespace devlink {

namespace {

TuningFileResult Failure(TuningFileStatus status, files::FileResult file = {}) {
  return {status, file};
}

}  // namespace

TuningFileResult ReadTuningFile(const std::filesystem::path& path, FullStateBlock& block) {
  // The limit is exactly one block: a longer file comes back as kTooLarge, while a shorter one is
  // read and left to the block check.
  const files::InputFile file = files::ReadInputFile(path, kFullStateSize);
  // One byte more than a block is a file of the wrong size, not one too large to read.
  if (file.result.status == files::FileStatus::kTooLarge)
    return Failure(TuningFileStatus::kWrongSize);
  // The file result is passed along because TuningFileFailureReason takes its text from it.
  if (!file.Ok()) return Failure(TuningFileStatus::kFileFailed, file.result);
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.bytes.data());
  switch (CheckFullStateBlock(bytes, file.bytes.size())) {
    case BlockCheck::kWrongSize:
      return Failure(TuningFileStatus::kWrongSize);
    case BlockCheck::kBadFormat:
      return Failure(TuningFileStatus::kBadFormat);
    case BlockCheck::kBadChecksum:
      return Failure(TuningFileStatus::kBadChecksum);
    case BlockCheck::kValid:
      break;
  }
  // Copied only after each check has passed, which leaves the caller's block untouched on failure.
  std::copy_n(bytes, kFullStateSize, block.begin());
  return {};
}

files::FileResult WriteTuningFile(const std::filesystem::path& path, const FullStateBlock& block) {
  return files::SaveAtomically(path, block);
}

params::Text TuningFileFailureReason(const TuningFileResult& result) {
  switch (result.status) {
    case TuningFileStatus::kOk:
    case TuningFileStatus::kFileFailed:
      break;
    case TuningFileStatus::kWrongSize:
    case TuningFileStatus::kBadFormat:
    case TuningFileStatus::kBadChecksum:
      // The three content faults share one message; the status still tells them apart.
      return params::Tr(QT_TRANSLATE_NOOP("veltrano", "不是有效的调音数据文件，没有调出任何数据"));
  }
  return files::FileFailureReason(result.file);
}

params::Text DescribeFileFailure(std::string_view path, const TuningFileResult& result) {
  return files::DescribeFileFailure(path, TuningFileFailureReason(result));
}

}  // namespace devlink
