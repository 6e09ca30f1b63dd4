// The frame tracer on the transmit side: frames cut anywhere by the chunks come out whole,
// each with its parameter and value, and bytes that are no frame are shown as such.
#include "link/frame_trace.h"

#include <gtest/gtest.h>

#include <vector>

#include "devicesim/device_state.h"
#include "link/command_frames.h"
#include "params/codecs.h"
#include "params/names.h"

namespace {

using devlink::TraceRow;

// Lays the frames and one stray byte end to end in a single buffer, then feeds that buffer to the
// tracer in several chunk sizes; the rows must be the same however it was cut.
TEST(FrameTracer, FramesCutByChunksComeOutWholeWithTheirValues) {
  const params::NamedParameter& freq = *params::FindParameterName("front-left.band3.frequency");
  const params::NamedParameter& gain = *params::FindParameterName("movie.centre.band2.gain");
  const params::NamedParameter& level = *params::FindParameterName("music.volume");
  std::vector<uint8_t> line(devlink::kStartFrame.begin(), devlink::kStartFrame.end());
  for (const devlink::CommandFrame& f :
       {devlink::FrequencyFrame(params::CommandCode(freq.number), freq.sub, 1250),
        devlink::GainFrame(params::CommandCode(gain.number), gain.sub, -4.5),
        devlink::ValueFrame(params::CommandCode(level.number), 33)})
    line.insert(line.end(), f.begin(), f.end());
  line.push_back(0x00);  // a stray byte
  const devlink::FullStateBlock block = devicesim::DeviceState::FactoryBlock();
  line.insert(line.end(), block.begin(), block.end());
  line.insert(line.end(), devlink::kPollFrame.begin(), devlink::kPollFrame.end());

  // One-byte chunks split every longer frame at each of its bytes; the last size hands over the
  // whole buffer in one call, so several frames share a chunk.
  for (size_t chunk : {size_t{1}, size_t{5}, size_t{100}, line.size()}) {
    std::vector<TraceRow> rows;
    // A new tracer for each chunk size keeps a remainder of one run out of the next. Rows are
    // appended because they may arrive over many calls.
    devlink::FrameTracer tracer(
        [&rows](std::vector<TraceRow> got) { rows.insert(rows.end(), got.begin(), got.end()); });
    // The last chunk is cut to what is left, since a subspan past the end is undefined.
    for (size_t at = 0; at < line.size(); at += chunk)
      tracer.OnChunkStarting(std::span(line).subspan(at, std::min(chunk, line.size() - at)));
    // One start, three commands, the stray byte, the block and the poll make 7. Fatal, because the
    // lines below index the rows.
    ASSERT_EQ(rows.size(), 7u) << chunk;
    const TraceRow::Kind kinds[] = {TraceRow::Kind::kStart,   TraceRow::Kind::kCommand,
                                    TraceRow::Kind::kCommand, TraceRow::Kind::kCommand,
                                    TraceRow::Kind::kUnknown, TraceRow::Kind::kFullState,
                                    TraceRow::Kind::kPoll};
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].kind, kinds[i]) << chunk << " row " << i;
      EXPECT_EQ(rows[i].direction, TraceRow::Direction::kOut);
    }
    struct Want {
      const params::NamedParameter* p;
      double value;
    } const wants[] = {{&freq, 1250}, {&gain, -4.5}, {&level, 33}};
    // Row 0 is the start frame, so command i is in row i + 1.
    for (size_t i = 0; i < 3; ++i) {
      ASSERT_EQ(rows[i + 1].values.size(), 1u);
      EXPECT_EQ(rows[i + 1].values[0].number, wants[i].p->number);
      EXPECT_EQ(rows[i + 1].values[0].sub, wants[i].p->sub);
      EXPECT_DOUBLE_EQ(rows[i + 1].values[0].value, wants[i].value);
    }
    EXPECT_EQ(rows[4].bytes, std::vector<uint8_t>{0x00});
    EXPECT_EQ(rows[5].bytes.size(), block.size());
  }
}

}  // namespace
