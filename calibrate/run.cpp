/*
 * Tunes a set of speakers by measuring, changing the device and measuring again. Go takes a
 * snapshot, then Execute works in a fixed order: a first pass with one speaker unmuted at a time,
 * equaliser fits, delays and crossover corners, a second pass, the roll-back of fits that did not
 * help, and last the volumes. The steps share their findings through the heard list and the rows
 * of result_. A text returned by a step ends the run and makes Go send the snapshot back.
 */
#include "calibrate/run.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "eqfit/channel_bands.h"
#include "eqfit/fitter.h"
#include "eqfit/smoothing.h"
#include "measure/average.h"
#include "params/directory.h"
#include "params/names.h"
#include "params/page_registry.h"

namespace calibrate {

namespace {

using params::Literal;
using params::Text;
using params::Tr;

// The name is also the prefix of the volume parameter, as in "centre.volume". Rear and side
// speakers share equaliser channels and one delay, so they are fitted and delayed together. An
// empty delay on a speaker that is not the subwoofer marks it as a front, the time reference for
// the others.
constexpr std::array<SpeakerInfo, 8> kSpeakers{{
    {"front-left", 0x01, "front-left", "", false},
    {"front-right", 0x02, "front-right", "", false},
    {"centre", 0x04, "centre", "centre.delay", false},
    {"rear-left", 0x08, "surround-left", "surround.delay", false},
    {"rear-right", 0x10, "surround-right", "surround.delay", false},
    {"side-left", 0x20, "surround-left", "surround.delay", false},
    {"side-right", 0x40, "surround-right", "surround.delay", false},
    {"subwoofer", 0x80, "subwoofer", "", true},
}};

// A set bit mutes. Clearing one bit leaves that speaker alone: for the centre, 0xFF without 0x04
// is 0xFB.
constexpr unsigned kAllMuted = 0xFF;
// Where a speaker's useful range ends: this far below its own band level.
constexpr double kCrossoverDropDb = 6;
// The level grid is searched this finely for the reference that rounds best.
constexpr double kReferenceStepDb = 0.05;
// The repeatability floor is never taken below this: a residual that moved less did not move
// (two measurements of a perfectly repeatable room still differ in their last bits).
constexpr double kMinFloorDb = 0.05;

// For names known to be in the directory, since the result is dereferenced unchecked. Code that
// builds a name which may not exist calls FindParameterName itself and tests for null.
const params::NamedParameter& Named(std::string_view name) {
  return *params::FindParameterName(name);
}

// One heard speaker as the run knows it.
struct Heard {
  const SpeakerInfo* info = nullptr;
  size_t row = 0;  // in the result
  measure::Measurement first, second;
};

eqmath::Curve CurveOf(const measure::Response& r) {
  return {r.hz, r.db};
}

class Run {
 public:
  Run(const CalibrateOptions& o, Device& d) : o_(o), device_(d) {}

  CalibrateResult Go() {
    // Taken before anything is sent, since the roll-back on failure depends on it. The restore
    // counts as done only when the block the device reports back equals this one.
    result_.before = device_.Block();
    if (auto why = Execute()) {
      result_.error = why;
      result_.restored = device_.Restore(result_.before) && device_.Block() == result_.before;
    }
    result_.after = device_.Block();
    return result_;
  }

 private:
  double Get(std::string_view name) const {
    const params::NamedParameter& p = Named(name);
    return device_.Get(p.number, p.sub);
  }
  bool Send(const params::NamedParameter& p, double value) {
    return device_.Send(p.number, p.sub, value);
  }
  bool Cancelled() const { return o_.cancel && o_.cancel->load(); }
  static Text CancelledText() { return Tr(QT_TRANSLATE_NOOP("veltrano", "校准已取消")); }
  static Text LostText() { return Tr(QT_TRANSLATE_NOOP("veltrano", "与设备的连接断开了")); }
  static Text RefusedText(const params::NamedParameter& p) {
    return Tr(QT_TRANSLATE_NOOP("veltrano", "设备不接受 %1 的新值"), {p.labelText});
  }

  const params::EqChannel* EqOf(const SpeakerInfo& s) const {
    // Outside singing mode the channel names carry a prefix, as in "movie.centre". singing_ must
    // be set before the first call, and callers must handle null.
    return params::FindEqChannel((singing_ ? "" : "movie.") + std::string(s.eqChannel));
  }
  params::ValueReader Reader() const {
    // Reads the device at the moment of each call, so the same reader gives different bands before
    // and after a send.
    return [this](int number, int sub) { return device_.Get(number, sub); };
  }

  // The speaker alone, at every seat, power averaged; the error of the first seat that failed.
  std::optional<Text> MeasureAlone(const SpeakerInfo& s, int pass, double share,
                                   measure::Measurement& out) {
    // A returned text ends the run. A failed measurement instead comes back in out with no text,
    // so that the caller decides: the first pass notes it and goes on, the second gives up.
    if (Cancelled()) return CancelledText();
    // Settle makes sure the mute has taken effect; without it the measurement could still pick up
    // the previous speaker.
    if (!device_.Send(Named("mute").number, 0, kAllMuted & ~s.muteBit) || !device_.Settle())
      return LostText();
    if (o_.progress) o_.progress(std::string(s.name), pass, share);
    std::vector<measure::Measurement> seats;
    for (int seat = 1; seat <= std::max(1, o_.seats); ++seat) {
      if (seat > 1 && o_.nextSeat && !o_.nextSeat(seat)) return CancelledText();
      measure::MeasureOptions m = o_.measure;
      m.cancel = o_.cancel;
      seats.push_back(measure::Measure(m));
      // Tested before Ok, because the measurement gets the same cancel flag and a cancelled one
      // must not be taken for a speaker that was not heard.
      if (Cancelled()) return CancelledText();
      if (!seats.back().Ok()) {
        out = seats.back();
        return std::nullopt;
      }
    }
    // Only the response is averaged over the seats; the arrival time and the rest stay those of
    // the first seat.
    out = seats.front();
    if (seats.size() > 1) {
      std::vector<eqmath::Curve> curves;
      for (const measure::Measurement& m : seats)
        curves.push_back(CurveOf(m.response));
      const eqmath::Curve mean = measure::PowerAverage(curves);
      out.response = {mean.hz, mean.db, {}};
    }
    return std::nullopt;
  }

  eqfit::FitSettings FitFor(const SpeakerInfo& s) const {
    eqfit::FitSettings f;
    if (s.subwoofer) {
      f.from = 25;
      f.to = 160;
    }
    return f;
  }

  // RMS distance to the target, level aligned, with the channel's corners left out.
  double Residual(const SpeakerInfo& s, const measure::Measurement& m) const {
    const params::EqChannel* channel = EqOf(s);
    if (!channel || m.response.hz.empty()) return 0;
    const eqfit::ChannelBands bands = eqfit::BandsOfChannel(*channel, Reader());
    const eqfit::FitProblem problem(CurveOf(m.response), target_, bands.corners, FitFor(s));
    // The empty band list scores the response as it was measured, with no correction added.
    return problem.Error().Empty() ? problem.Rms({}) : 0;
  }

  std::optional<Text> Execute() {
    singing_ = (static_cast<unsigned>(Get("mode-flags")) & 1u) != 0;
    // Without a target the aim is a flat line, given by two points at 0 dB.
    target_ = o_.target.Empty() ? eqmath::Curve{{10, 30000}, {0, 0}} : o_.target;
    const double mute = Get("mute");
    std::vector<const SpeakerInfo*> chosen;
    for (const SpeakerInfo& s : kSpeakers) {
      if (o_.speakers.empty() ||
          std::find(o_.speakers.begin(), o_.speakers.end(), s.name) != o_.speakers.end())
        chosen.push_back(&s);
    }
    // Two passes and the one repeat: three speakers make 7 steps, reported as 0, 1/7 and so on up
    // to 6/7. Speakers not heard in the first pass are not measured again, so the share then stops
    // earlier.
    const double steps = 2.0 * static_cast<double>(chosen.size()) + 1;
    double done = 0;

    // Before: every speaker alone; the first one heard twice, for the repeatability floor.
    std::vector<Heard> heard;
    for (const SpeakerInfo* s : chosen) {
      SpeakerResult row;
      row.speaker = s->name;
      row.volumeBefore = row.volumeAfter = Get(std::string(s->name) + ".volume");
      measure::Measurement m;
      if (auto why = MeasureAlone(*s, 1, done++ / steps, m)) return why;
      if (!m.Ok()) {
        // The row stays in the result with its reason, but the speaker does not enter heard and so
        // takes no part in the later steps.
        row.problem = m.error;
        result_.speakers.push_back(std::move(row));
        continue;
      }
      row.heard = true;
      row.levelDb = BandLevel(m.response, s->subwoofer);
      row.arrivalMs = m.arrivalMs;
      row.residualBeforeDb = Residual(*s, m);
      // An index rather than a pointer, since the vector still grows and may move its rows. It is
      // taken before the push below, so it names the row about to be added.
      heard.push_back({s, result_.speakers.size(), m, {}});
      result_.speakers.push_back(std::move(row));
    }
    if (heard.empty()) {
      return Tr(QT_TRANSLATE_NOOP("veltrano", "一个扬声器也没有听到：%1"),
                {result_.speakers.empty() || !result_.speakers.front().problem
                     ? Literal("")
                     : *result_.speakers.front().problem});
    }
    {
      measure::Measurement again;
      if (auto why = MeasureAlone(*heard.front().info, 1, done++ / steps, again)) return why;
      if (!again.Ok()) return again.error;
      // The same speaker with unchanged settings: residuals of 2.10 and 2.22 dB give a floor of
      // 0.12, so a later gain must exceed that to count.
      result_.floorDb =
          std::max(kMinFloorDb, std::abs(Residual(*heard.front().info, again) -
                                         result_.speakers[heard.front().row].residualBeforeDb));
    }
    if (!Send(Named("mute"), mute) || !device_.Settle()) return LostText();

    // The equalisers, from the measurement with their present bands taken off.
    std::map<const params::EqChannel*, std::vector<params::BandSetting>> fitted;
    if (o_.set.eq) {
      // Speakers on one channel share its bands, so their curves are averaged and get a single
      // fit.
      std::map<const params::EqChannel*, std::vector<const Heard*>> byChannel;
      for (const Heard& h : heard)
        if (const params::EqChannel* c = EqOf(*h.info)) byChannel[c].push_back(&h);
      for (const auto& [channel, those] : byChannel) {
        std::vector<eqmath::Curve> curves;
        for (const Heard* h : those)
          curves.push_back(CurveOf(h->first.response));
        eqmath::Curve flat = measure::PowerAverage(curves);
        const eqfit::ChannelBands bands = eqfit::BandsOfChannel(*channel, Reader());
        // The speaker was measured through these bands, and the fit replaces them. Where the curve
        // reads +3 dB and a band adds 4, the speaker itself is at -1. The corners stay in force
        // and go to the fit separately.
        for (size_t i = 0; i < flat.hz.size(); ++i) {
          for (const eqmath::EqBand& b : bands.peaking)
            flat.db[i] -= eqmath::BandResponseDb(b.kind, b.frequency, b.gain, b.q, flat.hz[i]);
        }
        eqfit::FitSettings settings = FitFor(*those.front()->info);
        settings.ranges = eqfit::RangesOfChannel(*channel);
        const eqfit::FitProblem problem(flat, target_, bands.corners, settings);
        // A channel that cannot be fitted keeps its bands and is not entered in fitted, so the
        // roll-back passes it by.
        if (!problem.Error().Empty()) continue;
        const eqfit::FitResult fit = eqfit::FitBands(problem, channel->group.bands);
        // Must be worked out before the sends below: the settings carry the old values that the
        // roll-back needs, and the reader would return the new ones afterwards.
        const std::vector<params::BandSetting> values =
            eqfit::BandSettings(*channel, fit.bands, Reader());
        for (const params::BandSetting& b : values) {
          if (!Send(*b.parameter, b.newValue)) return RefusedText(*b.parameter);
        }
        fitted[channel] = values;
      }
    }

    // Delays: the centre and the surrounds arrive with the fronts.
    if (o_.set.delays) {
      auto meanArrival = [&](auto pick) {
        double sum = 0;
        int n = 0;
        for (const Heard& h : heard) {
          if (!pick(*h.info) || !h.first.arrivalMs) continue;
          sum += *h.first.arrivalMs;
          ++n;
        }
        // With no arrival measured there is no mean, and the delay that depends on it is left
        // alone.
        return n ? std::optional<double>(sum / n) : std::nullopt;
      };
      const auto fronts =
          meanArrival([](const SpeakerInfo& s) { return s.delay.empty() && !s.subwoofer; });
      for (std::string_view delay :
           {std::string_view("centre.delay"), std::string_view("surround.delay")}) {
        const auto these = meanArrival([delay](const SpeakerInfo& s) { return s.delay == delay; });
        if (!fronts || !these) continue;
        const params::NamedParameter& p = Named(delay);
        const double now = Get(delay);
        // With a delay of 5 ms now, fronts at 12.3 and these at 9.1, the sum is 8.2 and is rounded
        // to 8. The present delay is added because the measured arrival already includes it.
        const double value = std::clamp(std::round(now + *fronts - *these), p.minimum, p.maximum);
        if (!Send(p, value)) return RefusedText(p);
      }
    }

    // Crossovers: where each speaker's response has fallen 6 dB below its own band.
    for (const Heard& h : heard) {
      const measure::Response& r = h.first.response;
      const eqmath::Curve smooth = eqfit::SmoothPower(CurveOf(r), 1.0 / 3);
      // A band level of 75 dB puts the threshold at 69. The level comes from the raw response;
      // only the curve searched below is smoothed.
      const double level = BandLevel(r, h.info->subwoofer) - kCrossoverDropDb;
      std::optional<double> corner;
      if (h.info->subwoofer) {
        // The last match wins, so with ascending frequencies this finds the highest point still
        // above the threshold. A dip on the way does not end the search.
        for (size_t i = 0; i < smooth.hz.size(); ++i)
          if (smooth.hz[i] >= 40 && smooth.hz[i] <= 200 && smooth.db[i] >= level)
            corner = smooth.hz[i];
      } else {
        // Walks down from the top, so the last match is the lowest frequency still above the
        // threshold. The test before the decrement keeps the unsigned index from wrapping at zero.
        for (size_t i = smooth.hz.size(); i-- > 0;)
          if (smooth.hz[i] <= 1000 && smooth.db[i] >= level) corner = smooth.hz[i];
      }
      const params::EqChannel* channel = EqOf(*h.info);
      if (!corner || !channel) continue;
      const params::NamedParameter* p = params::FindParameterName(
          std::string(channel->name) + (h.info->subwoofer ? ".lowpass" : ".highpass"));
      if (!p) continue;
      const double value = std::clamp(std::round(*corner), p->minimum, p->maximum);
      // Recorded even when crossovers are not to be set, so the result can still show the value
      // found.
      result_.speakers[h.row].crossoverHz = value;
      if (o_.set.crossovers && !Send(*p, value)) return RefusedText(*p);
    }
    if (!device_.Settle()) return LostText();

    // After: every speaker again; an equaliser that did not help more than the floor goes back.
    for (Heard& h : heard) {
      if (auto why = MeasureAlone(*h.info, 2, done++ / steps, h.second)) return why;
      // Unlike in the first pass, a failure here ends the run: without a second figure the changes
      // cannot be judged.
      if (!h.second.Ok()) return h.second.error;
      SpeakerResult& row = result_.speakers[h.row];
      row.residualAfterDb = Residual(*h.info, h.second);
      row.arrivalMs = h.second.arrivalMs;
    }
    if (!Send(Named("mute"), mute)) return LostText();
    std::map<const params::EqChannel*, double> eqLevelBack;  // dB that a roll-back adds
    for (const auto& [channel, settings] : fitted) {
      double gain = 0;
      int n = 0;
      for (const Heard& h : heard) {
        if (EqOf(*h.info) != channel) continue;
        const SpeakerResult& row = result_.speakers[h.row];
        // Positive when the residual shrank. Two speakers on a channel improving by 1.0 and 0.2 dB
        // average 0.6, which is kept against a floor of 0.3; a mean equal to the floor is not
        // enough.
        gain += row.residualBeforeDb - row.residualAfterDb;
        ++n;
      }
      const bool keep = n > 0 && gain / n > result_.floorDb;
      for (const Heard& h : heard)
        if (EqOf(*h.info) == channel) result_.speakers[h.row].kept = keep;
      if (keep) continue;
      // Read before the old values go out; after the loop the reader returns the old bands, and
      // the difference between the two is what is needed.
      const eqfit::ChannelBands fittedBands = eqfit::BandsOfChannel(*channel, Reader());
      for (const params::BandSetting& b : settings) {
        if (b.oldValue && !Send(*b.parameter, *b.oldValue)) return RefusedText(*b.parameter);
      }
      const eqfit::ChannelBands oldBands = eqfit::BandsOfChannel(*channel, Reader());
      // Nothing is measured after the roll-back, so the second pass's levels are corrected by this
      // calculated change.
      eqLevelBack[channel] = MidBandDelta(oldBands.peaking, fittedBands.peaking);
    }

    // Levels: each speaker cut to the quietest; the reference chosen so that the device's
    // level steps land nearest to it.
    if (o_.set.levels && !SetLevels(heard, eqLevelBack)) return LostText();
    if (!device_.Settle()) return LostText();
    for (const Heard& h : heard) {
      SpeakerResult& row = result_.speakers[h.row];
      row.volumeAfter = Get(std::string(h.info->name) + ".volume");
      if (!h.info->delay.empty()) row.delayMs = Get(h.info->delay);
      const auto back = eqLevelBack.find(EqOf(*h.info));
      // Calculated, not measured: a second-pass level of 74 dB, a roll-back adding 0.5 and a
      // volume going from -4 to -6 give 72.5.
      row.levelDb = BandLevel(h.second.response, h.info->subwoofer) +
                    (back == eqLevelBack.end() ? 0 : back->second) + row.volumeAfter -
                    row.volumeBefore;
    }
    return std::nullopt;
  }

  // What the mid band gains in dB going from bands b to bands a.
  static double MidBandDelta(const std::vector<eqmath::EqBand>& a,
                             const std::vector<eqmath::EqBand>& b) {
    double sum = 0;
    int n = 0;
    // Twelfth-octave steps weight each octave alike. The loop runs at least once, so the division
    // below cannot be by zero.
    for (double hz = 500; hz <= 2000; hz *= std::pow(2.0, 1.0 / 12)) {
      double db = 0;
      for (const eqmath::EqBand& x : a)
        db += eqmath::BandResponseDb(x.kind, x.frequency, x.gain, x.q, hz);
      for (const eqmath::EqBand& x : b)
        db -= eqmath::BandResponseDb(x.kind, x.frequency, x.gain, x.q, hz);
      sum += db;
      ++n;
    }
    return sum / n;
  }

  bool SetLevels(const std::vector<Heard>& heard,
                 const std::map<const params::EqChannel*, double>& back) {
    struct Level {
      const params::NamedParameter* volume;
      double now, heardDb;
    };
    std::vector<Level> levels;
    for (const Heard& h : heard) {
      const params::NamedParameter* v =
          params::FindParameterName(std::string(h.info->name) + ".volume");
      if (!v) continue;
      const auto b = back.find(EqOf(*h.info));
      // The second pass was measured at the present volume, so now and heardDb belong together; a
      // volume changed in between would make the sums below wrong.
      levels.push_back(
          {v, device_.Get(v->number, v->sub),
           BandLevel(h.second.response, h.info->subwoofer) + (b == back.end() ? 0 : b->second)});
    }
    // Nothing to set is a success, and front() below needs at least one entry.
    if (levels.empty()) return true;
    double quietest = levels.front().heardDb;
    for (const Level& l : levels)
      quietest = std::min(quietest, l.heardDb);
    // The reference at or below the quietest speaker whose worst rounding is least.
    double best = quietest, bestError = 1e9;
    // Lowering the reference a little can share out the rounding. With steps of 0.5, the quietest
    // at 70.0 and another at 73.3, both with volume 0, no drop asks for 0 and -3.3 and misses by
    // up to 0.2; a drop of 0.1 asks for -0.1 and -3.4, which round to 0 and -3.5, each 0.1 off.
    for (double drop = 0; drop < 1; drop += kReferenceStepDb) {
      const double reference = quietest - drop;
      double worst = 0;
      bool fits = true;
      for (const Level& l : levels) {
        const double want = l.now + reference - l.heardDb;
        const double got = std::round(want / l.volume->step) * l.volume->step;
        // A reference that would push a speaker below its minimum is passed over. If none fits,
        // best stays at the quietest level and the clamp below limits the volumes.
        fits = fits && got >= l.volume->minimum;
        worst = std::max(worst, std::abs(got - want));
      }
      // The small margin stops rounding noise from replacing an equally good reference, so the
      // smallest drop wins a tie.
      if (fits && worst < bestError - 1e-9) {
        best = reference;
        bestError = worst;
      }
    }
    for (const Level& l : levels) {
      const double want = l.now + best - l.heardDb;
      const double step = l.volume->step;
      // Never above where it was: the quietest is the reference, nothing is boosted.
      const double value = std::clamp(std::round(want / step) * step, l.volume->minimum,
                                      std::min(l.now, l.volume->maximum));
      if (!Send(*l.volume, value)) return false;
    }
    return true;
  }

  const CalibrateOptions& o_;
  Device& device_;
  CalibrateResult result_;
  bool singing_ = true;
  eqmath::Curve target_;
};

}  // namespace

std::span<const SpeakerInfo> Speakers() {
  return kSpeakers;
}

const SpeakerInfo* FindSpeaker(std::string_view name) {
  // An unknown name gives null; the pointer returned otherwise refers to the static table and
  // stays valid.
  for (const SpeakerInfo& s : kSpeakers)
    if (s.name == name) return &s;
  return nullptr;
}

double BandLevel(const measure::Response& r, bool subwoofer) {
  const double from = subwoofer ? 40 : 500, to = subwoofer ? 100 : 2000;
  double sum = 0;
  int n = 0;
  for (size_t i = 0; i < r.hz.size(); ++i) {
    if (r.hz[i] < from || r.hz[i] > to) continue;
    // Averages power, not decibels, so the louder points dominate: 70 and 80 dB give 77.4, not 75.
    sum += std::pow(10.0, r.db[i] / 10);
    ++n;
  }
  // A response with no points in the band gets -200, which keeps the logarithm away from zero.
  return n && sum > 0 ? 10 * std::log10(sum / n) : -200;
}

CalibrateResult Calibrate(const CalibrateOptions& options, Device& device) {
  // Runs to the end before returning; the run holds both arguments by reference only for this
  // call.
  return Run(options, device).Go();
}

}  // namespace calibrate
