/*
 * Reads, writes, compares and prints the values of a full-state block by named parameter, with
 * FindBlockField mapping number and sub to a place in the block.
 */
#include "link/tuning_diff.h"

#include <ios>
#include <sstream>

namespace devlink {

double BlockValue(const FullStateBlock& block, const params::NamedParameter& p) {
  const BlockField* f = FindBlockField(p.number, p.sub);
  return f ? ReadBlockField(block.data(), *f) : 0.0;
}

void SetBlockValue(FullStateBlock& block, const params::NamedParameter& p, double value) {
  // A parameter without a place in the block is skipped silently; DiffTunings reads it as 0 on
  // both sides and so does not list it.
  if (const BlockField* f = FindBlockField(p.number, p.sub))
    WriteBlockField(block.data(), *f, value);
}

std::vector<TuningDifference> DiffTunings(const FullStateBlock& a, const FullStateBlock& b) {
  std::vector<TuningDifference> out;
  for (const params::NamedParameter& p : params::ParameterNames()) {
    const double x = BlockValue(a, p);
    const double y = BlockValue(b, p);
    // Both come from the same wire codes, so equal values are exactly equal.
    if (x != y) out.push_back({&p, x, y});
  }
  return out;
}

int DecimalsOf(const params::NamedParameter& p) {
  if (p.step >= 1) return 0;
  // The small slack keeps a step of 0.1 at one decimal despite rounding; 0.05 gets two.
  return p.step >= 0.1 - 1e-9 ? 1 : 2;
}

std::string FormatValue(const params::NamedParameter& p, double value) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(DecimalsOf(p));
  s << (value == 0 ? 0.0 : value);
  std::string text = s.str();
  // Catches negatives that round to zero: -0.04 at one decimal prints "-0.0" and loses its sign,
  // while "-0.5" keeps it.
  if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

}  // namespace devlink
