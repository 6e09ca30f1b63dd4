// veltrano-tune autoeq run as a child process on the demo's room: only the chosen channel's
// bands change, within their ranges and the boost limit, and refused input writes nothing.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cmath>
#include <map>
#include <string>

#include "params/names.h"
#include "tests/tools/tune_run.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kDemoRoom = QStringLiteral(VELTRANO_DEMO_ROOM);

class AutoEq : public TuneTool {
 protected:
  QString out_ = Path(u"fitted.dat"_s);

  ToolRun Fit(const QString& channel, const QStringList& extra = {}) {
    return RunTune(
        QStringList{u"autoeq"_s, kDemoRoom, factory_, u"--channel"_s, channel, u"-o"_s, out_} +
        extra);
  }
};

bool IsBandOf(const std::string& name, const std::string& channel) {
  return name.rfind(channel + ".band", 0) == 0;
}

TEST_F(AutoEq, FitsOnlyTheChosenChannelWithinItsRanges) {
  struct Case {
    const char* channel;
    QStringList options;
    double maxBoost;
  } cases[] = {
      {"front-left", {}, 3},
      {"movie.centre", {u"--max-boost"_s, u"0"_s}, 0},
      {"subwoofer", {u"--from"_s, u"25"_s, u"--to"_s, u"250"_s}, 3},
      {"mic",
       {u"--target"_s, QStringLiteral(VELTRANO_DRC_TARGET), u"--max-boost"_s, u"1.5"_s},
       1.5},
  };
  const std::map<std::string, double> before = ShowValues(factory_);
  for (const Case& c : cases) {
    QFile::remove(out_);
    const ToolRun r = Fit(QString::fromLatin1(c.channel), c.options + QStringList{u"--json"_s});
    ASSERT_EQ(r.exitCode, 0) << c.channel << ": " << r.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    const QJsonArray bands = json.value(u"bands"_s).toArray();
    const params::EqChannel* channel = params::FindEqChannel(c.channel);
    ASSERT_EQ(bands.size(), channel->group.bands) << c.channel;
    EXPECT_LT(json.value(u"rms_after"_s).toDouble(), json.value(u"rms_before"_s).toDouble())
        << c.channel;

    const std::map<std::string, double> after = ShowValues(out_);
    int changed = 0;
    for (const auto& [name, value] : after) {
      if (!IsBandOf(name, c.channel)) {
        EXPECT_EQ(value, before.at(name)) << c.channel << ": " << name;
        continue;
      }
      changed += value != before.at(name);
      const params::NamedParameter& p = *params::FindParameterName(name);
      EXPECT_GE(value, p.minimum) << name;
      EXPECT_LE(value, p.unit == params::Unit::kDb ? c.maxBoost : p.maximum) << name;
      // What the JSON says is what the file holds.
      const QJsonObject band = bands[p.band - 1].toObject();
      const char* field = p.unit == params::Unit::kHz   ? "frequency"
                          : p.unit == params::Unit::kDb ? "gain"
                                                        : "q";
      EXPECT_NEAR(band.value(QLatin1String(field)).toDouble(), value, 1e-9) << name;
      EXPECT_NEAR(band.value(u"old"_s).toObject().value(QLatin1String(field)).toDouble(),
                  before.at(name), 1e-9)
          << name;
    }
    EXPECT_GT(changed, 0) << c.channel;
  }
}

TEST_F(AutoEq, WithoutJsonListsTheValuesAndTheError) {
  const ToolRun r = Fit(u"movie.front-left"_s);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QList<QByteArray> lines = r.out.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 6 * 3 + 1);
  EXPECT_TRUE(lines.front().startsWith("movie.front-left.band1.frequency\t"));
  EXPECT_TRUE(lines.back().startsWith("均方根误差: ")) << lines.back().toStdString();
}

TEST_F(AutoEq, RefusedInputExitsOneAndWritesNothing) {
  QByteArray points;
  for (int i = 0; i < 12; ++i)
    points += QByteArray::number(17000 + 200 * i) + " 70\n";
  const QString filters = Write(u"filters.txt"_s,
                                "Filter Settings file\n\nFilter  1: ON  PK  Fc 63.0 Hz  Gain "
                                "-5.0 dB  Q  4.00\n");
  const QString few = Write(u"few.txt"_s, "20 70\n40 71\n80 72\n");
  const QString onePoint = Write(u"one.txt"_s, "0 -20\n1000 0\n");
  const QString treble = Write(u"treble.txt"_s, points);
  const QString notTuning = Write(u"bad.dat"_s, "not a tuning file");
  struct Case {
    QStringList args;
    QString message;
  } cases[] = {
      {{filters, factory_, u"--channel"_s, u"front-left"_s}, u"这是滤波器设置文件"_s},
      {{few, factory_, u"--channel"_s, u"front-left"_s}, u"测量文件中的数据点少于10个"_s},
      {{treble, factory_, u"--channel"_s, u"front-left"_s},
       u"60～18000 Hz 之间的测量数据点太少，无法拟合"_s},  // the channel's pass band
      {{kDemoRoom, factory_, u"--channel"_s, u"front-left"_s, u"--target"_s, onePoint},
       u"目标曲线文件中的数据点少于2个"_s},
      {{kDemoRoom, factory_, u"--channel"_s, u"effect"_s},
       u"未知的声道 effect\n可用的声道: front-left、"_s},
      {{kDemoRoom, notTuning, u"--channel"_s, u"front-left"_s}, u"不是有效的调音数据文件"_s},
      {{Path(u"missing.txt"_s), factory_, u"--channel"_s, u"front-left"_s}, u"无法打开文件"_s},
  };
  for (const Case& c : cases) {
    const ToolRun r = RunTune(QStringList{u"autoeq"_s} + c.args + QStringList{u"-o"_s, out_});
    const std::string what = c.args.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(r.exitCode, 1) << what;
    EXPECT_TRUE(r.err.contains(c.message)) << what << ": " << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out_)) << what;
  }
}

TEST_F(AutoEq, MisuseExitsTwo) {
  const QStringList cases[] = {
      {u"autoeq"_s, kDemoRoom, factory_, u"-o"_s, out_},
      {u"autoeq"_s, kDemoRoom, factory_, u"--channel"_s, u"front-left"_s},
      {u"autoeq"_s, kDemoRoom, factory_, u"--channel"_s, u"front-left"_s, u"-o"_s, out_,
       u"--max-boost"_s, u"12"_s},
      {u"autoeq"_s, kDemoRoom, factory_, u"--channel"_s, u"front-left"_s, u"-o"_s, out_,
       u"--from"_s, u"5000"_s, u"--to"_s, u"100"_s},
      {u"autoeq"_s, kDemoRoom, factory_, u"--channel"_s, u"front-left"_s, u"-o"_s, out_, u"--to"_s,
       u"30000"_s},
      {u"autoeq"_s, kDemoRoom, factory_, u"--channel"_s, u"front-left"_s, u"-o"_s, out_,
       u"--measured-with"_s, u"on"_s},
      {u"flatten"_s, factory_, u"-o"_s, out_},
  };
  for (const QStringList& args : cases) {
    const ToolRun r = RunTune(args);
    EXPECT_EQ(r.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(r.err.isEmpty()) << args.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFile::exists(out_));
  }
}

// A fit of a measurement taken with the bands on differs from one taken with them flat: the
// bands of the file are taken out first.
TEST_F(AutoEq, MeasuredWithTheCurrentBandsTakesThemOut) {
  const QString start = Path(u"start.dat"_s);
  ASSERT_EQ(RunTune({u"set"_s, factory_, u"front-left.band2.gain=-6"_s, u"-o"_s, start}).exitCode,
            0);
  auto rmsBefore = [&](const QString& with) {
    const ToolRun r = RunTune({u"autoeq"_s, kDemoRoom, start, u"--channel"_s, u"front-left"_s,
                               u"-o"_s, out_, u"--json"_s, u"--measured-with"_s, with});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object().value(u"rms_before"_s).toDouble();
  };
  EXPECT_GT(std::fabs(rmsBefore(u"current"_s) - rmsBefore(u"flat"_s)), 0.05);
}

// flatten sets the channel's gains to 0 dB and leaves every other value as it was.
TEST_F(AutoEq, FlattenSetsOnlyTheChannelsGainsToZero) {
  const QString start = Path(u"start.dat"_s);
  ASSERT_EQ(RunTune({u"set"_s, factory_, u"subwoofer.band3.gain=4.5"_s,
                     u"front-left.band1.gain=-3"_s, u"-o"_s, start})
                .exitCode,
            0);
  const ToolRun r = RunTune({u"flatten"_s, start, u"--channel"_s, u"subwoofer"_s, u"-o"_s, out_});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out.trimmed().split('\n').size(), 8);
  const std::map<std::string, double> before = ShowValues(start), after = ShowValues(out_);
  for (const auto& [name, value] : after) {
    const bool gain = IsBandOf(name, "subwoofer") && name.ends_with(".gain");
    EXPECT_EQ(value, gain ? 0.0 : before.at(name)) << name;
  }
}

// The demo's room is what the generator makes for its seed, so the file and the model agree.
TEST(DemoRoom, IsTheGeneratorsOutputForSeedThree) {
  QProcess p;
  p.start(QStringLiteral(VELTRANO_MAKE_ROOM_PROGRAM), {u"--seed"_s, u"3"_s});
  ASSERT_TRUE(p.waitForFinished(-1));
  EXPECT_EQ(p.exitCode(), 0);
  QFile demo(kDemoRoom);
  ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
  EXPECT_EQ(p.readAllStandardOutput(), demo.readAll());
}

}  // namespace
