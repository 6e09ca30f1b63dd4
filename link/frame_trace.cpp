#include "link/frame_trace.h"

#include "link/full_state.h"
#include "params/directory.h"

namespace devlink {

std::optional<ParameterValue> DecodeCommandFrame(std::span<const uint8_t> frame) {
  if (frame.size() != kCommandFrameSize || frame[0] != kFrameLead0 || frame[1] != kFrameLead1)
    return std::nullopt;
  const int number = frame[2] + 1;
  const params::ParamInfo* info = params::FindParameter(number);
  if (!info) return std::nullopt;
  // As the send operations lay it out: a table's sub-index first, then the value.
  const bool table = info->subCount > 1 || info->encoding == params::Encoding::kFrequency;
  const int sub = table ? frame[3] : 0;
  const BlockField* f = FindBlockField(number, sub);
  if (!f) return std::nullopt;
  FullStateBlock scratch{};
  if (f->encoding == params::Encoding::kFrequency) {
    scratch[f->offset] = frame[4];
    scratch[f->offset + 1] = frame[5];
  } else {
    scratch[f->offset] = table ? frame[4] : frame[3];
  }
  return ParameterValue{number, sub, ReadBlockField(scratch.data(), *f)};
}

int64_t FrameTracer::Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void FrameTracer::OnChunkStarting(std::span<const uint8_t> chunk) {
  outgoing_.insert(outgoing_.end(), chunk.begin(), chunk.end());
  std::vector<TraceRow> rows;
  const int64_t now = Now();
  size_t at = 0;
  std::vector<uint8_t> stray;
  auto flushStray = [&] {
    if (stray.empty()) return;
    rows.push_back({now, TraceRow::Direction::kOut, TraceRow::Kind::kUnknown, 0, {}, {}, stray});
    stray.clear();
  };
  while (at < outgoing_.size()) {
    const size_t left = outgoing_.size() - at;
    const uint8_t* p = outgoing_.data() + at;
    size_t size = 0;
    TraceRow::Kind kind = TraceRow::Kind::kUnknown;
    if (p[0] == kFrameLead0 && (left < 2 || p[1] == kFrameLead1)) {
      size = kCommandFrameSize;
      kind = TraceRow::Kind::kCommand;
    } else if (p[0] == 0x5A && (left < 2 || p[1] == 0xFF)) {
      size = kFullStateSize;
      kind = TraceRow::Kind::kFullState;
    }
    if (size == 0) {
      stray.push_back(p[0]);
      ++at;
      continue;
    }
    // The rest comes with the next chunk.
    if (left < size) break;
    flushStray();
    TraceRow row{now,
                 TraceRow::Direction::kOut,
                 kind,
                 p[kind == TraceRow::Kind::kCommand ? 2 : 0],
                 {},
                 {},
                 std::vector<uint8_t>(p, p + size)};
    if (kind == TraceRow::Kind::kCommand) {
      switch (p[2]) {
        case kCodeStart:
          row.kind = TraceRow::Kind::kStart;
          break;
        case kCodeHandshake:
          row.kind = TraceRow::Kind::kHandshake;
          break;
        case kCodePoll:
          row.kind = TraceRow::Kind::kPoll;
          break;
        default:
          if (auto v = DecodeCommandFrame(row.bytes)) row.values.push_back(*v);
          break;
      }
    }
    rows.push_back(std::move(row));
    at += size;
  }
  flushStray();
  outgoing_.erase(outgoing_.begin(), outgoing_.begin() + static_cast<std::ptrdiff_t>(at));
  if (!rows.empty()) post_(std::move(rows));
}

void FrameTracer::OnFrameReceived(std::span<const uint8_t> frame,
                                  const std::vector<ParameterValue>& values) {
  PostIncoming(TraceRow::Kind::kDevice, frame, values, {});
}

void FrameTracer::OnFrameRejected(std::span<const uint8_t> frame, const params::Text& why) {
  PostIncoming(TraceRow::Kind::kRejected, frame, {}, why);
}

void FrameTracer::PostIncoming(TraceRow::Kind kind, std::span<const uint8_t> frame,
                               const std::vector<ParameterValue>& values, const params::Text& why) {
  std::vector<TraceRow> rows;
  rows.push_back({Now(), TraceRow::Direction::kIn, kind, frame.empty() ? 0 : frame[0], values, why,
                  std::vector<uint8_t>(frame.begin(), frame.end())});
  post_(std::move(rows));
}

}  // namespace devlink
