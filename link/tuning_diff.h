#pragma once
// What differs between two whole tunings, by the parameters' names: one list for the window
// and for veltrano-tune diff, so both name the same values in the same order.
#include <string>
#include <vector>

#include "link/full_state.h"
#include "params/names.h"

namespace devlink {

struct TuningDifference {
  const params::NamedParameter* parameter;
  double a;  // the value in the first tuning
  double b;  // the value in the second
};

// The value of a named parameter in a block; 0 where the block has no place for it.
double BlockValue(const FullStateBlock& block, const params::NamedParameter& p);
void SetBlockValue(FullStateBlock& block, const params::NamedParameter& p, double value);

// Every named parameter whose value differs, in the order of params::ParameterNames().
std::vector<TuningDifference> DiffTunings(const FullStateBlock& a, const FullStateBlock& b);

// The value with the parameter's decimals, as the files and messages write it; "-0.0" as "0.0".
std::string FormatValue(const params::NamedParameter& p, double value);
// How many decimals the parameter's step has: 0, 1 or 2.
int DecimalsOf(const params::NamedParameter& p);

}  // namespace devlink
