// The filter-file reader and the import plan on arbitrary bytes: a refused input gives no
// filters, warnings or settings; every filter read is finite and within what the response
// maths computes; every message and line given back is valid UTF-8; and every value the plan
// would send is finite, on its band's grid and inside the range the parameter's control holds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "eqfit/filter_landing.h"
#include "files/filter_file.h"
#include "files/text_encoding.h"
#include "params/names.h"

namespace {

bool OnGrid(double value, double low, double high, double step) {
  if (!std::isfinite(value) || value < low - 1e-9 || value > high + 1e-9) return false;
  const double steps = value / step;
  return std::fabs(steps - std::round(steps)) < 1e-6;
}

// Decoding valid UTF-8 gives it back unchanged; the letter in front keeps a byte-order mark
// from being taken off.
bool ValidUtf8(std::string_view s) {
  const std::string marked = "x" + std::string(s);
  return files::DecodeText(marked) == marked;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const files::FilterList list = files::ParseFilterSettings(text);
  if (list.error && (!list.filters.empty() || !list.warnings.empty())) std::abort();
  if (!list.error && list.filters.empty()) std::abort();
  if (list.error &&
      (!ValidUtf8(params::Render(list.error->message)) || !ValidUtf8(list.error->text))) {
    std::abort();
  }
  for (const params::Text& w : list.warnings) {
    if (!ValidUtf8(params::Render(w))) std::abort();
  }
  for (const files::FileFilter& f : list.filters) {
    if (f.line < 1 || !ValidUtf8(f.text) || !(f.frequency >= 1 && f.frequency <= 23000) ||
        !(std::fabs(f.gain) <= 60) || !(f.q >= 0.01 && f.q <= 1000)) {
      std::abort();
    }
  }

  // The plan for a channel the input picks: what the import would send. The import's fit
  // budget (eqfit::kImportFitBudget) bounds an input's time, but a fit still takes most of it
  // under the sanitizers, so one input in eight goes that far and the reader gets the rest of
  // the time.
  if (list.error || size % 8 != 0) return 0;
  const auto channels = params::EqChannels();
  const params::EqChannel& channel = channels[size % channels.size()];
  const eqfit::FilterImportPlan plan = eqfit::PlanFilterImport(list, channel);
  if (plan.error || plan.settings.empty()) std::abort();
  for (const params::BandSetting& s : plan.settings) {
    const params::NamedParameter& p = *s.parameter;
    if (!OnGrid(s.newValue, p.minimum, p.maximum, p.step)) std::abort();
  }
  if (plan.fitted && !(plan.rms <= plan.clampedRms + 1e-9)) std::abort();
  return 0;
}
