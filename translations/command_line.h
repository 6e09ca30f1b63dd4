#pragma once
// The command line in the program's words, for veltrano and veltrano-tune alike: the option
// parser's own texts (its help's headings, the help and version flags), checks of a value that
// say why they refuse it, and the complaint about a command line the parser could not take, told
// from the kind of error and the parser's state instead of in the parser's English.
#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "params/text.h"

namespace cli {

// Puts the parser's own texts in words (a translator of texts in params::kTextContext): the
// help's headings, the groups of options and commands, the help and version flags. Call it
// once the options and commands are there.
void SpeakTheLanguage(CLI::App& app, const params::Translator& words);

// --lang zh|en, refused in the program's words; read before the parser is built (language.h),
// checked here.
CLI::Option* AddLangOption(CLI::App& app, std::string& language, const std::string& description);

// A check of an option's value in the program's words: the refusal, or an empty Text for a good
// value. A refused value is explained by that refusal, never by the parser's own text.
CLI::Validator Rule(std::function<params::Text(std::string& value)> check, std::string description);

// Why app could not take the command line: "veltrano-tune show: 缺少 FILE" and the way to the
// help. last is the last argument given.
params::Text MisuseMessage(const CLI::App& app, const CLI::ParseError& e, std::string_view last);

// The candidates nearest to typed, best first, at most count: those that contain it (a name
// typed without its start), else those the fewest letters away. Empty when none is near.
std::vector<std::string> Nearest(std::string_view typed, const std::vector<std::string>& candidates,
                                 size_t count = 3);

// "a、b、c".
params::Text JoinNames(const std::vector<std::string>& names);

}  // namespace cli
