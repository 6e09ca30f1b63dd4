#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "ui/dialogs.h"

namespace testsupport {

// Answers every box and file dialog as the test says, and remembers what was asked.
class TestDialogs : public ui::Dialogs {
 public:
  bool answerYes = false;
  QString openPath;
  QString savePath;
  // The index of the answer AskChoice gives.
  int choice = 0;
  // The item AskItem picks: -1 takes the one it offers first, -2 cancels.
  int item = -1;
  int offeredItem = -1;
  QStringList asked;  // "title|text" of every box, in order
  // What the last file dialog was asked for.
  ui::FileRequest fileRequest;
  // The filter import dialog: what the user picks, whether "导入" is pressed, and what the
  // dialog showed for it. A refused file cannot be imported. importShownChart, when set, sees
  // the request's chart as the preview left it.
  ui::FilterImportChoice importChoice{{}, 0};
  bool importConfirmed = false;
  QStringList importChannels;
  int importFirstChannel = -1;
  QStringList importShown;
  QStringList importWarnings;
  QString importRefusal;
  std::function<void(QWidget* chart)> importShownChart;
  // The filter export dialog: what the user picks and what it offered.
  std::optional<ui::FilterExportChoice> exportChoice;
  QStringList exportChannels;
  int exportFirstChannel = -1;
  QStringList exportFormats;
  // The measurement dialog: what it offered and what the user picks (none: cancelled).
  ui::MeasureRequest measureOffered;
  std::optional<ui::MeasureChoice> measureChoice;
  // Called while the measurement dialog is open, to read its meter.
  std::function<void(const ui::MeasureRequest&)> watchMeter;
  // Work behind a progress bar runs on a thread of its own, as in the program; cancelWork
  // presses "取消" before it starts. progress holds what it reported.
  bool cancelWork = false;
  std::vector<double> progress;
  // The auto-EQ preview as shown; answerYes presses "应用". autoEqChart sees its chart.
  ui::AutoEqPreview autoEqShown;
  std::function<void(QWidget* chart)> autoEqChart;
  // The text line: what the user types (none: cancelled), and what it was shown with.
  std::optional<QString> textAnswer;
  QString textShown;

  bool RunWithProgress(QWidget*, const QString& title, const QString& label,
                       const ui::BackgroundWork& work) override {
    asked << title + QLatin1Char('|') + label;
    std::atomic<bool> cancel{cancelWork};
    std::vector<double> reported;
    std::thread worker([&] { work(cancel, [&](double done) { reported.push_back(done); }); });
    worker.join();
    progress = reported;
    return !cancel;
  }
  bool AskAutoEq(QWidget*, const QString& title, const ui::AutoEqPreview& preview) override {
    asked << title + QLatin1Char('|') + preview.summary;
    autoEqShown = preview;
    if (autoEqChart) autoEqChart(preview.chart);
    return answerYes;
  }
  bool AskYesNo(QWidget*, const QString& title, const QString& text) override {
    asked << title + QLatin1Char('|') + text;
    return answerYes;
  }
  int AskChoice(QWidget*, const QString& title, const QString& text,
                const QStringList& answers) override {
    asked << title + QLatin1Char('|') + text + QLatin1Char('|') + answers.join(QLatin1Char('/'));
    return choice;
  }
  int AskItem(QWidget*, const QString& title, const QString& label, const QStringList&,
              int current) override {
    asked << title + QLatin1Char('|') + label;
    offeredItem = current;
    return item == -1 ? current : item == -2 ? -1 : item;
  }
  void ShowInformation(QWidget*, const QString& title, const QString& text) override {
    asked << title + QLatin1Char('|') + text;
  }
  void ShowWarning(QWidget*, const QString& title, const QString& text) override {
    asked << title + QLatin1Char('|') + text;
  }
  QString GetOpenFileName(QWidget*, const ui::FileRequest& request) override {
    asked << request.title + QLatin1Char('|') + request.filter;
    fileRequest = request;
    return openPath;
  }
  QString GetSaveFileName(QWidget*, const ui::FileRequest& request) override {
    asked << request.title + QLatin1Char('|') + request.filter;
    fileRequest = request;
    return savePath;
  }
  std::optional<ui::MeasureChoice> AskMeasure(QWidget*,
                                              const ui::MeasureRequest& request) override {
    measureOffered = request;
    if (watchMeter) watchMeter(request);
    return measureChoice;
  }
  std::optional<ui::FilterImportChoice> AskFilterImport(
      QWidget*, const ui::FilterImportRequest& request) override {
    importChannels = request.channels;
    importFirstChannel = request.channel;
    const ui::FilterImportPreview shown = request.preview(importChoice.path, importChoice.channel);
    importShown = shown.lines;
    importWarnings = shown.warnings;
    importRefusal = shown.refusal;
    if (importShownChart) importShownChart(request.chart);
    if (!importConfirmed || !importRefusal.isEmpty()) return std::nullopt;
    return importChoice;
  }
  std::optional<ui::FilterExportChoice> AskFilterExport(
      QWidget*, const ui::FilterExportRequest& request) override {
    exportChannels = request.channels;
    exportFirstChannel = request.channel;
    exportFormats = request.formats;
    return exportChoice;
  }
  std::optional<QString> AskText(QWidget*, const QString& title, const QString& label,
                                 const QString& text) override {
    asked << title + QLatin1Char('|') + label;
    textShown = text;
    return textAnswer;
  }
};

}  // namespace testsupport
