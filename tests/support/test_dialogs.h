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
};

}  // namespace testsupport
