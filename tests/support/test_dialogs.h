#pragma once
#include <QString>
#include <QStringList>

#include "ui/dialogs.h"

namespace testsupport {

// Answers every box and file dialog as the test says, and remembers what was asked.
class TestDialogs : public ui::Dialogs {
 public:
  bool answerYes = false;
  QString openPath;
  QString savePath;
  QStringList asked;  // "title|text" of every box, in order
  // The filter import dialog: what the user picks, whether "导入" is pressed, and what the
  // dialog showed for it. A refused file cannot be imported.
  ui::FilterImportChoice importChoice{{}, 0};
  bool importConfirmed = false;
  QStringList importChannels;
  QStringList importShown;
  QString importRefusal;

  bool AskYesNo(QWidget*, const QString& title, const QString& text) override {
    asked << title + QLatin1Char('|') + text;
    return answerYes;
  }
  void ShowInformation(QWidget*, const QString& title, const QString& text) override {
    asked << title + QLatin1Char('|') + text;
  }
  void ShowWarning(QWidget*, const QString& title, const QString& text) override {
    asked << title + QLatin1Char('|') + text;
  }
  QString GetOpenFileName(QWidget*, const QString& title, const QString& filter) override {
    asked << title + QLatin1Char('|') + filter;
    return openPath;
  }
  QString GetSaveFileName(QWidget*, const QString& title, const QString& filter) override {
    asked << title + QLatin1Char('|') + filter;
    return savePath;
  }
  std::optional<ui::FilterImportChoice> AskFilterImport(
      QWidget*, const QStringList& channels, const ui::FilterImportPreview& preview) override {
    importChannels = channels;
    importRefusal.clear();
    importShown = preview(importChoice.path, importChoice.channel, &importRefusal);
    if (!importConfirmed || !importRefusal.isEmpty()) return std::nullopt;
    return importChoice;
  }
};

}  // namespace testsupport
