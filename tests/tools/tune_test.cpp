// veltrano-tune run as a child process, on tuning files the way the program writes them and
// against the simulated device.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "devicesim/device_state.h"
#include "devicesim/simulator.h"
#include "link/port_faults.h"
#include "link/tuning_file.h"
#include "params/names.h"
#include "tests/support/hostile_server.h"
#include "tests/support/port_faults.h"
#include "tests/support/pty_port.h"
#include "tests/support/ser2net.h"
#include "tests/support/tcp_server.h"
#include "tests/tools/tune_run.h"

namespace {

// The subcommands that the help test and the man page test go through. A new command belongs here
// to be covered by both, and in the "missing command" message expected in
// MisuseIsExplainedInChinese, which lists the same names in the same order.
constexpr const char* kCommands[] = {"show",    "diff",   "set",     "names",     "channels",
                                     "import",  "export", "autoeq",  "flatten",   "send",
                                     "measure", "audio",  "average", "calibrate", "report"};

// Compares what show prints for the factory file with a freshly made DeviceState, asked by the
// number and sub-number that the name table gives for each name.
TEST_F(TuneTool, ShowListsEveryNameWithTheValueTheProgramShows) {
  const devicesim::DeviceState state;
  const std::map<std::string, double> values = ShowValues(factory_);
  // Equal sizes here and the lookup of each name in the loop together rule out both a missing name
  // and an extra one.
  ASSERT_EQ(values.size(), params::ParameterNames().size());
  for (const params::NamedParameter& p : params::ParameterNames()) {
    ASSERT_TRUE(values.count(p.name)) << p.name;
    EXPECT_NEAR(values.at(p.name), state.Value(p.number, p.sub), 1e-6) << p.name;
  }
  // The text form: name, value, unit, mode, page, channel, band, label.
  const ToolRun text = RunTune({QStringLiteral("show"), factory_});
  ASSERT_EQ(text.exitCode, 0);
  // The expected Q is taken from the simulator's state and not written out, so a change of the
  // factory value needs no change here. Only the form is fixed: two decimals between tabs, as in
  // "1.00".
  const params::NamedParameter* q = params::FindParameterName("front-left.band3.q");
  char line[64];
  std::snprintf(line, sizeof line, "front-left.band3.q\t%.2f\tQ\t", state.Value(q->number, q->sub));
  EXPECT_TRUE(text.out.contains(line)) << line;
  EXPECT_TRUE(text.out.contains("\t唱歌模式\t左 右\t左声道\t3\t左声道 频段3 Q值\n"));
}

TEST_F(TuneTool, SetThenShowRoundTripsAndDiffListsOnlyTheChanges) {
  const QString out = Path(QStringLiteral("new.dat"));
  // A mix of both modes, whole numbers and fractions. Each value has to lie in its parameter's
  // range and on its step, or set refuses the whole command and the test stops at the exit code.
  const std::map<std::string, double> wanted = {
      {"front-left.band3.gain", -4.5},
      {"movie.centre.band2.frequency", 1234},
      {"front-left.band1.q", 2.35},
      {"mic.lowpass", 12},
      {"centre.delay", 7},
      {"subwoofer.lowpass", 150},
  };
  QStringList args{QStringLiteral("set"), factory_};
  // QString::number writes up to six significant digits and no trailing zeros, so the arguments
  // read front-left.band3.gain=-4.5 or mic.lowpass=12. A value with more digits would reach the
  // tool rounded.
  for (const auto& [name, value] : wanted)
    args << QString::fromStdString(name) + QLatin1Char('=') + QString::number(value);
  args << QStringLiteral("-o") << out;
  const ToolRun set = RunTune(args);
  ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();

  // The values before the change are the yardstick twice over: for the parameters that must stay
  // as they were, and for telling which of the wanted values are a change at all.
  const std::map<std::string, double> before = ShowValues(factory_);
  const std::map<std::string, double> after = ShowValues(out);
  // set lists what it changed, as import does: name, old, new, unit.
  std::set<std::string> listed;
  // The name is the part before the first tab. The output ends in a newline, so the split gives an
  // empty last piece, which must not get into the set as a name.
  for (const QByteArray& line : set.out.split('\n')) {
    if (!line.isEmpty()) listed.insert(line.split('\t').front().toStdString());
  }
  EXPECT_TRUE(set.out.contains("front-left.band3.gain\t"));
  EXPECT_TRUE(set.out.contains("\t-4.5\tdB\n"));
  // Goes through all names and not just the wanted ones: a parameter that was not given to set
  // must still hold its old value, which shows that writing one band leaves its neighbours alone.
  for (const auto& [name, value] : after) {
    const auto it = wanted.find(name);
    EXPECT_NEAR(value, it == wanted.end() ? before.at(name) : it->second, 1e-6) << name;
  }

  const ToolRun diff = RunTune({QStringLiteral("diff"), factory_, out, QStringLiteral("--json")});
  ASSERT_EQ(diff.exitCode, 1);  // as diff(1): they differ
  std::set<std::string> changed;
  for (const QJsonValue& v : QJsonDocument::fromJson(diff.out).array())
    changed.insert(v.toObject().value(QStringLiteral("name")).toString().toStdString());
  // A wanted value that happens to equal the factory value is no change, and neither diff nor set
  // should list it. Leaving it out here keeps the test right if the factory state moves.
  std::set<std::string> expected;
  for (const auto& [name, value] : wanted) {
    if (std::fabs(before.at(name) - value) > 1e-9) expected.insert(name);
  }
  // The same set of names is reached by two routes, the JSON of diff and the lines that set
  // printed, and both must agree with the values themselves.
  EXPECT_EQ(changed, expected);
  EXPECT_EQ(listed, expected);
}

// The counterpart of the exit code 1 above: without differences diff ends with 0, prints no line
// of text, and in JSON gives an array with nothing in it.
TEST_F(TuneTool, DiffOfAFileAndItselfIsEmpty) {
  const ToolRun text = RunTune({QStringLiteral("diff"), factory_, factory_});
  EXPECT_EQ(text.exitCode, 0);
  EXPECT_TRUE(text.out.isEmpty());
  const ToolRun json =
      RunTune({QStringLiteral("diff"), factory_, factory_, QStringLiteral("--json")});
  EXPECT_EQ(json.exitCode, 0);
  EXPECT_TRUE(QJsonDocument::fromJson(json.out).array().isEmpty());
}

TEST_F(TuneTool, ImportFillsTheChannelFromARewExport) {
  // Four filters of which two can land: the second is switched off and the fourth has the type
  // None. The bands are filled without gaps, so filter 1 goes to band 1 and filter 3 to band 2.
  const QString filters = Write(QStringLiteral("rew.txt"),
                                "Filter Settings file\r\n\r\nRoom EQ V5.20.13\r\n"
                                "Dated: 18.12.2026 10:15:02\r\n\r\nNotes:\r\n\r\n"
                                "Equaliser: Generic\r\nCentre\r\n"
                                "Filter  1: ON  PK       Fc   63.0 Hz  Gain  -5.0 dB  Q  4.00\r\n"
                                "Filter  2: OFF PK       Fc   90.0 Hz  Gain  -1.0 dB  Q  1.00\r\n"
                                "Filter  3: ON  PK       Fc   125.4 Hz  Gain  2.96 dB  Q  2.512\r\n"
                                "Filter  4: ON  None\r\n");
  const QString out = Path(QStringLiteral("imported.dat"));
  const ToolRun r = RunTune({QStringLiteral("import"), filters, QStringLiteral("--channel"),
                             QStringLiteral("movie.centre"), factory_, QStringLiteral("-o"), out});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const std::map<std::string, double> before = ShowValues(factory_);
  const std::map<std::string, double> v = ShowValues(out);
  EXPECT_EQ(v.at("movie.centre.band1.frequency"), 63);
  EXPECT_EQ(v.at("movie.centre.band1.gain"), -5);
  EXPECT_EQ(v.at("movie.centre.band1.q"), 4);
  // Values between the device's steps are rounded: 125.4 Hz becomes 125, 2.96 dB becomes 3.0, and
  // a Q of 2.512 becomes 2.5, the nearest multiple of 0.05. The two fractions are compared with a
  // tolerance because they need not be exact in binary.
  EXPECT_EQ(v.at("movie.centre.band2.frequency"), 125);
  EXPECT_NEAR(v.at("movie.centre.band2.gain"), 3.0, 1e-9);
  EXPECT_NEAR(v.at("movie.centre.band2.q"), 2.5, 1e-9);
  // Bands the file has no filter for are made flat by a gain of 0, and keep the frequency they
  // had. An old gain left standing there would add to the imported curve.
  for (int band = 3; band <= 6; ++band) {
    const std::string name = "movie.centre.band" + std::to_string(band);
    EXPECT_EQ(v.at(name + ".gain"), 0) << name;
    EXPECT_EQ(v.at(name + ".frequency"), before.at(name + ".frequency")) << name;
  }
  // The channel centre of the singing mode has nearly the same name as movie.centre. The import
  // must not reach it.
  EXPECT_EQ(v.at("centre.band1.gain"), before.at("centre.band1.gain"));
}

// Published filter files: what fits lands as it is, what does not is fitted, and what is left
// out is said on stderr.
TEST_F(TuneTool, ImportTakesRealFilesAndSaysWhatItDid) {
  // Each row is a file, the channel it goes into and pieces of the warnings expected on stderr.
  // The first file needs fitting because it has shelves, the second because it has 20 filters for
  // 6 bands and values outside their range.
  const struct {
    const char* file;
    const char* channel;
    std::vector<const char*> warnings;
  } cases[] = {
      {"autoeq-hd650.txt",
       "front-left",
       {"veltrano-tune: 警告: Preamp 没有应用（设备没有前级增益）:\n  第1行: Preamp: -6.1 dB\n",
        "veltrano-tune: 警告: 文件中有 LSC、HSC 滤波器，设备的频段只能做峰值滤波器，频段已按文件的"
        "整体响应拟合: 与文件的响应相差 "}},
      {"rew-2012-comma-generic.txt",
       "movie.front-left",
       {"veltrano-tune: 警告: 文件有 20 个峰值滤波器，多于左声道的 6 "
        "个频段，且有超出频段范围的数值",
        "与文件的响应相差 "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString out = Path(QStringLiteral("imported.dat"));
    // Both cases write to the same path. Without the removal, a second import that wrote nothing
    // could be judged by the first one's file.
    QFile::remove(out);
    const ToolRun r =
        RunTune({QStringLiteral("import"),
                 QStringLiteral(VELTRANO_FILES_DATA "/") + QString::fromLatin1(c.file),
                 QStringLiteral("--channel"), QString::fromLatin1(c.channel), factory_,
                 QStringLiteral("-o"), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const char* w : c.warnings)
      EXPECT_TRUE(r.err.contains(QString::fromUtf8(w))) << r.err.toStdString();
    const params::EqChannel* channel = params::FindEqChannel(c.channel);
    const std::map<std::string, double> v = ShowValues(out);
    // Fitted bands must come in order of frequency. Starting from 0 lets the first band pass;
    // after that each one must be at or above the band before it, so two equal frequencies are
    // allowed.
    double previous = 0;
    for (int band = 1; band <= channel->group.bands; ++band) {
      const std::string name = std::string(c.channel) + ".band" + std::to_string(band);
      EXPECT_GE(v.at(name + ".frequency"), previous) << name;
      previous = v.at(name + ".frequency");
      // The gain has to stay within the 10 dB either way that the device's bands can hold,
      // whatever the file asked for.
      EXPECT_LE(std::fabs(v.at(name + ".gain")), 10) << name;
    }
    // Only this file has shelves, and their warning promises a fit of the overall response. The
    // checks look at the ends of the range, where a shelf that was simply dropped would leave no
    // trace.
    if (std::string(c.file) == "autoeq-hd650.txt") {
      // The low shelf's lift is in the lowest band, the high shelf's cut in the highest.
      EXPECT_LT(v.at("front-left.band1.frequency"), 105);
      EXPECT_GT(v.at("front-left.band1.gain"), 0);
      EXPECT_GT(v.at("front-left.band8.frequency"), 10000);
      EXPECT_LT(v.at("front-left.band8.gain"), 0);
    }
  }
}

// What export writes, import reads back to the same bands, in both formats and for every kind
// of channel; -o writes what standard output shows.
TEST_F(TuneTool, ExportThenImportGivesTheSameBands) {
  // The factory file is both the source of the export and the base of the import, so its values
  // serve as the expected result in each round.
  const std::map<std::string, double> factory = ShowValues(factory_);
  for (const char* name : {"front-left", "subwoofer", "mic", "movie.centre", "movie.subwoofer"}) {
    for (const char* format : {"apo", "rew"}) {
      SCOPED_TRACE(std::string(name) + " " + format);
      const QStringList args{QStringLiteral("export"),    factory_,
                             QStringLiteral("--channel"), QString::fromLatin1(name),
                             QStringLiteral("--format"),  QString::fromLatin1(format)};
      const ToolRun shown = RunTune(args);
      ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
      const QString filters = Path(QStringLiteral("exported.txt"));
      // The same command once more with -o added. The file must then match the earlier standard
      // output byte for byte.
      ASSERT_EQ(RunTune(args + QStringList{QStringLiteral("-o"), filters}).exitCode, 0);
      QFile written(filters);
      ASSERT_TRUE(written.open(QIODevice::ReadOnly));
      EXPECT_EQ(written.readAll(), shown.out);

      const QString out = Path(QStringLiteral("back.dat"));
      const ToolRun back =
          RunTune({QStringLiteral("import"), filters, QStringLiteral("--channel"),
                   QString::fromLatin1(name), factory_, QStringLiteral("-o"), out});
      ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
      // An empty stderr matters as much as the exit code: a warning would mean that the import had
      // fitted or left out something from a file the tool wrote itself.
      EXPECT_TRUE(back.err.isEmpty()) << back.err.toStdString();
      const std::map<std::string, double> v = ShowValues(out);
      // Each band is held as frequency, gain and Q, in that order, because the sort below compares
      // the first element first.
      std::vector<std::array<double, 3>> before, after;
      for (int band = 1; band <= params::FindEqChannel(name)->group.bands; ++band) {
        const std::string b = std::string(name) + ".band" + std::to_string(band);
        before.push_back(
            {factory.at(b + ".frequency"), factory.at(b + ".gain"), factory.at(b + ".q")});
        after.push_back({v.at(b + ".frequency"), v.at(b + ".gain"), v.at(b + ".q")});
      }
      // Only the bands from before are sorted. The imported ones are taken as they stand, so the
      // test also requires import to deliver them by rising frequency. The comparison is exact:
      // both sides were read through show, and a value off by one step would fail.
      std::sort(before.begin(), before.end());
      EXPECT_EQ(after, before);
    }
  }
}

// names lists what show prints, with what each value may hold; channels lists the channels.
TEST_F(TuneTool, NamesAndChannelsListWhatTheOtherCommandsTake) {
  // Checks the JSON of names against the program's own parameter table, field by field, and then
  // its set of names against the one that show prints.
  const ToolRun names = RunTune({QStringLiteral("names"), QStringLiteral("--json")});
  ASSERT_EQ(names.exitCode, 0);
  const std::map<std::string, double> shown = ShowValues(factory_);
  std::set<std::string> listed;
  for (const QJsonValue& v : QJsonDocument::fromJson(names.out).array()) {
    const QJsonObject o = v.toObject();
    const std::string name = o.value(QStringLiteral("name")).toString().toStdString();
    listed.insert(name);
    const params::NamedParameter* p = params::FindParameterName(name);
    // ASSERT, because the lines after it read through the pointer, which is null for a name the
    // table does not have.
    ASSERT_NE(p, nullptr) << name;
    EXPECT_EQ(o.value(QStringLiteral("minimum")).toDouble(), p->minimum) << name;
    EXPECT_EQ(o.value(QStringLiteral("maximum")).toDouble(), p->maximum) << name;
    EXPECT_EQ(o.value(QStringLiteral("unit")).toString().toStdString(), params::UnitText(p->unit));
    EXPECT_EQ(o.value(QStringLiteral("page")).toString().toStdString(), p->page);
    EXPECT_EQ(o.value(QStringLiteral("channel")).toString().toStdString(), p->channel);
  }
  std::set<std::string> showNames;
  for (const auto& [name, value] : shown)
    showNames.insert(name);
  // Comparing whole sets works in both directions: a name that only show has fails as well as one
  // that only names has.
  EXPECT_EQ(listed, showNames);
  const ToolRun text = RunTune({QStringLiteral("names")});
  EXPECT_TRUE(
      text.out.contains("\nfront-left.band3.q\t0.30\t8.00\tQ\t唱歌模式\t左 右\t左声道\t3\t"));

  const ToolRun channels = RunTune({QStringLiteral("channels")});
  ASSERT_EQ(channels.exitCode, 0);
  // Without trimming, the newline at the end would give an empty last line, and the count would be
  // one more than the number of channels.
  const QList<QByteArray> lines = channels.out.trimmed().split('\n');
  ASSERT_EQ(static_cast<size_t>(lines.size()), params::EqChannels().size());
  EXPECT_EQ(lines.back(), "movie.subwoofer\t电影模式\t超重低\t超重低音\t6个频段");
}

// Each case is a well-formed command whose content cannot be used. Such a command ends with 1,
// says why on stderr, prints nothing on standard output and leaves no output file, so a script can
// tell it from success by any of these.
TEST_F(TuneTool, RefusedInputExitsOneWithAMessageAndWritesNothing) {
  // Preamp and a notch (NO) are both things that import leaves out. With nothing else in the file
  // there is no filter left, and the command has to refuse instead of writing an unchanged tuning.
  const QString ls = Write(QStringLiteral("ls.txt"),
                           "Preamp: -3 dB\n"
                           "Filter 2: ON NO Fc 80 Hz\n");
  const QString garbled =
      Write(QStringLiteral("garbled.txt"), "Filter 1: ON PK Fc 63 Hz Gain -5 dB Q vier\n");
  const QString biquads = QStringLiteral(VELTRANO_FILES_DATA "/rew-biquads.txt");
  const QString notes = Write(QStringLiteral("notes.txt"), "shopping list\nmilk\n");
  const QString shortFile = Write(QStringLiteral("short.dat"), "5A FF");
  QByteArray corrupt;
  {
    QFile f(factory_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    corrupt = f.readAll();
    // A single byte raised by one, with the length unchanged, must be enough for the file to be
    // refused. The short file above covers the wrong length.
    corrupt[100] = static_cast<char>(corrupt[100] + 1);
  }
  const QString bad = Write(QStringLiteral("bad.dat"), corrupt);
  // A checksum that holds over a value no control can show.
  devicesim::DeviceState loud;
  // Number 10, sub-number 0, is the parameter named mic.volume, as the expected message shows. The
  // value goes into the block as it is, so the file itself is well formed and only the range check
  // can refuse it.
  loud.SetParameter(10, 0, 117);
  const QString tooLoud = Path(QStringLiteral("too-loud.dat"));
  ASSERT_TRUE(devlink::WriteTuningFile(tooLoud.toStdString(), loud.Block()).Ok());
  // Nobody writes to this pipe, so a plain open for reading would block. As RunTune waits without
  // a limit, a tool that did not look at the kind of file first would hang the whole test.
  const QString pipe = Path(QStringLiteral("pipe"));
  ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
  // 2 << 20 is 2097152 bytes, or 2 MiB. The content does not matter, as the size alone must lead
  // to the refusal.
  const QString big = Write(QStringLiteral("big.txt"), QByteArray(2 << 20, 'x'));
  // Reading this device never reaches an end, so it has to be turned down by its kind and not
  // after reading.
  const QString zero = QStringLiteral("/dev/zero");
  // One output path for all cases. None may create it, so the check after each run also holds for
  // the runs before it.
  const QString out = Path(QStringLiteral("out.dat"));
  const QString o = QStringLiteral("-o");
  const QString set = QStringLiteral("set");
  const QString imp = QStringLiteral("import");
  const QString ch = QStringLiteral("--channel");

  struct Case {
    const char* name;
    QStringList args;
    const char* message;
  };
  // In "one bad of two" the first assignment is valid and still must not be written: set accepts
  // all of its values or none. The cases for names pin down the suggestions too, from several near
  // matches to the hint at veltrano-tune names when nothing is close.
  const Case cases[] = {
      {"show short file", {QStringLiteral("show"), shortFile}, "不是有效的调音数据文件"},
      {"diff corrupt file", {QStringLiteral("diff"), factory_, bad}, "不是有效的调音数据文件"},
      {"set corrupt file",
       {set, bad, QStringLiteral("music.volume=3"), o, out},
       "不是有效的调音数据文件"},
      {"set a file holding a value out of range",
       {set, tooLoud, QStringLiteral("music.volume=3"), o, out},
       "文件中的数值超出范围: mic.volume (117)"},
      {"send a file holding a value out of range",
       {QStringLiteral("send"), tooLoud},
       "文件中的数值超出范围: mic.volume (117)"},
      {"unknown name",
       {set, factory_, QStringLiteral("left.band3.gain=1"), o, out},
       "未知的参数名 left.band3.gain，是不是 front-left.band3.gain、surround-left.band3.gain、"
       "movie.front-left.band3.gain？"},
      {"mistyped name",
       {set, factory_, QStringLiteral("front-lef.band3.gain=1"), o, out},
       "未知的参数名 front-lef.band3.gain，是不是 front-left.band3.gain？\n"},
      {"no name near",
       {set, factory_, QStringLiteral("loudness=1"), o, out},
       "未知的参数名 loudness（veltrano-tune names 列出所有参数名）"},
      {"out of range",
       {set, factory_, QStringLiteral("front-left.band3.gain=12"), o, out},
       "front-left.band3.gain 的值 12 超出范围（-10.0～10.0 dB）"},
      {"off the step",
       {set, factory_, QStringLiteral("front-left.band3.q=1.23"), o, out},
       "不是 0.05 Q 的整数倍"},
      {"not a number", {set, factory_, QStringLiteral("music.volume=loud"), o, out}, "不是数字"},
      {"one bad of two",
       {set, factory_, QStringLiteral("music.volume=3"), QStringLiteral("mic.lowpass=30"), o, out},
       "mic.lowpass 的值 30 超出范围"},
      {"shelf filter",
       {imp, ls, ch, QStringLiteral("front-left"), factory_, o, out},
       "文件中没有可导入的滤波器，无法导入（只有 Preamp、NO）"},
      {"unreadable filter",
       {imp, garbled, ch, QStringLiteral("front-left"), factory_, o, out},
       "garbled.txt: 第1行: 无法识别的滤波器行（Q值不是数字）\n  Filter 1: ON PK Fc 63 Hz Gain -5 "
       "dB Q vier"},
      {"biquads",
       {imp, biquads, ch, QStringLiteral("mic"), factory_, o, out},
       "这是双二阶系数文件，无法导入"},
      {"not a filter list",
       {imp, notes, ch, QStringLiteral("mic"), factory_, o, out},
       "这不是滤波器设置文件"},
      {"filters from a pipe",
       {imp, pipe, ch, QStringLiteral("mic"), factory_, o, out},
       "不是普通文件"},
      {"filters from a device",
       {imp, zero, ch, QStringLiteral("mic"), factory_, o, out},
       "不是普通文件"},
      {"2 MiB of filters", {imp, big, ch, QStringLiteral("mic"), factory_, o, out}, "文件太大"},
      {"tuning file from a pipe", {QStringLiteral("show"), pipe}, "不是普通文件"},
      {"unknown channel",
       {imp, ls, ch, QStringLiteral("left"), factory_, o, out},
       "未知的声道 left，是不是 front-left、surround-left、movie.front-left？\n可用的声道: "
       "front-left、front-right、centre、"},
      {"export of an unknown channel",
       {QStringLiteral("export"), factory_, ch, QStringLiteral("centr")},
       "未知的声道 centr，是不是 centre、movie.centre？"},
      {"export to a folder",
       {QStringLiteral("export"), factory_, ch, QStringLiteral("centre"), o, dir_.path()},
       "文件不允许写入"},
      {"no device", {QStringLiteral("send"), factory_}, "COM1～COM9 上都没有找到设备"},
  };
  for (const Case& c : cases) {
    // The folder no-ports is never created, so the scan finds nothing, even on a machine with real
    // serial ports. Without it, the case with send could reach a connected device.
    const ToolRun r = RunTune(c.args, dir_.filePath(QStringLiteral("no-ports")));
    // RunTune reports -1 for a tool that crashed or did not start, so neither can pass for a
    // refusal.
    EXPECT_EQ(r.exitCode, 1) << c.name << ": " << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message)))
        << c.name << ": " << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << c.name;
    EXPECT_FALSE(QFile::exists(out)) << c.name;
  }
}

// A port that is there but cannot be had is named with the reason, whether it was chosen or
// found by the scan; the scan then says so instead of "no device".
TEST_F(TuneTool, SendSaysWhyThePortCouldNotBeHad) {
  using testsupport::PortFaultCase;
  // Root runs the tool as another user to be refused: it must reach the file and the folder.
  ASSERT_EQ(::chmod(dir_.path().toLocal8Bit().constData(), 0755), 0);
  ASSERT_EQ(::chmod(factory_.toLocal8Bit().constData(), 0644), 0);
  // The expected text names the port as the user knows it, by its number, followed by the reason.
  // Each row is run twice, once with the port chosen and once by the scan.
  struct Case {
    const char* name;
    PortFaultCase fault;
    const char* message;
  };
  const Case cases[] = {
      {"no permission", PortFaultCase::kNoPermission, "串口1没有访问权限: 请"},
      {"held by another program", PortFaultCase::kHeldByAnother, "串口1已被其他程序占用"},
      {"missing", PortFaultCase::kMissing, "串口1不存在"},
      {"a folder", PortFaultCase::kFolder, "串口1不是串口设备"},
  };
  // Each round has a port folder and a fault of its own, so no fault carries over. The faulty port
  // is declared after the folder, and is therefore gone before the folder is.
  for (const Case& c : cases) {
    devlink::testing::PortDir ports;
    // The tool may run as another user here, who needs the right to enter the folder before the
    // mode of the port itself can matter.
    ASSERT_EQ(::chmod(ports.path().c_str(), 0755), 0);
    testsupport::FaultyPort port(ports.path(), c.fault);
    const QString dir = QString::fromStdString(ports.path());
    // Root is not held back by file modes, so this case would find no fault when the tests run as
    // root. The other faults do not depend on the user, and their runs keep the current one.
    const bool asUser = c.fault == PortFaultCase::kNoPermission;
    const ToolRun chosen = RunTune(
        {QStringLiteral("send"), factory_, QStringLiteral("--port"), QStringLiteral("COM1")}, dir,
        QStringLiteral("C.UTF-8"), asUser);
    EXPECT_EQ(chosen.exitCode, 1) << c.name;
    EXPECT_TRUE(chosen.err.contains(QString::fromUtf8(c.message)))
        << c.name << ": " << chosen.err.toStdString();
    const ToolRun scanned =
        RunTune({QStringLiteral("send"), factory_}, dir, QStringLiteral("C.UTF-8"), asUser);
    EXPECT_EQ(scanned.exitCode, 1) << c.name;
    // To the scan, a port that does not exist is no different from the other empty numbers, so
    // only the general sentence fits. For the other faults the reason must appear, and the general
    // sentence must not, as it would send the user looking for a cable.
    if (c.fault == PortFaultCase::kMissing) {
      EXPECT_TRUE(scanned.err.contains(QStringLiteral("COM1～COM9 上都没有找到设备")))
          << scanned.err.toStdString();
    } else {
      EXPECT_TRUE(scanned.err.contains(QString::fromUtf8(c.message)))
          << c.name << ": " << scanned.err.toStdString();
      EXPECT_FALSE(scanned.err.contains(QStringLiteral("没有找到设备"))) << c.name;
    }
  }
}

// Across the network: a server that refuses, and one that takes the connection and says
// nothing, in both kinds of address.
TEST_F(TuneTool, SendSaysWhyANetworkPortDidNotAnswer) {
  // Stays open until the end of the test, since two of the four cases connect to it.
  testsupport::TcpListener silent;
  const std::string refusing = "127.0.0.1:" + std::to_string(testsupport::RefusingPort());
  struct Case {
    std::string port;
    std::string message;
  };
  const Case cases[] = {
      {"socket://" + refusing, "socket://" + refusing + " 拒绝连接: 请检查地址和端口"},
      {"rfc2217://" + refusing, "rfc2217://" + refusing + " 拒绝连接"},
      {silent.Address("socket"), silent.Address("socket") + " 上没有找到设备"},
      {silent.Address("rfc2217"), silent.Address("rfc2217") + " 没有按 RFC 2217 应答"},
  };
  for (const Case& c : cases) {
    const ToolRun r = RunTune({QStringLiteral("send"), factory_, QStringLiteral("--port"),
                               QString::fromStdString(c.port)});
    EXPECT_EQ(r.exitCode, 1) << c.port;
    EXPECT_TRUE(r.err.contains(QString::fromStdString(c.message)))
        << c.port << ": " << r.err.toStdString();
  }
}

// -o follows a link only where the kernel would: not another user's in a sticky folder.
TEST_F(TuneTool, OutputThroughALinkPlantedInASharedFolderIsRefused) {
  // Giving a link to another user is a right of root, so the test is skipped for everyone else.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make another user's link";
  const QString victim = Write(QStringLiteral("victim.dat"), "mine");
  const std::filesystem::path shared = Path(QStringLiteral("shared")).toStdString();
  std::filesystem::create_directory(shared);
  // The leading 1 is the sticky bit: anyone may create files here, but not remove or rename those
  // of others, as in /tmp.
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::filesystem::path planted = shared / "out.dat";
  std::filesystem::create_symlink(victim.toStdString(), planted);
  // lchown changes the owner of the link itself. chown would follow it and give away the target,
  // and the link would still belong to root.
  ASSERT_EQ(lchown(planted.c_str(), 65534, 65534), 0);

  const ToolRun r = RunTune({QStringLiteral("set"), factory_, QStringLiteral("music.volume=3"),
                             QStringLiteral("-o"), QString::fromStdString(planted.string())});
  EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("其他用户在公共文件夹中建立的链接")))
      << r.err.toStdString();
  // The exit code alone would not show whether the target had been written to before the refusal,
  // so its content is read back.
  QFile f(victim);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "mine");
}

// Exit code 2 is kept for commands that are wrong in themselves, apart from the 1 for input that
// was refused. The cases range from no command at all to a missing -o, an assignment without a
// value, a missing --channel, a port number that does not exist and an unknown option.
TEST_F(TuneTool, MisuseExitsTwo) {
  const QString out = Path(QStringLiteral("out.dat"));
  const QStringList cases[] = {
      {},
      {QStringLiteral("frobnicate")},
      {QStringLiteral("show")},
      {QStringLiteral("set"), factory_, QStringLiteral("music.volume=3")},
      {QStringLiteral("set"), factory_, QStringLiteral("music.volume"), QStringLiteral("-o"), out},
      {QStringLiteral("import"), factory_, factory_, QStringLiteral("-o"), out},
      {QStringLiteral("send"), factory_, QStringLiteral("--port"), QStringLiteral("COM99")},
      {QStringLiteral("show"), factory_, QStringLiteral("--colour")},
  };
  for (const QStringList& args : cases) {
    const ToolRun r = RunTune(args);
    EXPECT_EQ(r.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(r.err.isEmpty()) << args.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFile::exists(out));
  }
  // Asking for help is not misuse: it ends with 0 and the text goes to standard output. The
  // English sentence is the one that would show up if the parser's own wording came through.
  for (const char* sub : kCommands) {
    const ToolRun help = RunTune({QString::fromLatin1(sub), QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0) << sub;
    // In the tool's language, the parser's own headings too.
    EXPECT_TRUE(help.out.contains(("用法: veltrano-tune " + std::string(sub)).c_str())) << sub;
    EXPECT_FALSE(help.out.contains("Print this help")) << sub;
  }
}

// The option parser's complaints are in the tool's language, with the way out.
TEST_F(TuneTool, MisuseIsExplainedInChinese) {
  // Here the exact beginning of the message counts, with the program and, where it is known, the
  // command in front. The row with --lang fr has the option before the command, and the message
  // still names show.
  const struct {
    QStringList args;
    const char* message;
  } cases[] = {
      {{},
       "veltrano-tune: "
       "缺少命令（show、diff、set、names、channels、import、export、autoeq、flatten、send、"
       "measure、audio、average、calibrate、report）"},
      {{QStringLiteral("shwo"), factory_},
       "veltrano-tune: 未知的命令 shwo，是不是 show？\n可用的命令: show、diff、"},
      {{QStringLiteral("show")},
       "veltrano-tune show: 缺少 FILE\n运行 veltrano-tune show --help 查看用法"},
      {{QStringLiteral("show"), factory_, QStringLiteral("--colour")},
       "veltrano-tune show: 未知的选项 --colour"},
      {{QStringLiteral("import"), factory_, factory_, QStringLiteral("-o"), QStringLiteral("x")},
       "veltrano-tune import: 缺少 --channel"},
      {{QStringLiteral("export"), factory_, QStringLiteral("--channel"), QStringLiteral("mic"),
        QStringLiteral("--format"), QStringLiteral("xml")},
       "veltrano-tune export: --format: xml 只能是 apo 或 rew"},
      {{QStringLiteral("diff"), factory_, factory_, QStringLiteral("--channel")},
       "veltrano-tune diff: 未知的选项 --channel"},
      {{QStringLiteral("send"), factory_, QStringLiteral("--port"), QStringLiteral("/dev/null")},
       "veltrano-tune send: --port /dev/null: 不是串口"},
      {{QStringLiteral("import"), factory_, factory_, QStringLiteral("-o")},
       "veltrano-tune import: --output 后面缺少值"},
      {{QStringLiteral("show"), factory_, QStringLiteral("--json=maybe")},
       "veltrano-tune show: 数值不对: --json=maybe"},
      {{QStringLiteral("--lang"), QStringLiteral("fr"), QStringLiteral("show"), factory_},
       "veltrano-tune show: --lang: fr 只能是 zh 或 en"},
      {{QStringLiteral("show"), factory_, factory_}, "veltrano-tune show: 多余的参数 "},
      {{QStringLiteral("set"), factory_, QStringLiteral("music.volume"), QStringLiteral("-o"),
        QStringLiteral("x")},
       "veltrano-tune set: NAME=VALUE: music.volume 应写成 名称=数值"},
      {{QStringLiteral("autoeq"), factory_, factory_, QStringLiteral("--channel"),
        QStringLiteral("mic"), QStringLiteral("-o"), QStringLiteral("x"),
        QStringLiteral("--max-boost"), QStringLiteral("30")},
       "veltrano-tune autoeq: --max-boost: 30 超出范围（0～10）"},
  };
  for (const auto& c : cases) {
    const ToolRun r = RunTune(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args.join(QLatin1Char(' ')).toStdString();
    // startsWith and not contains: the complaint has to be the first thing on stderr, ahead of any
    // hint about --help.
    EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(c.message))) << r.err.toStdString();
    // Two words typical of an option parser's built-in English messages. Either of them would mean
    // that a complaint had slipped through untranslated.
    EXPECT_FALSE(r.err.contains(QStringLiteral("required")) ||
                 r.err.contains(QStringLiteral("expected")))
        << r.err.toStdString();
  }
}

TEST_F(TuneTool, VersionIsTheProjects) {
  const ToolRun r = RunTune({QStringLiteral("--version")});
  EXPECT_EQ(r.exitCode, 0);
  // The macro is joined to the literal by the compiler, so the expected version is the one of this
  // build and needs no upkeep here. trimmed() drops the final newline.
  EXPECT_EQ(r.out.trimmed(), QByteArray("veltrano-tune " VELTRANO_VERSION));
}

// The man page names every command and option that --help lists.
TEST(TuneManPage, CoversWhatHelpLists) {
  QFile page(QStringLiteral(VELTRANO_TUNE_MAN_PAGE));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  // The source of a man page writes a hyphen as a backslash and a hyphen. With the backslashes
  // removed, its options look as they do in the help and can be searched for directly.
  const QString man = QString::fromUtf8(page.readAll()).remove(QLatin1Char('\\'));
  // An option has to stand at the start of the text or after a space or a comma. From "-o,
  // --output" this takes -o and --output, while front-left gives nothing, because its hyphen
  // follows a letter.
  const QRegularExpression option(QStringLiteral("(?:^|[ ,])(--?[a-z][a-z-]*)"));
  for (const char* sub : kCommands) {
    EXPECT_TRUE(man.contains(QStringLiteral(".B veltrano-tune ") + QString::fromLatin1(sub)))
        << sub;
    const ToolRun help = RunTune({QString::fromLatin1(sub), QStringLiteral("--help")});
    auto it = option.globalMatch(QString::fromUtf8(help.out));
    while (it.hasNext()) {
      const QString name = it.next().captured(1);
      // These two belong to the help itself, and the page is not required to name them.
      if (name == QStringLiteral("-h") || name == QStringLiteral("--help")) continue;
      EXPECT_TRUE(man.contains(name)) << sub << " " << name.toStdString();
    }
  }
}

// Adds a parameter to the TuneTool fixture: a word that says how the tool is to find the port. The
// test compares it with "COM3" and "DeviceFile"; any other word means no --port at all.
class TuneSend : public TuneTool, public ::testing::WithParamInterface<const char*> {};

// With --port COM3 or the device file it names, and by the scan from COM1 when the device
// sits on COM3.
TEST_P(TuneSend, DeliversTheWholeBlockToTheDevice) {
  const QString ports = Path(QStringLiteral("ports"));
  std::filesystem::create_directories(ports.toStdString());
  devicesim::SimulatorOptions options;
  options.portDir = ports.toStdString();
  // The device is placed at COM3 and not at the first number, so the scan has to get past COM1 and
  // COM2 to find it.
  options.com = 3;
  devicesim::Simulator sim(options);
  ASSERT_TRUE(sim.Start());

  devlink::FullStateBlock block = devicesim::DeviceState::FactoryBlock();
  const params::NamedParameter* gain = params::FindParameterName("front-left.band3.gain");
  // Sets the gain on the device to a known 0, so that the -6.5 read back at the end can only have
  // come from the file.
  sim.SetParameter(gain->number, gain->sub, 0);
  // A file that differs from the device, so the device's state shows it arrived.
  const QString file = Path(QStringLiteral("send.dat"));
  {
    // The new value is put in through DeviceState and not by patching bytes, so Block() gives a
    // complete block again. The same block is then both the file's content and the bytes expected
    // at the device.
    devicesim::DeviceState changed;
    changed.LoadBlock(block.data(), block.size());
    changed.SetParameter(gain->number, gain->sub, -6.5);
    block = changed.Block();
    ASSERT_TRUE(devlink::WriteTuningFile(file.toStdString(), block).Ok());
  }
  QStringList args{QStringLiteral("send"), file};
  if (std::string_view(GetParam()) == "COM3")
    args << QStringLiteral("--port") << QStringLiteral("COM3");
  // Resolves the COM3 entry in the port folder to the device file behind it. This works only once
  // the simulator has started, because canonicalFilePath() is empty for a path that does not
  // exist.
  if (std::string_view(GetParam()) == "DeviceFile") {
    args << QStringLiteral("--port")
         << QFileInfo(ports + QStringLiteral("/COM3")).canonicalFilePath();
  }
  const ToolRun r = RunTune(args, ports);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

  // The tool can be finished before the simulator has dealt with what it sent, so the test waits
  // up to ten seconds. The condition passes over frames of other kinds.
  const auto received = sim.WaitForFrame(
      [](const devicesim::ReceivedFrame& f) { return f.kind == devicesim::FrameKind::kFullState; },
      std::chrono::seconds(10));
  ASSERT_TRUE(received);
  EXPECT_FALSE(received->bad);
  // The whole block is compared, not just the changed gain, so a lost or altered byte anywhere in
  // it fails.
  EXPECT_EQ(received->bytes, std::vector<uint8_t>(block.begin(), block.end()));
  EXPECT_EQ(sim.GetParameter(gain->number, gain->sub), -6.5);
  sim.Stop();
}

// The words also become the test names, where only letters, digits and underscores are allowed, so
// a path could not stand here. A word changed in this list but not in the test body would quietly
// run as the scan.
INSTANTIATE_TEST_SUITE_P(Port, TuneSend, ::testing::Values("COM3", "DeviceFile", "Scanned"),
                         [](const auto& row) { return std::string(row.param); });

// Several devices at once: each port's result in a line (and in JSON), status 1 when any failed.
TEST_F(TuneTool, SendGoesToEveryPortGivenAndReportsEach) {
  const QString ports = Path(QStringLiteral("ports"));
  std::filesystem::create_directories(ports.toStdString());
  std::vector<std::unique_ptr<devicesim::Simulator>> devices;
  // The order fixes the indices used below: devices[0] sits on COM1 and devices[1] on COM3.
  for (int com : {1, 3}) {
    devicesim::SimulatorOptions options;
    options.portDir = ports.toStdString();
    options.com = com;
    devices.push_back(std::make_unique<devicesim::Simulator>(options));
    ASSERT_TRUE(devices.back()->Start());
  }
  // True once a full tuning block has arrived at the device, false if none comes within ten
  // seconds.
  const auto got = [](const devicesim::Simulator& sim) {
    return sim
        .WaitForFrame(
            [](const devicesim::ReceivedFrame& f) {
              return f.kind == devicesim::FrameKind::kFullState;
            },
            std::chrono::seconds(10))
        .has_value();
  };
  const QString port = QStringLiteral("--port");
  // Just the number is COMn.
  const ToolRun both = RunTune(
      {QStringLiteral("send"), factory_, port, QStringLiteral("COM3"), port, QStringLiteral("1")},
      ports);
  EXPECT_EQ(both.exitCode, 0) << both.err.toStdString();
  // The lines follow the order of the --port options, COM3 before COM1, and not the port numbers.
  // 526 is the size of the full block in bytes.
  EXPECT_EQ(both.out, "COM3: 已发送 526 字节\nCOM1: 已发送 526 字节\n");
  EXPECT_TRUE(got(*devices[0]));
  EXPECT_TRUE(got(*devices[1]));

  // One of them is missing: the other still gets the file.
  devices[1].reset();
  const ToolRun one = RunTune({QStringLiteral("send"), factory_, port, QStringLiteral("COM1"), port,
                               QStringLiteral("COM3")},
                              ports);
  // One failed port is enough for exit code 1, although the other was served. The success still
  // goes to standard output and the failure to stderr, so the two can be read apart.
  EXPECT_EQ(one.exitCode, 1);
  EXPECT_EQ(one.out, "COM1: 已发送 526 字节\n");
  EXPECT_EQ(one.err, QStringLiteral("veltrano-tune: 串口3不存在\n"));

  const ToolRun json = RunTune({QStringLiteral("send"), factory_, port, QStringLiteral("COM3"),
                                port, QStringLiteral("COM1"), QStringLiteral("--json")},
                               ports);
  EXPECT_EQ(json.exitCode, 1);
  // With --json the failure is part of the array, so nothing may be repeated on stderr.
  EXPECT_TRUE(json.err.isEmpty()) << json.err.toStdString();
  const QJsonArray rows = QJsonDocument::fromJson(json.out).array();
  ASSERT_EQ(rows.size(), 2);
  // Whole objects are compared, so an extra key fails too: a failed port has an error and no byte
  // count, a served one a byte count and no error. The rows are again in the order given, with the
  // failed COM3 first.
  EXPECT_EQ(rows[0].toObject(),
            (QJsonObject{{QStringLiteral("port"), QStringLiteral("COM3")},
                         {QStringLiteral("sent"), false},
                         {QStringLiteral("error"), QStringLiteral("串口3不存在")}}));
  EXPECT_EQ(rows[1].toObject(), (QJsonObject{{QStringLiteral("port"), QStringLiteral("COM1")},
                                             {QStringLiteral("sent"), true},
                                             {QStringLiteral("bytes"), 526}}));
}

// The file across the network, through ser2net in front of the simulator, in both kinds of
// address.
TEST_F(TuneTool, SendReachesADeviceBehindSer2net) {
  // Each round builds its own simulator and server, so a block received in the first cannot
  // satisfy the second.
  for (const bool rfc2217 : {false, true}) {
    devlink::testing::PortDir ports;
    devicesim::SimulatorOptions options;
    options.portDir = ports.path();
    devicesim::Simulator sim(options);
    ASSERT_TRUE(sim.Start());
    // The server is given the simulator's device name, so the simulator has to be started first.
    testsupport::Ser2net server(sim.SlaveName(), rfc2217, ports.path());
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    const QString address = QString::fromStdString(server.Address());
    const ToolRun r =
        RunTune({QStringLiteral("send"), factory_, QStringLiteral("--port"), address});
    // On failure the server's log is printed with the tool's message, since the cause may lie on
    // either side.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString() << server.Log();
    // For a network port the line starts with the address just as it was typed.
    EXPECT_EQ(QString::fromUtf8(r.out), address + QStringLiteral(": 已发送 526 字节\n"));
    const auto block = sim.WaitForFrame(
        [](const devicesim::ReceivedFrame& f) {
          return f.kind == devicesim::FrameKind::kFullState;
        },
        std::chrono::seconds(10));
    // The exit code only says that the tool was content. This shows that the block came out at the
    // far end of the server as well, and the next lines that it arrived unchanged.
    ASSERT_TRUE(block) << address.toStdString();
    const devlink::FullStateBlock expected = devicesim::DeviceState::FactoryBlock();
    EXPECT_EQ(block->bytes, std::vector<uint8_t>(expected.begin(), expected.end()));
  }
}

// A server that misbehaves while the port opens is named with what it did, in the window's
// sentence: a line it did not confirm, a flood of data, negotiation without end.
TEST_F(TuneTool, SendNamesWhatAServerDidWrong) {
  using testsupport::HostileServer;
  // The kind of misbehaviour and the result it must lead to. Only the first result carries more
  // than an error, namely the setting that was not confirmed, the baud rate.
  struct Case {
    HostileServer::Kind kind;
    devlink::PortResult why;
  } cases[] = {
      {HostileServer::Kind::kWrongBaudRate,
       devlink::PortResult::NotConfirmed(devlink::kSettingBaudRate)},
      {HostileServer::Kind::kDataFlood, devlink::PortError::kFlooded},
      {HostileServer::Kind::kIacFlood, devlink::PortError::kNegotiationLoop},
  };
  // Keeps the servers running until the tool is done. Through the pointers they stay in place when
  // the vector grows, so the reference taken in the loop remains valid.
  std::vector<std::unique_ptr<HostileServer>> servers;
  QStringList args{QStringLiteral("send"), factory_};
  QString told;
  for (const Case& c : cases) {
    const HostileServer& server = *servers.emplace_back(
        std::make_unique<HostileServer>(c.kind, true, HostileServer::When::kAtConnect));
    args << QStringLiteral("--port") << QString::fromStdString(server.Address());
    // The expected line is built with the program's own function for describing a failed opening.
    // The test thus holds the tool to the same sentence as the window, and a new wording needs no
    // change here.
    told += QStringLiteral("veltrano-tune: ") +
            QString::fromStdString(
                params::Render(devlink::DescribeOpenFailure(server.Address(), c.why, false))) +
            QLatin1Char('\n');
  }
  // The ports are tried side by side.
  const ToolRun r = RunTune(args);
  EXPECT_EQ(r.exitCode, 1);
  // The complete stderr is compared, so the three lines must come in the order of the options,
  // whichever server fails first, with nothing in between.
  EXPECT_EQ(r.err, told);
  EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
}

}  // namespace

namespace {

// The tool's messages and help follow the locale and --lang as the window's texts do; its JSON
// is the same in every language.
TEST_F(TuneTool, SpeaksTheLocalesLanguageWithTheSameJson) {
  // A peak filter together with a shelf, clearly a filter file. It is handed to autoeq, which
  // wants a measurement and should point to import. The demo room goes the other way, to import,
  // which should point to autoeq.
  const QString shelf = Write(QStringLiteral("shelf.txt"),
                              "Filter 1: ON PK Fc 63 Hz Gain -5 dB Q 4\n"
                              "Filter 2: ON LS Fc 100 Hz Gain 1 dB Q 1\n");
  const QString onlyNotch = Write(QStringLiteral("only-notch.txt"), "Filter 1: ON NO Fc 100 Hz\n");
  const QString o = QStringLiteral("-o");
  const QString out = Path(QStringLiteral("out.dat"));
  // One command with the piece of its message expected in each language. All of them are refusals,
  // so every run below ends with 1 whatever the language.
  struct Refusal {
    QStringList args;
    const char* chinese;
    const char* english;
  } const refusals[] = {
      {{QStringLiteral("show"), Path(QStringLiteral("missing.dat"))},
       "无法打开文件",
       "Cannot open the file"},
      {{QStringLiteral("set"), factory_, QStringLiteral("left.band3.gain=1"), o, out},
       "未知的参数名 left.band3.gain，是不是 front-left.band3.gain",
       "Unknown parameter name left.band3.gain; did you mean front-left.band3.gain"},
      {{QStringLiteral("set"), factory_, QStringLiteral("front-left.band3.gain=12"), o, out},
       "front-left.band3.gain 的值 12 超出范围（-10.0～10.0 dB）",
       "front-left.band3.gain: value 12 out of range (-10.0 to 10.0 dB)"},
      {{QStringLiteral("import"), onlyNotch, factory_, QStringLiteral("--channel"),
        QStringLiteral("front-left"), o, out},
       "文件中没有可导入的滤波器，无法导入（只有 NO）",
       "The file has no filter that can be imported (only NO)"},
      {{QStringLiteral("autoeq"), shelf, factory_, QStringLiteral("--channel"),
        QStringLiteral("front-left"), o, out},
       "这是滤波器设置文件，不是测量文件（滤波器请用 veltrano-tune import 导入）",
       "This is a filter settings file, not a measurement file (import filters with "
       "veltrano-tune import)"},
      {{QStringLiteral("import"), QStringLiteral(VELTRANO_DEMO_ROOM), factory_,
        QStringLiteral("--channel"), QStringLiteral("front-left"), o, out},
       "这不是滤波器设置文件（没有 Filter 行）（测量数据请用 veltrano-tune autoeq 拟合）",
       "(fit a measurement with veltrano-tune autoeq)"},
      {{QStringLiteral("send"), factory_},
       "COM1～COM9 上都没有找到设备",
       "No device found on COM1 to COM9"},
  };
  // The rules for choosing the language, by example: an English locale gives English, any other
  // locale here gives Chinese, even a German one, and --lang wins over the locale in both
  // directions. It is tried both as two arguments and with "=".
  struct Speaker {
    const char* lang;
    QStringList options;
    bool english;
  } const speakers[] = {
      {"en_US.UTF-8", {}, true},
      {"zh_CN.UTF-8", {QStringLiteral("--lang"), QStringLiteral("en")}, true},
      {"zh_CN.UTF-8", {}, false},
      {"de_DE.UTF-8", {}, false},
      {"en_GB.UTF-8", {QStringLiteral("--lang=zh")}, false},
  };
  // A folder that is never created, so that send finds no port on any machine and gives the
  // expected message.
  const QString noPorts = Path(QStringLiteral("no-ports"));
  for (const Speaker& s : speakers) {
    const QString lang = QString::fromLatin1(s.lang);
    for (const Refusal& r : refusals) {
      // The language options go in front of the command, so this also checks that --lang is
      // understood there for each command used.
      const ToolRun run = RunTune(s.options + r.args, noPorts, lang);
      const std::string what =
          (lang + QLatin1Char(' ') + (s.options + r.args).join(u' ')).toStdString();
      EXPECT_EQ(run.exitCode, 1) << what;
      EXPECT_TRUE(run.err.contains(QString::fromUtf8(s.english ? r.english : r.chinese)))
          << what << ": " << run.err.toStdString();
    }
    const ToolRun help = RunTune(
        s.options + QStringList{QStringLiteral("show"), QStringLiteral("--help")}, {}, lang);
    EXPECT_TRUE(help.out.contains(s.english ? "List every parameter with its value"
                                            : "列出每个参数及其数值"))
        << s.lang << ": " << help.out.toStdString();
    // The columns for people are in the language, the name and value before them are not.
    const ToolRun text =
        RunTune(s.options + QStringList{QStringLiteral("show"), factory_}, {}, lang);
    EXPECT_TRUE(text.out.contains(s.english ? "\tSinging\tFront\tLeft\t3\tLeft band 3 Q\n"
                                            : "\t唱歌模式\t左 右\t左声道\t3\t左声道 频段3 Q值\n"))
        << s.lang;
  }

  const QString room = QStringLiteral(VELTRANO_DEMO_ROOM);
  // show covers plain values from a file, autoeq the result of a calculation. JSON is meant for
  // programs, which must not have to care about the user's locale.
  const QStringList jsonRuns[] = {
      {QStringLiteral("show"), factory_, QStringLiteral("--json")},
      {QStringLiteral("autoeq"), room, factory_, QStringLiteral("--channel"),
       QStringLiteral("movie.centre"), o, out, QStringLiteral("--json")},
  };
  for (const QStringList& args : jsonRuns) {
    const ToolRun chinese = RunTune(args, {}, QStringLiteral("zh_CN.UTF-8"));
    const ToolRun english = RunTune(args, {}, QStringLiteral("en_US.UTF-8"));
    ASSERT_EQ(chinese.exitCode, 0) << chinese.err.toStdString();
    // Without this check, two empty outputs would count as equal in the comparison that follows.
    EXPECT_FALSE(chinese.out.isEmpty());
    EXPECT_EQ(english.out, chinese.out) << args.front().toStdString();
  }
}

}  // namespace
