/*
 * Renders rooms as Prometheus text and returns it, leaving the writing to the caller. A table
 * pairs each metric with a function that takes its value from a room; the text is built metric by
 * metric, since the format wants the samples of one metric together under their header lines.
 */
#include "fleet/metrics.h"

#include <functional>

namespace fleet {

std::string EscapeLabelValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  // One pass over the source, so a backslash just added is not escaped again. Bytes of multi-byte
  // UTF-8 characters are 0x80 or above and match none of the three.
  for (char c : value) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string PrometheusText(const std::vector<RoomMetrics>& rooms) {
  struct Family {
    const char* name;
    const char* type;
    const char* help;
    std::function<std::optional<std::string>(const RoomMetrics&)> value;
  };
  const Family families[] = {
      {"veltrano_room_online", "gauge",
       "Whether the room's processor answered with its whole state in the last status run.",
       [](const RoomMetrics& r) { return std::string(r.online ? "1" : "0"); }},
      {"veltrano_room_drifted_parameters", "gauge",
       "Parameters whose value on the device differs from the room's tuning file.",
       [](const RoomMetrics& r) { return std::to_string(r.driftedParameters); }},
      {"veltrano_room_rejected_frames_total", "counter",
       "Device frames rejected as damaged, over every status run recorded.",
       [](const RoomMetrics& r) { return std::to_string(r.rejectedFrames); }},
      {"veltrano_room_last_seen_timestamp_seconds", "gauge",
       "When the room's processor last answered, in seconds since the epoch.",
       [](const RoomMetrics& r) -> std::optional<std::string> {
         // A room never seen gets no sample; a 0 would claim it answered in 1970.
         if (!r.lastSeen) return std::nullopt;
         return std::to_string(
             std::chrono::duration_cast<std::chrono::seconds>(r.lastSeen->time_since_epoch())
                 .count());
       }},
  };
  std::string text;
  for (const Family& f : families) {
    // Written even when no room has a value for the metric.
    text += std::string("# HELP ") + f.name + ' ' + f.help + '\n';
    text += std::string("# TYPE ") + f.name + ' ' + f.type + '\n';
    for (const RoomMetrics& r : rooms) {
      if (const std::optional<std::string> v = f.value(r)) {
        text += std::string(f.name) + "{room=\"" + EscapeLabelValue(r.room) + "\"} " + *v + '\n';
      }
    }
  }
  return text;
}

}  // namespace fleet
