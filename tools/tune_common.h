#pragma once
// What the commands of veltrano-tune share: tuning files read and written by parameter name,
// values in their units, names and channels looked up with suggestions for a typing error.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "link/full_state.h"
#include "link/tuning_file.h"
#include "params/names.h"
#include "params/text.h"
#include "translations/command_line.h"

namespace tune {

constexpr int kExitRefused = 1;
constexpr int kExitMisuse = 2;

// A refused input: the message goes to stderr and the tool exits with status 1.
struct Refusal {
  params::Text message;
};

// The language of the messages and the help, set once at the start; without one, Chinese.
void SetTranslator(params::Translator words);
const params::Translator& Translator();
// A message in that language.
std::string Say(const params::Text& text);
// A help text, marked in params::kTextContext, in that language.
std::string Help(const char* source);
// Shown as it is: a name, a path, a line of the user's file.
params::Text Word(std::string_view text);

// A valid tuning file whose values the controls can all show; throws a Refusal.
devlink::FullStateBlock ReadBlock(const std::string& path);
// Seals the block and saves it as the program does; throws a Refusal.
void WriteBlock(const std::string& path, devlink::FullStateBlock& block);

double Value(const devlink::FullStateBlock& block, const params::NamedParameter& p);
void SetValue(devlink::FullStateBlock& block, const params::NamedParameter& p, double value);
// The block's values by address, as the importers and the fitter read them.
params::ValueReader ValuesOf(const devlink::FullStateBlock& block);

// The value with the parameter's decimals, "-0.0" as "0.0".
std::string Format(const params::NamedParameter& p, double value);
// The same as a JSON number: whole where the step is whole, never a long binary fraction.
nlohmann::json Rounded(const params::NamedParameter& p, double value);
// name, number, sub, label, mode, page, channel, band, unit, minimum, maximum and step.
nlohmann::json Describe(const params::NamedParameter& p);
// unit, mode, page, channel, band and label, tab-separated; the words in the messages' language.
std::string Row(const params::NamedParameter& p);
// "name\told\tnew\tunit" for each value set, the way import, set and autoeq list them.
void PrintSettings(const std::vector<params::BandSetting>& settings);

// The parameter or channel of that name; an unknown one is refused with the nearest names,
// and for a channel the list of all of them.
const params::NamedParameter& FindName(std::string_view name);
const params::EqChannel& FindChannel(std::string_view name);

// The candidates nearest to a typed name, and names listed in a message (the command line's
// engine, shared with the window's command line).
using cli::JoinNames;
using cli::Nearest;

// A warning on stderr, its later lines indented under the first.
void PrintWarning(const params::Text& warning);

}  // namespace tune
