/*
 * Writes a measurement as text in REW's layout: starred header lines, then one comma-separated row
 * per frequency. DescribeMeasurement builds the header from the options asked for and the result
 * obtained, and WriteRewText adds the stars and the rows. The two meet only in RewHeader, whose
 * lines therefore carry neither star nor line break.
 */
#include "measure/rew_text.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace measure {

namespace {

// The precision comes from the argument: Fixed(-12, 1) gives "-12.0".
std::string Fixed(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Now() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  // gmtime_r fills this local struct, where gmtime would share a static one between threads.
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

}  // namespace

RewHeader DescribeMeasurement(const MeasureOptions& m, const Measurement& result,
                              const std::string& program, const std::string& calibrationFile) {
  RewHeader h;
  h.lines.push_back("Measurement data measured by " + program);
  h.lines.push_back("Dated: " + Now());
  h.lines.push_back("Playback: " + m.playback + ", channel " + std::to_string(m.outputChannel));
  h.lines.push_back("Capture: " + m.capture + ", channel " + std::to_string(m.inputChannel));
  h.lines.push_back("Sweep: exponential, " + Fixed(m.sweep.from, 0) + " Hz to " +
                    Fixed(m.sweep.to, 0) + " Hz, " + Fixed(m.sweep.seconds, 2) + " s, " +
                    Fixed(result.levelDbfs, 1) + " dBFS, " + std::to_string(m.sweep.rate) +
                    " Hz sample rate");
  // Fixed text that matches the default windowSeconds of ResponseSpec, which Analyse leaves alone;
  // change them together. The 1/48 octave lines below depend on pointsPerOctave in the same way.
  h.lines.push_back("Impulse response: deconvolved, 500 ms window");
  const bool loopback = m.loopbackOutput > 0 && m.loopbackInput > 0;
  // An arrival alone does not tell what it was timed against, so the loopback channels decide.
  // Measure uses the acoustic reference only when loopbackInput is 0.
  if (result.arrivalMs && loopback) {
    h.lines.push_back("Timing reference: loopback, output " + std::to_string(m.loopbackOutput) +
                      " to input " + std::to_string(m.loopbackInput) + ", arrival " +
                      Fixed(*result.arrivalMs, 2) + " ms; phase referred to it");
  } else if (result.arrivalMs) {
    // The arrival is negative when the measured speaker's sound has the shorter way.
    h.lines.push_back("Timing reference: acoustic, the speaker on output " +
                      std::to_string(m.timingReference) + "; arrival " +
                      Fixed(*result.arrivalMs, 2) + " ms after it; phase referred to it");
  } else {
    h.lines.push_back("Timing reference: none; phase referred to the direct sound");
  }
  // Without a file name this line is left out, yet the deviation may still have been applied.
  if (m.calibration && !calibrationFile.empty()) {
    const Calibration& c = *m.calibration;
    h.lines.push_back("Calibration: " + calibrationFile +
                      (c.description.empty() ? "" : " (" + c.description + ")") +
                      "; its deviation taken off");
  }
  if (m.calibration && m.calibration->sensitivity) {
    h.lines.push_back("Microphone sensitivity: " + Fixed(*m.calibration->sensitivity, 2) +
                      " dBFS at 94 dB SPL");
  }
  // Follows what was done to the levels, since spl is set only where the sensitivity was added.
  h.lines.push_back(result.spl ? "SPL: dB SPL"
                               : "SPL: dBFS at the input for a tone at the sweep's level");
  h.lines.push_back("Signal to noise: " + Fixed(result.snrDb, 1) + " dB; peak " +
                    Fixed(result.peakDbfs, 1) + " dBFS");
  h.lines.push_back("Smoothing: 1/48 octave");
  h.lines.push_back("Frequency Step: 1/48 octave");
  return h;
}

std::string WriteRewText(const Response& response, const RewHeader& header) {
  std::string out;
  for (const std::string& line : header.lines)
    out += "* " + line + "\n";
  // An average has no phase; REW writes such a file with two columns.
  const bool phase = response.phase.size() == response.hz.size();
  // The heading has to name the same columns as the rows below, so one flag picks both.
  out += phase ? "*\n* Freq(Hz), SPL(dB), Phase(degrees)\n" : "*\n* Freq(Hz), SPL(dB)\n";
  char text[96];
  for (size_t i = 0; i < response.hz.size(); ++i) {
    if (phase) {
      // 1000 Hz at 75.5 dB and -12.25 degrees gives "1000.000000, 75.500, -12.2500". Rows are
      // counted by hz, so db must be at least as long.
      std::snprintf(text, sizeof text, "%.6f, %.3f, %.4f\n", response.hz[i], response.db[i],
                    response.phase[i]);
    } else {
      std::snprintf(text, sizeof text, "%.6f, %.3f\n", response.hz[i], response.db[i]);
    }
    out += text;
  }
  return out;
}

}  // namespace measure
