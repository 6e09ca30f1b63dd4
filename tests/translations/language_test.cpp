#include "translations/language.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <optional>
#include <string>
#include <vector>

namespace {

using lang::Language;

// The rule over the user's languages, as Qt lists them for LANG, or for LANGUAGE's list.
TEST(Language, ChineseByDefaultEnglishWhereTheUserPrefersIt) {
  struct Case {
    QStringList uiLanguages;
    Language language;
  } const cases[] = {
      {QLocale(QStringLiteral("en_US")).uiLanguages(), Language::kEnglish},
      {QLocale(QStringLiteral("en_GB")).uiLanguages(), Language::kEnglish},
      {QLocale(QStringLiteral("zh_CN")).uiLanguages(), Language::kChinese},
      {QLocale(QStringLiteral("zh_TW")).uiLanguages(), Language::kChinese},
      // Languages without a translation, and none at all.
      {QLocale(QStringLiteral("de_DE")).uiLanguages(), Language::kChinese},
      {{QStringLiteral("C")}, Language::kChinese},
      {{}, Language::kChinese},
      // LANGUAGE=fr:en and LANGUAGE=de:zh:en: the first the program can speak.
      {{QStringLiteral("fr"), QStringLiteral("fr-FR"), QStringLiteral("en")}, Language::kEnglish},
      {{QStringLiteral("de"), QStringLiteral("zh-CN"), QStringLiteral("en")}, Language::kChinese},
      {{QStringLiteral("en_AU")}, Language::kEnglish},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lang::LanguageFor(c.uiLanguages), c.language)
        << c.uiLanguages.join(u',').toStdString();
}

TEST(Language, TheCommandLineNamesItBeforeTheParserRuns) {
  struct Case {
    std::vector<const char*> args;
    std::optional<std::string> lang;
  } const cases[] = {
      {{"--lang", "en"}, "en"},
      {{"--lang=zh"}, "zh"},
      {{"show", "--json", "--lang", "en", "a.slv"}, "en"},
      {{"--lang", "zh", "--lang=en"}, "en"},
      {{"--lang"}, std::nullopt},
      {{"--language", "en"}, std::nullopt},
      {{"--", "--lang", "en"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"veltrano"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(lang::LangArgument(static_cast<int>(argv.size()), argv.data()), c.lang)
        << (c.args.empty() ? "" : c.args.front());
  }
  EXPECT_EQ(lang::LanguageNamed("en"), Language::kEnglish);
  EXPECT_EQ(lang::LanguageNamed("zh"), Language::kChinese);
  for (const char* name : {"EN", "english", "zh_CN", ""})
    EXPECT_EQ(lang::LanguageNamed(name), std::nullopt) << name;

  // --lang wins over the environment; a name it does not know leaves the environment's.
  const char* english[] = {"veltrano", "--lang", "en"};
  const char* chinese[] = {"veltrano", "--lang=zh"};
  const char* unknown[] = {"veltrano", "--lang", "fr"};
  EXPECT_EQ(lang::ChooseLanguage(3, english), Language::kEnglish);
  EXPECT_EQ(lang::ChooseLanguage(2, chinese), Language::kChinese);
  EXPECT_EQ(lang::ChooseLanguage(3, unknown), lang::LanguageFor(QLocale::system().uiLanguages()));
}

// The test program sits in the build's bin folder, as the programs do.
TEST(Language, TheTranslationIsFoundBesideTheBinFolder) {
  const QString folder = lang::TranslationsFolder();
  EXPECT_TRUE(folder.endsWith(QStringLiteral("/share/veltrano/translations")))
      << folder.toStdString();
  EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("veltrano_en.qm"))).isFile())
      << folder.toStdString();

  const lang::Lookup english(Language::kEnglish);
  EXPECT_EQ(english("veltrano", "高通"), "high-pass");
  EXPECT_EQ(english("Connection", "联机成功"), "Connected");
  // A text of another context, or none the file knows, stays as it is.
  EXPECT_EQ(english("Connection", "高通"), "高通");
  EXPECT_EQ(english("veltrano", "没有这个文本"), "没有这个文本");
  const lang::Lookup chinese(Language::kChinese);
  EXPECT_EQ(chinese("veltrano", "高通"), "高通");
}

}  // namespace
