#pragma once
// The status of the rooms as Prometheus metrics, in the text exposition format that
// node-exporter's textfile collector reads.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fleet {

struct RoomMetrics {
  std::string room;
  bool online = false;
  size_t driftedParameters = 0;
  uint64_t rejectedFrames = 0;                                    // over every run recorded
  std::optional<std::chrono::system_clock::time_point> lastSeen;  // none: never seen online
};

// A label value as the format wants it: backslash, double quote and line feed escaped.
std::string EscapeLabelValue(std::string_view value);

// veltrano_room_online, veltrano_room_drifted_parameters, veltrano_room_rejected_frames_total
// and veltrano_room_last_seen_timestamp_seconds, each with HELP and TYPE, one sample per room.
std::string PrometheusText(const std::vector<RoomMetrics>& rooms);

}  // namespace fleet
