#include "params/names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

namespace {

using params::FindParameterName;
using params::ParameterNames;

// What the program shows: every owned address except the two singing equaliser groups that no
// page draws (groups 6 and 8).
bool IsShown(const params::ParamInfo& info, int sub) {
  if (info.owner == params::Owner::kNone) return false;
  for (int group : {6, 8}) {
    const params::EqGroup g = params::SingEqGroup(group);
    if (info.number == g.frequency || info.number == g.gain || info.number == g.q) return false;
  }
  return sub >= 0;
}

TEST(ParameterNames, NamesAreUniqueLowerCaseAndWellFormed) {
  std::set<std::string> seen;
  for (const params::NamedParameter& p : ParameterNames()) {
    EXPECT_TRUE(seen.insert(p.name).second) << p.name;
    for (char c : p.name) {
      const bool ok = std::islower(static_cast<unsigned char>(c)) ||
                      std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-';
      EXPECT_TRUE(ok) << p.name;
    }
    EXPECT_NE(p.name.front(), '.') << p.name;
    EXPECT_EQ(p.name.find(".."), std::string::npos) << p.name;
    EXPECT_FALSE(p.label.empty()) << p.name;
    EXPECT_LE(p.minimum, p.maximum) << p.name;
  }
}

TEST(ParameterNames, EveryShownAddressHasExactlyOneName) {
  for (const params::ParamInfo& info : params::ParameterDirectory()) {
    for (int sub = 0; sub < info.subCount; ++sub) {
      const params::NamedParameter* p = FindParameterName(info.number, sub);
      if (IsShown(info, sub)) {
        ASSERT_NE(p, nullptr) << info.number << "." << sub;
        EXPECT_EQ(p->number, info.number);
        EXPECT_EQ(p->sub, sub);
      } else {
        EXPECT_EQ(p, nullptr) << info.number << "." << sub << " " << (p ? p->name : "");
      }
    }
  }
  for (const params::NamedParameter& p : ParameterNames())
    EXPECT_TRUE(params::IsValidAddress(p.number, p.sub)) << p.name;
}

TEST(ParameterNames, RoundTripByNameAndByAddress) {
  for (const params::NamedParameter& p : ParameterNames()) {
    EXPECT_EQ(FindParameterName(p.name), &p);
    EXPECT_EQ(FindParameterName(p.number, p.sub), &p);
  }
  EXPECT_EQ(FindParameterName("front-left.band9.gain"), nullptr);
  EXPECT_EQ(FindParameterName("Front-Left.band3.gain"), nullptr);
  EXPECT_EQ(FindParameterName(38, 0), nullptr);
}

// Bands count from 1 as on the page; the sub-index is one less.
TEST(ParameterNames, KnownNamesSitWhereTheUserSeesThem) {
  struct Case {
    const char* name;
    int number;
    int sub;
    params::Unit unit;
    const char* label;
  };
  const Case cases[] = {
      {"front-left.band3.gain", 118, 2, params::Unit::kDb, "左声道 频段3 增益"},
      {"front-left.band3.frequency", 109, 2, params::Unit::kHz, "左声道 频段3 频率"},
      {"front-left.band3.q", 127, 2, params::Unit::kQ, "左声道 频段3 Q值"},
      {"front-right.band8.gain", 119, 7, params::Unit::kDb, "右声道 频段8 增益"},
      {"front-left.highpass", 138, 0, params::Unit::kHz, "左声道 高通"},
      {"subwoofer.lowpass", 139, 5, params::Unit::kHz, "超重低音 低通"},
      {"centre.lowpass", 139, 2, params::Unit::kKHz, "中置声道 低通"},
      {"mic.band1.gain", 125, 0, params::Unit::kDb, "话筒 频段1 增益"},
      {"mic.lowpass", 170, 0, params::Unit::kKHz, "话筒输出低通"},
      {"movie.front-left.band2.gain", 97, 1, params::Unit::kDb, "电影 左声道 频段2 增益"},
      {"movie.subwoofer.band6.q", 108, 5, params::Unit::kQ, "电影 超重低音 频段6 Q值"},
      {"movie.surround-right.highpass", 136, 4, params::Unit::kHz, "电影 右环绕 高通"},
      {"centre.delay", 15, 0, params::Unit::kMs, "中置延时"},
      {"music.volume", 1, 0, params::Unit::kNone, "音乐音量"},
      {"effect.echo.delay", 152, 0, params::Unit::kMs, "Echo回响延时"},
  };
  for (const Case& c : cases) {
    const params::NamedParameter* p = FindParameterName(c.name);
    ASSERT_NE(p, nullptr) << c.name;
    EXPECT_EQ(p->number, c.number) << c.name;
    EXPECT_EQ(p->sub, c.sub) << c.name;
    EXPECT_EQ(p->unit, c.unit) << c.name;
    EXPECT_EQ(p->label, c.label) << c.name;
  }
  EXPECT_EQ(FindParameterName("movie.front-left.band7.gain"), nullptr);  // six bands in movie mode
}

TEST(ParameterNames, EveryEqualiserChannelHasItsBands) {
  EXPECT_EQ(params::EqChannels().size(), 13u);
  for (const params::EqChannel& c : params::EqChannels()) {
    EXPECT_EQ(params::FindEqChannel(c.name), &c);
    for (int band = 1; band <= c.group.bands; ++band) {
      for (const char* what : {".frequency", ".gain", ".q"}) {
        const std::string name = std::string(c.name) + ".band" + std::to_string(band) + what;
        const params::NamedParameter* p = FindParameterName(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->band, band);
        EXPECT_EQ(p->channel, c.channel);
      }
    }
  }
}

}  // namespace
