#pragma once
// What the program does before and around its window: the command line, the check for a
// display, and the language (translations/language.h has the rule).
#include <optional>
#include <ostream>
#include <string>

#include "translations/language.h"

namespace startup {

struct Options {
  // The port to try first: COMn, a device path or a network address; empty for the usual
  // order (or the port chosen last time).
  std::string port;
  bool verbose = false;
  // --lang, else the environment's; the command line's own texts are in it too.
  lang::Language language = lang::Language::kChinese;
};

// Parses the command line. An exit status when the program is done already: after --help or
// --version (0), or for a wrong command line (2, with the reason on err).
std::optional<int> ParseCommandLine(int argc, const char* const* argv, Options& options,
                                    std::ostream& out, std::ostream& err);

// Why port cannot be connected to: it is neither one of COM1..COM10 (itself or as the device
// file it resolves to) nor a network address. Its Chinese source text (context "startup"), or
// none when it can.
const char* PortProblem(const std::string& port);

// Why the window cannot be shown on this machine (no display to talk to); empty when it can.
std::string MissingDisplay(lang::Language language);

// The line that ends the program when the toolkit cannot reach the display it names.
std::string DisplayUnreachable(lang::Language language, const char* display);

}  // namespace startup
