#include "measure/measurement.h"

#include <algorithm>
#include <cmath>

#include "audio/audio.h"

namespace measure {

namespace {

using params::Literal;
using params::Tr;

// The probe: long enough to sweep the band, short enough to cost little; its tail only has to
// hold the graph's latency and the sound's way to the microphone.
constexpr double kProbeSeconds = 0.2;
constexpr double kProbeTailSeconds = 0.1;
// Below this a capture is silence (-150 dBFS), so that a dead input has a finite figure.
constexpr double kSilentPower = 1e-15;

std::string Decibels(double db) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", db);
  return text;
}

double PeakDbfs(const std::vector<float>& x) {
  float peak = 0;
  for (float v : x)
    peak = std::max(peak, std::abs(v));
  return 20 * std::log10(std::max<double>(peak, 1e-10));
}

double MeanPower(const std::vector<float>& x, size_t from, size_t to) {
  to = std::min(to, x.size());
  if (from >= to) return 0;
  double sum = 0;
  for (size_t i = from; i < to; ++i)
    sum += static_cast<double>(x[i]) * x[i];
  return sum / static_cast<double>(to - from);
}

size_t Frames(double seconds, int rate) {
  return static_cast<size_t>(std::lround(seconds * rate));
}

// One sweep through the server: lead silence, the sweep at level, the tail.
struct Run {
  std::optional<params::Text> error;
  std::vector<float> mic, loop;
  size_t lead = 0;
};

Run PlaySweep(const MeasureOptions& o, const std::vector<double>& sweep, double levelDbfs,
              double tailSeconds, double progressFrom, double progressTo) {
  const int rate = o.sweep.rate;
  audio::PlayRecord request;
  request.playbackNode = o.playback;
  request.captureNode = o.capture;
  request.outputChannels = {o.outputChannel};
  request.inputChannels = {o.inputChannel};
  const bool loopback = o.loopbackOutput > 0 && o.loopbackInput > 0;
  if (loopback) {
    if (o.loopbackOutput != o.outputChannel) request.outputChannels.push_back(o.loopbackOutput);
    request.inputChannels.push_back(o.loopbackInput);
  }
  Run run;
  run.lead = Frames(kLeadSeconds, rate);
  const double gain = std::pow(10.0, SafeLevel(levelDbfs) / 20);
  request.signal.assign(run.lead, 0.0f);
  for (double v : sweep)
    request.signal.push_back(static_cast<float>(v * gain));
  request.tailFrames = Frames(tailSeconds, rate);
  if (o.progress) {
    request.progress = [&o, progressFrom, progressTo](double share) {
      o.progress(progressFrom + (progressTo - progressFrom) * share);
    };
  }
  request.cancel = o.cancel;
  audio::Recording r = audio::PlayAndRecord(request);
  if (!r.Ok()) {
    run.error = r.error;
    return run;
  }
  run.mic = std::move(r.channels[0]);
  if (loopback) run.loop = std::move(r.channels[1]);
  return run;
}

}  // namespace

double SafeLevel(double levelDbfs) {
  if (!std::isfinite(levelDbfs)) return kDefaultLevelDbfs;
  return std::min(levelDbfs, kMaxLevelDbfs);
}

Measurement Analyse(const Capture& capture, const std::vector<double>& sweep, const SweepSpec& spec,
                    double levelDbfs) {
  Measurement m;
  m.levelDbfs = SafeLevel(levelDbfs);
  const std::vector<float>& mic = *capture.mic;
  m.peakDbfs = PeakDbfs(mic);
  if (capture.loop) m.peakDbfs = std::max(m.peakDbfs, PeakDbfs(*capture.loop));
  const Deconvolver deconvolver(sweep, spec, mic.size());
  const std::vector<double> ir = deconvolver.ImpulseResponse(mic);
  const double direct = DirectSound(ir, mic.size());
  // Broadband: the capture while the sweep arrived against the silence before it.
  const double noise = std::max(MeanPower(mic, 0, capture.lead), kSilentPower);
  const auto arrived = static_cast<size_t>(std::max(0.0, direct));
  const double signal = direct < 0 ? 0 : MeanPower(mic, arrived, arrived + sweep.size());
  m.snrDb = signal > 0 ? 10 * std::log10(signal / noise) : -999;
  double reference = direct;
  if (capture.loop) {
    const std::vector<double> loopIr = deconvolver.ImpulseResponse(*capture.loop);
    const double cable = DirectSound(loopIr, capture.loop->size());
    if (cable >= 0) {
      reference = cable;
      if (direct >= 0) m.arrivalMs = (direct - cable) * 1000.0 / spec.rate;
    }
  }
  if (direct >= 0) {
    ResponseSpec rs;
    rs.rate = spec.rate;
    rs.from = 2 * spec.from;
    rs.to = 0.9 * spec.to;
    rs.subsonicHz = spec.from;
    // Deconvolved with the unit sweep, the capture of the sweep at its level gives what a
    // tone at that level reaches the input with.
    m.response = FrequencyResponse(ir, reference, rs);
  }
  return m;
}

Measurement Measure(const MeasureOptions& o) {
  const SweepSpec& spec = o.sweep;
  const double level = SafeLevel(o.levelDbfs);
  auto refusal = [](params::Text why) {
    Measurement m;
    m.error = std::move(why);
    return m;
  };
  const auto channelName = [&o] {
    return std::vector<params::Text>{Literal(o.capture), Literal(std::to_string(o.inputChannel))};
  };

  // The probe: quiet and short, so that a wrong channel or a hot input is found before the
  // sweep plays loud.
  SweepSpec probeSpec = spec;
  probeSpec.seconds = kProbeSeconds;
  const std::vector<double> probeSweep = ExponentialSweep(probeSpec);
  const double probeLevel = level - kProbeDropDb;
  const double probeShare = (kProbeSeconds + kProbeTailSeconds) /
                            (kProbeSeconds + kProbeTailSeconds + spec.seconds + kTailSeconds);
  Run probe = PlaySweep(o, probeSweep, probeLevel, kProbeTailSeconds, 0, probeShare);
  if (probe.error) return refusal(*probe.error);
  const Measurement p =
      Analyse({&probe.mic, probe.loop.empty() ? nullptr : &probe.loop, probe.lead}, probeSweep,
              probeSpec, probeLevel);
  if (p.peakDbfs + kProbeDropDb >= kClipDbfs) {
    std::vector<params::Text> args = channelName();
    args.push_back(Literal(Decibels(p.peakDbfs + kProbeDropDb)));
    return refusal(Tr(QT_TRANSLATE_NOOP("veltrano",
                                        "录音设备 %1 的第 %2 声道会削波（峰值约 %3 dBFS）："
                                        "请降低电平或话筒的输入增益"),
                      args));
  }
  // The sweep's own length adds to its signal-to-noise ratio no more than the level does.
  if (p.snrDb + kProbeDropDb < kMinSnrDb) {
    std::vector<params::Text> args = channelName();
    args.push_back(Literal(Decibels(std::max(p.snrDb + kProbeDropDb, -99.0))));
    return refusal(Tr(QT_TRANSLATE_NOOP("veltrano",
                                        "录音设备 %1 的第 %2 声道几乎听不到扫频"
                                        "（信噪比 %3 dB，至少要 20 dB）"),
                      args));
  }

  const std::vector<double> sweep = ExponentialSweep(spec);
  Run run = PlaySweep(o, sweep, level, kTailSeconds, probeShare, 1);
  if (run.error) return refusal(*run.error);
  Measurement m =
      Analyse({&run.mic, run.loop.empty() ? nullptr : &run.loop, run.lead}, sweep, spec, level);
  if (m.peakDbfs >= kClipDbfs) {
    std::vector<params::Text> args = channelName();
    args.push_back(Literal(Decibels(m.peakDbfs)));
    return refusal(Tr(QT_TRANSLATE_NOOP("veltrano",
                                        "录音设备 %1 的第 %2 声道削波了（峰值 %3 dBFS）："
                                        "请降低电平或话筒的输入增益"),
                      args));
  }
  if (m.snrDb < kMinSnrDb) {
    std::vector<params::Text> args = channelName();
    args.push_back(Literal(Decibels(std::max(m.snrDb, -99.0))));
    return refusal(Tr(QT_TRANSLATE_NOOP("veltrano",
                                        "录音设备 %1 的第 %2 声道几乎听不到扫频"
                                        "（信噪比 %3 dB，至少要 20 dB）"),
                      args));
  }
  if (o.loopbackInput > 0 && !m.arrivalMs) {
    return refusal(Tr(QT_TRANSLATE_NOOP("veltrano", "回环输入第 %1 声道听不到扫频：请检查回环线"),
                      {Literal(std::to_string(o.loopbackInput))}));
  }
  if (o.calibration) {
    for (size_t i = 0; i < m.response.hz.size(); ++i)
      m.response.db[i] -= eqmath::LevelAt(o.calibration->deviation, m.response.hz[i]);
    if (o.calibration->sensitivity) {
      for (double& db : m.response.db)
        db += 94 - *o.calibration->sensitivity;
      m.spl = true;
    }
  }
  return m;
}

}  // namespace measure
