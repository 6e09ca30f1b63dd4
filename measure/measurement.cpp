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
// The acoustic timing reference's sweep and the pause after it for its sound to die away.
constexpr double kChirpSeconds = 0.2;
constexpr double kChirpGapSeconds = 0.5;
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

// lead zeros, then the sweep at level.
std::vector<float> Scaled(const std::vector<double>& sweep, double levelDbfs, size_t lead) {
  const double gain = std::pow(10.0, SafeLevel(levelDbfs) / 20);
  std::vector<float> out(lead, 0.0f);
  out.reserve(lead + sweep.size());
  for (double v : sweep)
    out.push_back(static_cast<float>(v * gain));
  return out;
}

// What one run through the server recorded: the microphone and, with a loopback, the cable.
struct Run {
  std::optional<params::Text> error;
  std::vector<float> mic, loop;
};

// Plays signal on the measured output (and the loopback's) and others beside it, and records
// until tailSeconds after the end.
Run Play(const MeasureOptions& o, std::vector<float> signal, std::vector<audio::Output> others,
         double tailSeconds, double progressFrom, double progressTo) {
  audio::PlayRecord request;
  request.playbackNode = o.playback;
  request.captureNode = o.capture;
  request.inputChannels = {o.inputChannel};
  const bool loopback = o.loopbackOutput > 0 && o.loopbackInput > 0;
  if (loopback) {
    if (o.loopbackOutput != o.outputChannel) request.outputs.push_back({o.loopbackOutput, signal});
    request.inputChannels.push_back(o.loopbackInput);
  }
  for (int more : o.moreOutputs) {
    if (more != o.outputChannel && more != o.loopbackOutput)
      request.outputs.push_back({more, signal});
  }
  request.outputs.push_back({o.outputChannel, std::move(signal)});
  for (audio::Output& other : others)
    request.outputs.push_back(std::move(other));
  request.tailFrames = Frames(tailSeconds, o.sweep.rate);
  if (o.progress) {
    request.progress = [&o, progressFrom, progressTo](double share) {
      o.progress(progressFrom + (progressTo - progressFrom) * share);
    };
  }
  request.cancel = o.cancel;
  audio::Recording r = audio::PlayAndRecord(request);
  Run run;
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
  if (capture.reference) {
    reference = *capture.reference;
    if (direct >= 0) m.arrivalMs = (direct - reference) * 1000.0 / spec.rate;
  } else if (capture.loop) {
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
    m.response = FrequencyResponse(ir, direct, reference, rs);
  }
  return m;
}

namespace {

// The acoustic timing reference: a short sweep from the reference speaker, a pause for its
// sound to die away, then the sweep from the measured one, in one stream on one clock, so that
// the time between them is known to the sample. The measured speaker's arrival is then told
// against the reference speaker's, and its phase is referred to it.
Measurement MeasureWithReference(const MeasureOptions& o, const std::vector<double>& sweep,
                                 double level, double progressFrom) {
  const SweepSpec& spec = o.sweep;
  SweepSpec chirpSpec = spec;
  chirpSpec.seconds = kChirpSeconds;
  const std::vector<double> chirp = ExponentialSweep(chirpSpec);
  const size_t lead = Frames(kLeadSeconds, spec.rate);
  const size_t start = lead + chirp.size() + Frames(kChirpGapSeconds, spec.rate);
  Run run = Play(o, Scaled(sweep, level, start), {{o.timingReference, Scaled(chirp, level, lead)}},
                 kTailSeconds, progressFrom, 1);
  Measurement m;
  if (run.error) {
    m.error = run.error;
    return m;
  }
  // The reference from what was recorded before the sweep could arrive.
  const auto end = static_cast<std::ptrdiff_t>(std::min(start, run.mic.size()));
  const std::vector<float> before(run.mic.begin(), run.mic.begin() + end);
  const Deconvolver chirpDeconvolver(chirp, chirpSpec, before.size());
  const double heard = DirectSound(chirpDeconvolver.ImpulseResponse(before), before.size());
  const double noise = std::max(MeanPower(run.mic, 0, lead), kSilentPower);
  const auto from = static_cast<size_t>(std::max(0.0, heard));
  const double signal = heard < 0 ? 0 : MeanPower(before, from, from + chirp.size());
  if (signal <= 0 || 10 * std::log10(signal / noise) < kMinSnrDb) {
    m.error = Tr(
        QT_TRANSLATE_NOOP("veltrano", "听不到计时基准（第 %1 声道的参考扬声器）：请检查它的连接"),
        {Literal(std::to_string(o.timingReference))});
    return m;
  }
  // The sweep alone: the reference's sound before it cleared away, its silence the lead.
  std::vector<float> mic = run.mic;
  std::fill(mic.begin() + static_cast<std::ptrdiff_t>(lead), mic.begin() + end, 0.0f);
  // Had the reference speaker played the sweep, it would have arrived here.
  const double reference = static_cast<double>(start) + heard - static_cast<double>(lead);
  m = Analyse({&mic, nullptr, lead, reference}, sweep, spec, level);
  m.peakDbfs = std::max(m.peakDbfs, PeakDbfs(run.mic));
  return m;
}

}  // namespace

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
  const size_t lead = Frames(kLeadSeconds, spec.rate);
  Run probe = Play(o, Scaled(probeSweep, probeLevel, lead), {}, kProbeTailSeconds, 0, probeShare);
  if (probe.error) return refusal(*probe.error);
  const Measurement p = Analyse({&probe.mic, probe.loop.empty() ? nullptr : &probe.loop, lead, {}},
                                probeSweep, probeSpec, probeLevel);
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
  Measurement m;
  if (o.timingReference > 0 && o.loopbackInput == 0) {
    m = MeasureWithReference(o, sweep, level, probeShare);
    if (m.error) return m;
  } else {
    Run run = Play(o, Scaled(sweep, level, lead), {}, kTailSeconds, probeShare, 1);
    if (run.error) return refusal(*run.error);
    m = Analyse({&run.mic, run.loop.empty() ? nullptr : &run.loop, lead, {}}, sweep, spec, level);
  }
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
