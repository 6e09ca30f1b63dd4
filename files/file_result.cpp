/*
 * Builds a failure message in two layers: a clause chosen by status, followed in brackets by the
 * system's own words when an errno was recorded, and then the path in front. A caller with a
 * reason of its own enters at the second layer and gets the same shape.
 */
#include "files/file_result.h"

#include <cstring>
#include <string>
#include <utility>

namespace files {

params::Text FileFailureReason(const FileResult& result) {
  const char* text = "";
  // There is no default, so a status without a case, like kOk, leaves the clause empty.
  switch (result.status) {
    case FileStatus::kOk:
      break;
    case FileStatus::kCannotOpen:
      text = QT_TRANSLATE_NOOP("veltrano", "无法打开文件");
      break;
    case FileStatus::kReadError:
      text = QT_TRANSLATE_NOOP("veltrano", "读取文件失败");
      break;
    case FileStatus::kNotRegularFile:
      text = QT_TRANSLATE_NOOP("veltrano", "不是普通文件（文件夹、管道和设备不能读取）");
      break;
    case FileStatus::kTooLarge:
      text = QT_TRANSLATE_NOOP("veltrano", "文件太大");
      break;
    case FileStatus::kCannotCreate:
      text = QT_TRANSLATE_NOOP("veltrano", "无法创建文件");
      break;
    case FileStatus::kWriteError:
      text = QT_TRANSLATE_NOOP("veltrano", "写入文件失败，原有文件保持不变");
      break;
    case FileStatus::kNotWritable:
      text = QT_TRANSLATE_NOOP("veltrano", "文件不允许写入，原有文件保持不变");
      break;
    case FileStatus::kUnsafeLink:
      text =
          QT_TRANSLATE_NOOP("veltrano", "这是其他用户在公共文件夹中建立的链接，为了安全没有保存");
      break;
  }
  params::Text why = params::Tr(text);
  // 0 means no errno was recorded; strerror(0) would add a message that reports no error.
  if (result.systemError != 0) {
    why = params::Tr(QT_TRANSLATE_NOOP("veltrano", "%1（%2）"),
                     {why, params::Literal(std::strerror(result.systemError))});
  }
  return why;
}

params::Text DescribeFileFailure(std::string_view path, const FileResult& result) {
  return DescribeFileFailure(path, FileFailureReason(result));
}

params::Text DescribeFileFailure(std::string_view path, params::Text reason) {
  // Not passed through Tr, since the pattern itself holds no words to translate.
  return params::Format("%1: %2", {params::Literal(std::string(path)), std::move(reason)});
}

}  // namespace files
