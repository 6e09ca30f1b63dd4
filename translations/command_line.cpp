/*
 * Turns what the option parser knows about a failed command line into a message in the program's
 * own words, and translates the parser's help. A check made by Rule stores its refusal in a static
 * that MisuseMessage reads after the parser has thrown. MisuseMessage picks a helper by the kind
 * of error, and the helpers look at the parser's state, such as leftover words and options given
 * but not converted, so the app must still be as the failed parse left it. Unknown commands get
 * suggestions from Nearest, by edit distance.
 */
#include "translations/command_line.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace cli {

namespace {

using params::Text;
using params::Tr;

params::Text Word(std::string_view text) {
  return params::Literal(std::string(text));
}

// The last refusal of a Rule: the parser stops at the first value it refuses.
std::optional<Text>& LastRefusal() {
  // Shared by the checks Rule makes and by MisuseMessage. It is not cleared after use, so it holds
  // the latest refusal until another one replaces it.
  static std::optional<Text> refusal;
  return refusal;
}

// Letters to change, insert, delete or swap to turn a into b.
size_t Distance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i bytes of a and the first j of b. Row and column 0
  // are distances to an empty text, so they simply count up.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i)
    d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j)
    d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Two swapped neighbours count as one change: "sohw" is 1 away from "show", where two
      // replacements would make it 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

std::vector<std::string> CommandNames(const CLI::App& app) {
  std::vector<std::string> names;
  // With a filter the parser lists the commands defined; without one, as in MisuseMessage, it
  // lists those found on the command line.
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
    names.push_back(sub->get_name());
  return names;
}

Text UnknownCommand(const CLI::App& app, const std::string& word) {
  const std::vector<std::string> near = Nearest(word, CommandNames(app));
  const Text all = JoinNames(CommandNames(app));
  if (near.empty()) {
    return Tr(QT_TRANSLATE_NOOP("veltrano", "未知的命令 %1\n可用的命令: %2"), {Word(word), all});
  }
  return Tr(QT_TRANSLATE_NOOP("veltrano", "未知的命令 %1，是不是 %2？\n可用的命令: %3"),
            {Word(word), JoinNames(near), all});
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words)
    text += (text.empty() ? "" : " ") + w;
  return text;
}

// The options of the tool, then those of the command, in the order the parser treats them.
std::vector<const CLI::Option*> OptionsOf(const CLI::App& app, const CLI::App* command) {
  std::vector<const CLI::Option*> options = app.get_options();
  // With no command given, command is the app itself, and its options must not be listed twice.
  if (command != &app) {
    for (const CLI::Option* o : command->get_options())
      options.push_back(o);
  }
  return options;
}

// The parser validates, then converts, the given options one after the other: the first given
// option not yet converted is the one refused, the last converted one the one it could not read.
const CLI::Option* Refused(const std::vector<const CLI::Option*>& options) {
  // Relies on the order OptionsOf gives: options before the refused one are already converted,
  // those after it are not reached yet.
  for (const CLI::Option* o : options) {
    if (o->count() > 0 && !o->get_callback_run()) return o;
  }
  return nullptr;
}

const CLI::Option* Unconverted(const std::vector<const CLI::Option*>& options) {
  const CLI::Option* last = nullptr;
  // Runs through to the end, since it is the last match that counts.
  for (const CLI::Option* o : options) {
    if (o->count() > 0 && o->get_callback_run()) last = o;
  }
  return last;
}

Text Missing(const CLI::App& app, const CLI::App* command) {
  if (command == &app) {
    // Without a command: the first word the parser did not know was meant as one.
    const std::vector<std::string> extra = app.remaining(true);
    if (extra.empty()) {
      return Tr(QT_TRANSLATE_NOOP("veltrano", "缺少命令（%1）"), {JoinNames(CommandNames(app))});
    }
    return extra.front().front() == '-'
               ? Tr(QT_TRANSLATE_NOOP("veltrano", "未知的选项 %1"), {Word(extra.front())})
               : UnknownCommand(app, extra.front());
  }
  for (const CLI::Option* o : command->get_options()) {
    // Names only the first gap, in the order the options were added: "set" without arguments
    // complains about FILE before NAME=VALUE.
    if (o->get_required() && o->count() == 0) {
      return Tr(QT_TRANSLATE_NOOP("veltrano", "缺少 %1"), {Word(o->get_name())});
    }
  }
  return Tr(QT_TRANSLATE_NOOP("veltrano", "参数的个数不对"));
}

Text Extra(const CLI::App& app, const CLI::App* command) {
  const std::vector<std::string> extra = app.remaining(true);
  if (extra.empty()) return Tr(QT_TRANSLATE_NOOP("veltrano", "参数的个数不对"));
  // A stray word can be a mistyped command only where no command was recognised; after one it is a
  // surplus argument.
  if (command == &app && extra.front().front() != '-') return UnknownCommand(app, extra.front());
  return extra.front().front() == '-'
             ? Tr(QT_TRANSLATE_NOOP("veltrano", "未知的选项 %1"), {Word(Joined(extra))})
             : Tr(QT_TRANSLATE_NOOP("veltrano", "多余的参数 %1"), {Word(Joined(extra))});
}

// The parser runs out of arguments only on an option that wants a value and was given last.
Text Mismatch(const CLI::App& app, const CLI::App* command, std::string_view last) {
  for (const CLI::Option* o : OptionsOf(app, command)) {
    // Positionals and flags are passed over: a flag has a type size of 0 and waits for no value.
    // check_name matches both the short and the long form, so "-o" and "--output" find the same
    // option.
    if (!o->get_positional() && o->get_type_size_min() > 0 && o->check_name(std::string(last)))
      return Tr(QT_TRANSLATE_NOOP("veltrano", "%1 后面缺少值"), {Word(o->get_name())});
  }
  return Tr(QT_TRANSLATE_NOOP("veltrano", "参数的个数不对"));
}

std::string GivenAs(const CLI::Option& o) {
  std::string values;
  // Several values are joined by commas: the results 1 and x of NAME give "NAME=1,x".
  for (const std::string& r : o.results())
    values += (values.empty() ? "" : ",") + r;
  return o.get_name() + "=" + values;
}

}  // namespace

CLI::Validator Rule(std::function<Text(std::string& value)> check, std::string description) {
  return CLI::Validator(
      [check = std::move(check)](std::string& value) {
        // An empty string tells the parser that the value is good, so an empty Text must become
        // exactly that.
        Text why = check(value);
        if (why.Empty()) return std::string();
        // Kept as a Text so that MisuseMessage can set it into its own sentence.
        LastRefusal() = why;
        // The parser wants a text; the message told is MisuseMessage's, in the right words.
        return params::Render(why);
      },
      std::move(description));
}

Text MisuseMessage(const CLI::App& app, const CLI::ParseError& e, std::string_view last) {
  const std::vector<CLI::App*> parsed = app.get_subcommands();
  // Only the first command found is looked at.
  const CLI::App* command = parsed.empty() ? &app : parsed.front();
  const std::vector<const CLI::Option*> options = OptionsOf(app, command);
  Text message;
  // The conversion and validation branches also need an option to name. Where none is found, or
  // the kind of error is another, the last branch quotes the parser's own text.
  if (dynamic_cast<const CLI::RequiredError*>(&e)) {
    message = Missing(app, command);
  } else if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
    message = Extra(app, command);
  } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
    message = Mismatch(app, command, last);
  } else if (const CLI::Option* o = Unconverted(options);
             o && dynamic_cast<const CLI::ConversionError*>(&e)) {
    message = Tr(QT_TRANSLATE_NOOP("veltrano", "数值不对: %1"), {Word(GivenAs(*o))});
  } else if (const CLI::Option* r = Refused(options);
             r && LastRefusal() && dynamic_cast<const CLI::ValidationError*>(&e)) {
    message = params::Format("%1: %2", {Word(r->get_name()), *LastRefusal()});
  } else {
    message = Tr(QT_TRANSLATE_NOOP("veltrano", "命令行有误（%1）"), {Word(e.what())});
  }
  const std::string name =
      command == &app ? app.get_name() : app.get_name() + " " + command->get_name();
  // %1 stands twice in the text, so the hint about --help names the same command as the complaint.
  return Tr(QT_TRANSLATE_NOOP("veltrano", "%1: %2\n运行 %1 --help 查看用法"),
            {Word(name), message});
}

std::vector<std::string> Nearest(std::string_view typed, const std::vector<std::string>& candidates,
                                 size_t count) {
  struct Scored {
    bool contains;
    size_t distance;
    const std::string* name;
  };
  std::vector<Scored> scored;
  for (const std::string& c : candidates) {
    // A match inside a name counts from three letters on. Its distance is the number of letters
    // left over, so "vol" is 3 away from "volume".
    const bool contains = typed.size() >= 3 && c.find(typed) != std::string::npos;
    scored.push_back({contains, contains ? c.size() - typed.size() : Distance(typed, c), &c});
  }
  // Names that contain the typed text come first, whatever their distance. The sort is stable, so
  // equal ones keep the order of candidates.
  std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
    if (a.contains != b.contains) return a.contains;
    return a.distance < b.distance;
  });
  std::vector<std::string> out;
  if (scored.empty()) return out;
  // A few letters wrong is a typing error; more is another name. Of the typing errors only
  // the nearest are worth naming.
  const size_t near = std::max<size_t>(2, typed.size() / 4);
  const Scored& best = scored.front();
  // near is 2 for up to 11 letters typed and 3 for 12. As the list is sorted, the first name that
  // fails a test ends the search, and the two kinds of match are never mixed.
  for (const Scored& s : scored) {
    if (out.size() == count || s.contains != best.contains) break;
    if (!s.contains && (s.distance > near || s.distance > best.distance)) break;
    out.push_back(*s.name);
  }
  return out;
}

params::Text JoinNames(const std::vector<std::string>& names) {
  params::Text s;
  for (const std::string& n : names) {
    // Each step wraps the Text so far as %1 of a new one, so the separator can be translated too.
    // s is moved from and at once assigned anew.
    s = s.Empty() ? Word(n) : Tr(QT_TRANSLATE_NOOP("veltrano", "%1、%2"), {std::move(s), Word(n)});
  }
  return s;
}

void SpeakTheLanguage(CLI::App& app, const params::Translator& words) {
  const auto say = [&words](const char* source) {
    // Without a translator the source text is used.
    return words ? words(source) : std::string(source);
  };
  const auto formatter = app.get_formatter();
  formatter->label("Usage", say(QT_TRANSLATE_NOOP("veltrano", "用法")));
  formatter->label("OPTIONS", say(QT_TRANSLATE_NOOP("veltrano", "选项")));
  formatter->label("SUBCOMMAND", say(QT_TRANSLATE_NOOP("veltrano", "命令")));
  formatter->label("SUBCOMMANDS", say(QT_TRANSLATE_NOOP("veltrano", "命令")));
  formatter->label("Positionals", say(QT_TRANSLATE_NOOP("veltrano", "参数")));
  formatter->label("REQUIRED", say(QT_TRANSLATE_NOOP("veltrano", "必需")));
  // The parser's own group names, for the options and commands there are and any added later.
  const std::string options = say(QT_TRANSLATE_NOOP("veltrano", "选项"));
  const std::string commands = say(QT_TRANSLATE_NOOP("veltrano", "可用的命令"));
  // Defaults reach only options added later, so the existing ones are moved in the loop below.
  app.option_defaults()->group(options);
  for (CLI::Option* option : app.get_options([](const CLI::Option*) { return true; })) {
    // An option put into a group of its own stays there.
    if (option->get_group() == "Options") option->group(options);
  }
  if (CLI::Option* help = app.get_help_ptr())
    help->description(say(QT_TRANSLATE_NOOP("veltrano", "显示这份帮助并退出")));
  if (CLI::Option* version = app.get_option_no_throw("--version"))
    version->description(say(QT_TRANSLATE_NOOP("veltrano", "显示版本并退出")));
  app.group(commands);
  for (CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
    command->group(commands);
    // Commands have options, help flags and perhaps commands of their own, so each gets the same
    // treatment.
    SpeakTheLanguage(*command, words);
  }
}

CLI::Option* AddLangOption(CLI::App& app, std::string& language, const std::string& description) {
  return app.add_option("--lang", language, description)
      ->check(Rule(
          [](std::string& s) {
            // Must agree with the codes lang::LanguageNamed knows: a language added there is
            // refused here until it is named too.
            return s == "zh" || s == "en"
                       ? params::Text{}
                       : Tr(QT_TRANSLATE_NOOP("veltrano", "%1 只能是 zh 或 en"), {Word(s)});
          },
          "zh|en"));
}

}  // namespace cli
