#pragma once
// Which language the window and veltrano-tune speak, and the translations that make them speak
// it. Simplified Chinese is the source language of every text and the default; English comes
// from veltrano_en.qm, which lrelease builds from veltrano_en.ts in this folder.
//
// The rule: --lang zh|en decides; without it the user's languages in their order of preference
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, as Qt reads them): the first that is Chinese or has a
// translation wins, and Chinese when none does (the C locale, German, ...).
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <optional>
#include <string>
#include <string_view>

namespace lang {

enum class Language { kChinese, kEnglish };

// "zh" or "en", the names --lang takes; nullopt for any other.
std::optional<Language> LanguageNamed(std::string_view name);

// The language for uiLanguages, as QLocale::uiLanguages() lists them ("en-US", "zh-Hans-CN").
Language LanguageFor(const QStringList& uiLanguages);

// The value of --lang NAME or --lang=NAME on a command line, the last one if several; nullopt
// without one. Read before the option parser is built, so that its help speaks the language.
std::optional<std::string> LangArgument(int argc, const char* const* argv);

// A valid --lang, else the language of the environment.
Language ChooseLanguage(int argc, const char* const* argv);

// Where the .qm files are: share/veltrano/translations beside the program's bin folder, in the
// build tree as where the program is installed.
QString TranslationsFolder();

// Loads the program's own translation of language from folder into translator; for Chinese,
// the source language, there is nothing to load and it stays empty. False when the file is
// missing.
bool LoadTranslation(QTranslator& translator, Language language,
                     const QString& folder = TranslationsFolder());

// "English texts not found: FILE" when language's own translation could not be loaded from
// folder, else empty. In English whatever the language: the texts to say it in are missing.
// Said once at the start, on standard error and in the window's status bar.
std::string MissingTexts(Language language, bool loaded, const QString& folder);

// The program's translation without a QCoreApplication: for what a program says before its
// application exists (its command line), and in veltrano-tune, which has none.
class Lookup {
 public:
  explicit Lookup(Language language, const QString& folder = TranslationsFolder());
  Lookup(const Lookup&) = delete;
  Lookup& operator=(const Lookup&) = delete;

  // The translation of source in context, or source where there is none.
  std::string operator()(const char* context, std::string_view source) const;
  // What MissingTexts says: empty when the language's texts are there.
  const std::string& Missing() const { return missing_; }

 private:
  QTranslator translator_;
  std::string missing_;
};

// For as long as it lives: the program's texts and Qt's own (file dialogs, standard buttons) in
// language, and QLocale's default to match. Needs the QCoreApplication.
class Translations {
 public:
  explicit Translations(Language language, const QString& folder = TranslationsFolder());
  ~Translations();
  Translations(const Translations&) = delete;
  Translations& operator=(const Translations&) = delete;

  // False when a translation file was missing: those texts stay in their source language.
  bool Complete() const { return complete_; }
  // What MissingTexts says about the program's own texts: empty when they are there.
  const std::string& Missing() const { return missing_; }

 private:
  QTranslator own_;
  QTranslator qt_;
  bool complete_ = true;
  std::string missing_;
  QLocale previousDefault_;
};

}  // namespace lang
