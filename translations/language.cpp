/*
 * Picks the language from --lang or the user's environment, finds the folder with the translation
 * files and loads them. The table kCovered ties each language to its code and file, and the other
 * functions read it. Lookup translates single texts without an application; Translations installs
 * translators and the default locale for its own lifetime and puts the old locale back at the end.
 */
#include "translations/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <filesystem>
#include <system_error>

namespace lang {

namespace {

// The languages with a translation file, by the language part of a locale name.
struct Covered {
  const char* code;
  Language language;
  // Null for the source language, which LoadTranslation and MissingTexts take to mean that nothing
  // needs loading.
  const char* file;  // the program's .qm, without its suffix
  const char* name;  // in English, for when its texts are missing
};
constexpr Covered kCovered[] = {
    {"zh", Language::kChinese, nullptr, "Chinese"},
    {"en", Language::kEnglish, "veltrano_en", "English"},
};

const Covered& CoveredOf(Language language) {
  for (const Covered& c : kCovered) {
    if (c.language == language) return c;
  }
  // A language without an entry is treated as Chinese, so that entry must stay first.
  return kCovered[0];
}

QLocale LocaleOf(Language language) {
  if (language == Language::kChinese) {
    return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
  }
  // The user's own English (en_GB, en_AU, ...) where the machine has one.
  const QLocale system = QLocale::system();
  return system.language() == QLocale::English ? system
                                               : QLocale(QLocale::English, QLocale::UnitedStates);
}

}  // namespace

std::optional<Language> LanguageNamed(std::string_view name) {
  for (const Covered& c : kCovered) {
    // The match is exact: "EN" or "en-US" gives nullopt.
    if (name == c.code) return c.language;
  }
  return std::nullopt;
}

Language LanguageFor(const QStringList& uiLanguages) {
  for (const QString& name : uiLanguages) {
    // Both "en-US" and "en_US" come down to "en".
    const QString code = name.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
    for (const Covered& c : kCovered) {
      if (code == QLatin1String(c.code)) return c.language;
    }
  }
  return Language::kChinese;
}

std::optional<std::string> LangArgument(int argc, const char* const* argv) {
  constexpr std::string_view kOption = "--lang";
  std::optional<std::string> value;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // What follows "--" is an argument, even if it looks like an option.
    if (arg == "--") break;
    if (arg == kOption && i + 1 < argc) {
      // Steps over the value, so it is not read as an option itself. A "--lang" at the very end
      // has no value and is passed over.
      value = argv[++i];
    } else if (arg.size() > kOption.size() && arg.substr(0, kOption.size()) == kOption &&
               arg[kOption.size()] == '=') {
      value = std::string(arg.substr(kOption.size() + 1));
    }
  }
  return value;
}

Language ChooseLanguage(int argc, const char* const* argv) {
  if (const std::optional<std::string> name = LangArgument(argc, argv)) {
    // A name that is not known falls through to the environment here; the check in
    // cli::AddLangOption is what refuses it.
    if (const std::optional<Language> language = LanguageNamed(*name)) return *language;
  }
  return LanguageFor(QLocale::system().uiLanguages());
}

QString TranslationsFolder() {
  // The program's own file, not argv[0]: it is found the same way through any link or PATH.
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  // Two levels up from the program: /usr/bin/veltrano leads to /usr/share/veltrano/translations.
  const std::filesystem::path folder =
      program.parent_path().parent_path() / "share" / "veltrano" / "translations";
  return QDir::cleanPath(QString::fromStdString(folder.string()));
}

bool LoadTranslation(QTranslator& translator, Language language, const QString& folder) {
  const Covered& covered = CoveredOf(language);
  if (!covered.file) return true;
  return translator.load(QString::fromLatin1(covered.file), folder);
}

std::string MissingTexts(Language language, bool loaded, const QString& folder) {
  const Covered& covered = CoveredOf(language);
  if (loaded || !covered.file) return {};
  const QString file =
      folder + QLatin1Char('/') + QLatin1String(covered.file) + QStringLiteral(".qm");
  return std::string(covered.name) + " texts not found: " + file.toStdString();
}

// translator_ must stay declared before missing_: members are built in that order, and the
// initialiser of missing_ loads into translator_.
Lookup::Lookup(Language language, const QString& folder)
    : missing_(MissingTexts(language, LoadTranslation(translator_, language, folder), folder)) {}

std::string Lookup::operator()(const char* context, std::string_view source) const {
  // A string_view need not end in a null character, which translate requires, hence the copy.
  const std::string text(source);
  const QString translated = translator_.translate(context, text.c_str());
  return translated.isEmpty() ? text : translated.toStdString();
}

// The old default locale is saved here, before the body replaces it.
Translations::Translations(Language language, const QString& folder) : previousDefault_(QLocale()) {
  const QLocale locale = LocaleOf(language);
  QLocale::setDefault(locale);
  complete_ = LoadTranslation(own_, language, folder);
  missing_ = MissingTexts(language, complete_, folder);
  if (!own_.isEmpty()) QCoreApplication::installTranslator(&own_);
  // Qt's own texts are English; other languages come with Qt's translations.
  if (language != Language::kEnglish) {
    // Qt's file is found by locale, such as qtbase_zh_CN. Its absence makes Complete() false but
    // leaves Missing() as it was, since that speaks only of the program's own texts.
    if (qt_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QCoreApplication::installTranslator(&qt_);
    } else {
      complete_ = false;
    }
  }
}

Translations::~Translations() {
  // A translator that was never installed may be removed too; the call then does nothing.
  QCoreApplication::removeTranslator(&qt_);
  QCoreApplication::removeTranslator(&own_);
  QLocale::setDefault(previousDefault_);
}

}  // namespace lang
