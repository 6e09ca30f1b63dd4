#include "params/text.h"

#include <gtest/gtest.h>

#include <map>

#include "params/names.h"

namespace {

using params::Literal;
using params::Render;
using params::Tr;

// A translator that knows a few texts and marks every other source it is asked for, so that
// a text that should not be looked up shows.
params::Translator Dictionary(std::map<std::string, std::string> entries) {
  return [entries = std::move(entries)](std::string_view source) {
    const auto it = entries.find(std::string(source));
    if (it != entries.end()) return it->second;
    std::string unknown(1, '?');
    unknown += source;
    return unknown;
  };
}

TEST(Text, FillsMarkersOnceFromTheLeftAndTranslatesOnlyMarkedParts) {
  const params::Translator english = Dictionary({{"第%1行: %2", "Line %1: %2"},
                                                 {"缺少%1", "%1 missing"},
                                                 {"%2与%1", "%1 and %2"},
                                                 {"频率", "frequency"},
                                                 {"增益", "gain"}});
  struct Case {
    const char* name;
    params::Text text;
    const char* chinese;
    const char* english;
  } const cases[] = {
      {"nested marked texts", Tr("第%1行: %2", {Literal("3"), Tr("缺少%1", {Tr("频率")})}),
       "第3行: 缺少频率", "Line 3: frequency missing"},
      {"a translation may put the markers in another order", Tr("%2与%1", {Tr("频率"), Tr("增益")}),
       "增益与频率", "frequency and gain"},
      // A file's words and numbers read the same in every language.
      {"literals are never looked up", Tr("第%1行: %2", {Literal("7"), Literal("频率")}),
       "第7行: 频率", "Line 7: 频率"},
      {"a marker an argument brings in stays as it is",
       Tr("第%1行: %2", {Literal("%2"), Literal("x")}), "第%2行: x", "Line %2: x"},
      {"markers without an argument and other percent signs stay", Tr("缺少%1", {}), "缺少%1",
       "%1 missing"},
      {"a literal shows its markers too", Literal("50% %1"), "50% %1", "50% %1"},
      {"a format puts parts together in every language alike",
       params::Format("%1: %2", {Literal("a.txt"), Tr("频率")}), "a.txt: 频率", "a.txt: frequency"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Render(c.text), c.chinese) << c.name;
    EXPECT_EQ(Render(c.text, english), c.english) << c.name;
  }
  EXPECT_TRUE(params::Text{}.Empty());
  EXPECT_FALSE(Tr("频率").Empty());
}

// The labels of the name table are made of translatable parts, so a status text names a
// value in the user's language as it does in Chinese.
TEST(Text, ParameterLabelsAreTheChineseRenderingOfTheirParts) {
  for (const params::NamedParameter& p : params::ParameterNames())
    EXPECT_EQ(Render(p.labelText), p.label) << p.name;
  const params::Translator english = Dictionary({{"电影 %1", "Movie %1"},
                                                 {"%1 频段%2 %3", "%1 band %2 %3"},
                                                 {"%1 %2", "%1 %2"},
                                                 {"左声道", "Left"},
                                                 {"右环绕", "Surround right"},
                                                 {"增益", "gain"},
                                                 {"高通", "high-pass"},
                                                 {"中置延时", "Centre delay"}});
  struct Case {
    const char* name;
    const char* english;
  } const cases[] = {
      {"front-left.band3.gain", "Left band 3 gain"},
      {"movie.front-left.band2.gain", "Movie Left band 2 gain"},
      {"movie.surround-right.highpass", "Movie Surround right high-pass"},
      {"centre.delay", "Centre delay"},
  };
  for (const Case& c : cases) {
    const params::NamedParameter* p = params::FindParameterName(c.name);
    ASSERT_NE(p, nullptr) << c.name;
    EXPECT_EQ(Render(p->labelText, english), c.english) << c.name;
  }
}

}  // namespace
