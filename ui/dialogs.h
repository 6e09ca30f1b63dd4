#pragma once
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace ui {

// The filter import dialog's answer: the filter file and the index of the channel.
struct FilterImportChoice {
  QString path;
  int channel;
};
// What importing a file into a channel would do.
struct FilterImportPreview {
  QStringList lines;     // one per band: old values → new values
  QStringList warnings;  // what the file holds that is not imported, how close a fit comes
  QString refusal;       // set: the file cannot be imported, lines is empty
};
using FilterImportPreviewer = std::function<FilterImportPreview(const QString& path, int channel)>;
struct FilterImportRequest {
  QStringList channels;
  int channel = 0;  // chosen at first
  FilterImportPreviewer preview;
  // Shown above the list while the dialog is open and given back without a parent when it
  // closes; the previewer keeps it up to date. May be null.
  QWidget* chart = nullptr;
};

// The filter export dialog: a channel, a format and the file to write.
struct FilterExportChoice {
  QString path;
  int channel;
  int format;
};
struct FilterExportRequest {
  QStringList channels;
  int channel = 0;  // chosen at first
  QStringList formats;
};

// The measurement dialog: where the sweep plays and is recorded, how loud, the microphone's
// calibration file, and the equaliser channel whose chart the result lands on.
struct MeasureRequest {
  QStringList playback, capture;  // one line per node: its description and node.name
  std::vector<int> playbackChannels, captureChannels;  // each node's number of channels
  QStringList channels;                                // the equaliser channels
  int channel = 0;                                     // chosen at first
  double level = -12;                                  // dBFS, at first
  double maxLevel = -3;                                // dBFS, never above
  // The live input level of a capture node's channel (1-based) as the dialog shows it, in
  // dB SPL too with the microphone's sensitivity; asked a few times a second; may be empty.
  std::function<QString(int capture, int channel, std::optional<double> sensitivity)> meter;
};
struct MeasureChoice {
  int playback = 0, outputChannel = 1;
  int capture = 0, inputChannel = 1;
  int loopbackOutput = 0, loopbackInput = 0;  // 1-based; 0: no loopback
  QString calibration;                        // empty: none
  std::optional<double> sensitivity;          // dBFS at 94 dB SPL; with it, dB SPL
  double level = -12;
  int channel = 0;
  QString saveTo;  // the measurement also written there as REW's text export; empty: not
};
// Work run off the window's thread: it reads cancel now and then and reports how far it is
// (0 to 1) through progress, from its own thread.
using BackgroundWork = std::function<void(const std::atomic<bool>& cancel,
                                          const std::function<void(double)>& progress)>;

// The auto-EQ preview: the channel's chart with the measurement and what the new bands make of
// it, the bands old → new and the error before and after.
struct AutoEqPreview {
  QString summary;
  QStringList lines;
  QWidget* chart = nullptr;  // shown while the dialog is open, given back without a parent
};

// What a file dialog shows: its title, the filter in the "name|patterns|name|patterns||" form,
// the folder it opens in, and the suffix a typed name without one gets (save dialogs).
struct FileRequest {
  QString title;
  QString filter;
  QString folder;
  QString defaultSuffix;
};

// Message boxes and file dialogs, behind one interface so that tests can answer them.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Question box with "是" / "否"; true for yes.
  virtual bool AskYesNo(QWidget* parent, const QString& title, const QString& text) = 0;
  // Question box with one button per answer, the first the default; the index of the one
  // pressed. It cannot be closed without an answer.
  virtual int AskChoice(QWidget* parent, const QString& title, const QString& text,
                        const QStringList& answers) = 0;
  // One of items, current first selected; its index, -1 when the user cancelled.
  virtual int AskItem(QWidget* parent, const QString& title, const QString& label,
                      const QStringList& items, int current) = 0;
  // Information box with "确定" and no icon.
  virtual void ShowInformation(QWidget* parent, const QString& title, const QString& text) = 0;
  // Warning box with "确定".
  virtual void ShowWarning(QWidget* parent, const QString& title, const QString& text) = 0;
  // File dialogs: the chosen path, empty when the user cancelled.
  virtual QString GetOpenFileName(QWidget* parent, const FileRequest& request) = 0;
  virtual QString GetSaveFileName(QWidget* parent, const FileRequest& request) = 0;
  // The filter import dialog: a file, one of the channels, and the preview of what it will
  // set; it can only be confirmed while the preview is not refused. Empty when the user
  // cancelled.
  virtual std::optional<FilterImportChoice> AskFilterImport(
      QWidget* /*parent*/, const FilterImportRequest& /*request*/) {
    return std::nullopt;
  }
  // The filter export dialog. Empty when the user cancelled.
  virtual std::optional<FilterExportChoice> AskFilterExport(
      QWidget* /*parent*/, const FilterExportRequest& /*request*/) {
    return std::nullopt;
  }
  // Runs work on a thread of its own behind a progress bar with "取消", which sets cancel and
  // waits for the work to stop. True when the work ran to its end.
  virtual bool RunWithProgress(QWidget* /*parent*/, const QString& /*title*/,
                               const QString& /*label*/, const BackgroundWork& work) {
    const std::atomic<bool> never{false};
    work(never, [](double) {});
    return true;
  }
  // The auto-EQ preview with "应用" and "取消": true for "应用".
  virtual bool AskAutoEq(QWidget* /*parent*/, const QString& /*title*/,
                         const AutoEqPreview& /*preview*/) {
    return false;
  }
  // A line of text, with "确定" and "取消": the text, or none when the user cancelled.
  virtual std::optional<QString> AskText(QWidget* /*parent*/, const QString& /*title*/,
                                         const QString& /*label*/, const QString& /*text*/) {
    return std::nullopt;
  }
  // The measurement dialog. Empty when the user cancelled.
  virtual std::optional<MeasureChoice> AskMeasure(QWidget* /*parent*/,
                                                  const MeasureRequest& /*request*/) {
    return std::nullopt;
  }
};

// The real dialogs (QMessageBox, QFileDialog) with buttons in the user's language.
class QtDialogs : public Dialogs {
  Q_DECLARE_TR_FUNCTIONS(QtDialogs)

 public:
  bool AskYesNo(QWidget* parent, const QString& title, const QString& text) override;
  int AskChoice(QWidget* parent, const QString& title, const QString& text,
                const QStringList& answers) override;
  int AskItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
              int current) override;
  void ShowInformation(QWidget* parent, const QString& title, const QString& text) override;
  void ShowWarning(QWidget* parent, const QString& title, const QString& text) override;
  QString GetOpenFileName(QWidget* parent, const FileRequest& request) override;
  QString GetSaveFileName(QWidget* parent, const FileRequest& request) override;
  std::optional<FilterImportChoice> AskFilterImport(QWidget* parent,
                                                    const FilterImportRequest& request) override;
  std::optional<FilterExportChoice> AskFilterExport(QWidget* parent,
                                                    const FilterExportRequest& request) override;
  std::optional<QString> AskText(QWidget* parent, const QString& title, const QString& label,
                                 const QString& text) override;
  std::optional<MeasureChoice> AskMeasure(QWidget* parent, const MeasureRequest& request) override;
  bool RunWithProgress(QWidget* parent, const QString& title, const QString& label,
                       const BackgroundWork& work) override;
  bool AskAutoEq(QWidget* parent, const QString& title, const AutoEqPreview& preview) override;
};

// For programs that run without a person: every question is answered no (or with its first
// answer), nothing is shown.
class SilentDialogs : public Dialogs {
 public:
  bool AskYesNo(QWidget*, const QString&, const QString&) override { return false; }
  int AskChoice(QWidget*, const QString&, const QString&, const QStringList&) override { return 0; }
  int AskItem(QWidget*, const QString&, const QString&, const QStringList&, int) override {
    return -1;
  }
  void ShowInformation(QWidget*, const QString&, const QString&) override {}
  void ShowWarning(QWidget*, const QString&, const QString&) override {}
  QString GetOpenFileName(QWidget*, const FileRequest&) override { return {}; }
  QString GetSaveFileName(QWidget*, const FileRequest&) override { return {}; }
};

// "调音数据|*.slv;*.dat|所有文件|*.*||" -> "调音数据 (*.slv *.dat);;所有文件 (*.*)".
QString ToQtFilter(const QString& filter);

}  // namespace ui
