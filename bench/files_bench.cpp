// The readers of the files a user picks on a refused file with one line of 900 kB, under the
// 1 MiB limit: the message must come at once and carry only a short piece of the line.
#include <benchmark/benchmark.h>

#include <string>

#include "files/filter_file.h"
#include "files/response_file.h"

namespace {

constexpr size_t kLine = 900'000;

std::string Rows() {
  std::string rows;
  for (int i = 1; i <= 12; ++i)
    rows += std::to_string(100 * i) + " 70\n";
  return rows;
}

// The length of the message the reader gives for text.
size_t FilterMessage(const std::string& text) {
  const files::FilterList list = files::ParseFilterSettings(text);
  return list.error->text.size() + params::Render(list.error->message).size();
}

size_t MeasurementMessage(const std::string& text) {
  return params::Render(files::ParseMeasurement(text).error->message).size();
}

void Read(benchmark::State& state, size_t (*reader)(const std::string&), const std::string& text) {
  size_t length = 0;
  for (auto _ : state) {
    length = reader(text);
    benchmark::DoNotOptimize(length);
  }
  state.counters["message_bytes"] = static_cast<double>(length);
}

void BM_FilterFileLongNumber(benchmark::State& state) {
  Read(state, FilterMessage,
       "Filter 1: ON PK Fc " + std::string(kLine, '1') + " Hz Gain 1 dB Q 1\n");
}

void BM_FilterFileLongWord(benchmark::State& state) {
  Read(state, FilterMessage,
       "Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 1 " + std::string(kLine, 'a') + "\n");
}

void BM_MeasurementLongNumber(benchmark::State& state) {
  Read(state, MeasurementMessage, Rows() + "1300 " + std::string(kLine, '7') + "\n");
}

void BM_MeasurementLongWord(benchmark::State& state) {
  Read(state, MeasurementMessage, Rows() + "1300 7" + std::string(kLine, 'x') + "\n");
}

BENCHMARK(BM_FilterFileLongNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterFileLongWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasurementLongNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasurementLongWord)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
