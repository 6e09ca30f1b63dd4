// The filter-settings reader on arbitrary text: a refused input gives no filters and no
// settings, and every accepted value is finite, on its band's grid and inside the range the
// parameter's control holds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "params/filter_import.h"
#include "params/names.h"

namespace {

bool OnGrid(double value, double low, double high, double step) {
  if (!std::isfinite(value) || value < low - 1e-9 || value > high + 1e-9) return false;
  const double steps = value / step;
  return std::fabs(steps - std::round(steps)) < 1e-6;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const params::FilterList list = params::ParseFilterSettings(text);
  if (list.error && !list.filters.empty()) std::abort();
  for (const params::ImportedFilter& f : list.filters) {
    if (f.line < 1 || !OnGrid(f.frequency, 20, 20000, 1) || !OnGrid(f.gain, -10, 10, 0.1) ||
        !OnGrid(f.q, 0.3, 8, 0.05)) {
      std::abort();
    }
  }

  // The plan for a channel the input picks: what the import would send.
  const auto channels = params::EqChannels();
  const params::EqChannel& channel = channels[size % channels.size()];
  const params::FilterImportPlan plan = params::PlanFilterImport(text, channel);
  if (list.error && !plan.error) std::abort();
  if (plan.error && !plan.settings.empty()) std::abort();
  for (const params::BandSetting& s : plan.settings) {
    const params::NamedParameter& p = *s.parameter;
    if (!OnGrid(s.newValue, p.minimum, p.maximum, p.step)) std::abort();
  }
  return 0;
}
