#include "tools/tune_command.h"

#include <optional>
#include <vector>

#include "tools/tune_common.h"

namespace tune {

namespace {

using params::Text;
using params::Tr;

// The last refusal of a Rule: the parser stops at the first value it refuses.
std::optional<Text>& LastRefusal() {
  static std::optional<Text> refusal;
  return refusal;
}

std::vector<std::string> CommandNames(const CLI::App& app) {
  std::vector<std::string> names;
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
  if (command != &app) {
    for (const CLI::Option* o : command->get_options())
      options.push_back(o);
  }
  return options;
}

// The parser validates, then converts, the given options one after the other: the first given
// option not yet converted is the one refused, the last converted one the one it could not read.
const CLI::Option* Refused(const std::vector<const CLI::Option*>& options) {
  for (const CLI::Option* o : options) {
    if (o->count() > 0 && !o->get_callback_run()) return o;
  }
  return nullptr;
}

const CLI::Option* Unconverted(const std::vector<const CLI::Option*>& options) {
  const CLI::Option* last = nullptr;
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
    if (o->get_required() && o->count() == 0) {
      return Tr(QT_TRANSLATE_NOOP("veltrano", "缺少 %1"), {Word(o->get_name())});
    }
  }
  return Tr(QT_TRANSLATE_NOOP("veltrano", "参数的个数不对"));
}

Text Extra(const CLI::App& app, const CLI::App* command) {
  const std::vector<std::string> extra = app.remaining(true);
  if (extra.empty()) return Tr(QT_TRANSLATE_NOOP("veltrano", "参数的个数不对"));
  if (command == &app && extra.front().front() != '-') return UnknownCommand(app, extra.front());
  return extra.front().front() == '-'
             ? Tr(QT_TRANSLATE_NOOP("veltrano", "未知的选项 %1"), {Word(Joined(extra))})
             : Tr(QT_TRANSLATE_NOOP("veltrano", "多余的参数 %1"), {Word(Joined(extra))});
}

// The parser runs out of arguments only on an option that wants a value and was given last.
Text Mismatch(const CLI::App& app, const CLI::App* command, std::string_view last) {
  for (const CLI::Option* o : OptionsOf(app, command)) {
    if (!o->get_positional() && o->get_type_size_min() > 0 && o->check_name(std::string(last)))
      return Tr(QT_TRANSLATE_NOOP("veltrano", "%1 后面缺少值"), {Word(o->get_name())});
  }
  return Tr(QT_TRANSLATE_NOOP("veltrano", "参数的个数不对"));
}

std::string GivenAs(const CLI::Option& o) {
  std::string values;
  for (const std::string& r : o.results())
    values += (values.empty() ? "" : ",") + r;
  return o.get_name() + "=" + values;
}

}  // namespace

CLI::Validator Rule(std::function<Text(std::string& value)> check, std::string description) {
  return CLI::Validator(
      [check = std::move(check)](std::string& value) {
        Text why = check(value);
        if (why.Empty()) return std::string();
        LastRefusal() = why;
        return Say(why);
      },
      std::move(description));
}

void AddJsonFlag(CLI::App& command, bool& json) {
  command.add_flag("--json", json,
                   Help(QT_TRANSLATE_NOOP("veltrano", "输出 JSON，而不是以制表符分隔的行")));
}

void AddStartAndChannel(CLI::App& command, std::string& file, std::string& channel) {
  command.add_option("FILE", file, Help(QT_TRANSLATE_NOOP("veltrano", "作为起点的调音数据文件")))
      ->required();
  command
      .add_option("--channel", channel,
                  Help(QT_TRANSLATE_NOOP("veltrano", "均衡声道，例如 front-left、movie.centre")))
      ->required();
}

void AddOutput(CLI::App& command, std::string& output) {
  command
      .add_option("-o,--output", output, Help(QT_TRANSLATE_NOOP("veltrano", "新的调音数据文件")))
      ->required();
}

Text MisuseMessage(const CLI::App& app, const CLI::ParseError& e, std::string_view last) {
  const std::vector<CLI::App*> parsed = app.get_subcommands();
  const CLI::App* command = parsed.empty() ? &app : parsed.front();
  const std::vector<const CLI::Option*> options = OptionsOf(app, command);
  Text message;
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
      command == &app ? std::string("veltrano-tune") : "veltrano-tune " + command->get_name();
  return Tr(QT_TRANSLATE_NOOP("veltrano", "%1: %2\n运行 %1 --help 查看用法"),
            {Word(name), message});
}

}  // namespace tune
