/*
 * Shows the program's modal dialogs with Qt and returns what the user chose, with an empty result,
 * -1 or false for a dialog that was cancelled. Each method builds its widgets on the stack or as
 * children of the dialog, runs the dialog and reads the fields before they go away. Message texts
 * pass through Wrappable so that long paths fit the screen, and file dialogs share RunFileDialog
 * and ToQtFilter. Charts come from the caller and are taken out of the dialog before it is
 * destroyed. Long work runs on a thread of its own, which reaches the widgets through queued
 * calls.
 */
#include "ui/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStringList>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include <thread>
#include <utility>

namespace ui {

namespace {

// The text as a box shows it, never wider nor taller than the screen however long it is: a
// label wraps only where a break is allowed, so one is allowed after each path separator and
// within every long run without a space; a run longer than a few lines, such as a path of
// folders with the longest names a file system allows, keeps its start and its end around "…".
QString Wrappable(const QString& text) {
  // Both limits count UTF-16 units, not letters, which is why surrogate pairs need care below.
  constexpr qsizetype kLongestRun = 16;
  constexpr qsizetype kLongestWord = 240;
  const QChar kZeroWidthSpace(0x200B);
  // Cut where no surrogate pair is split.
  const auto cut = [](const QString& word, qsizetype at) {
    // Moves a cut that would fall inside a pair one unit to the right, so the pair stays whole on
    // the left side.
    return at > 0 && at < word.size() && word[at].isLowSurrogate() ? at + 1 : at;
  };
  QString out;
  out.reserve(text.size() + text.size() / kLongestRun);
  const auto addWord = [&](QString word) {
    // A word of 300 units keeps its first 120 and its last 120, with "…" in between: 241 in all.
    if (word.size() > kLongestWord) {
      const qsizetype head = cut(word, kLongestWord / 2);
      const qsizetype tail = cut(word, word.size() - kLongestWord / 2);
      word = word.left(head) + QChar(0x2026) + word.mid(tail);
    }
    qsizetype run = 0;
    for (qsizetype i = 0; i < word.size(); ++i) {
      const QChar c = word[i];
      out += c;
      // Never between the halves of a surrogate pair.
      if (c.isHighSurrogate() || i + 1 == word.size()) continue;
      // A name of 40 letters can break after the 16th and the 32nd. A path separator allows a
      // break at once and starts the count again.
      if (++run >= kLongestRun || c == QLatin1Char('/') || c == QLatin1Char('\\')) {
        out += kZeroWidthSpace;
        run = 0;
      }
    }
  };
  QString word;
  for (const QChar c : text) {
    if (!c.isSpace()) {
      word += c;
      continue;
    }
    // Leaves word empty for the next one. Several spaces in a row call addWord with an empty word,
    // which adds nothing, and the spaces themselves are kept as they are.
    addWord(std::exchange(word, {}));
    out += c;
  }
  // The last word has no space behind it to trigger this in the loop.
  addWord(word);
  return out;
}

// A box's text is always plain: a line of the user's file is shown as it is, never as markup.
void SetMessage(QMessageBox& box, const QString& text) {
  box.setTextFormat(Qt::PlainText);
  box.setText(Wrappable(text));
}

// The part of the screen a dialog of parent's may take: the parent's screen, else the primary.
QSize AvailableSize(QWidget* parent) {
  QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  // Without a screen the size is the largest Qt allows a widget, which amounts to no limit.
  return screen ? screen->availableGeometry().size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void ShowOkBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
  // The text is left empty here, because SetMessage must set the format and the breaks along with
  // it.
  QMessageBox box(icon, title, {}, QMessageBox::NoButton, parent);
  SetMessage(box, text);
  box.addButton(QtDialogs::tr("确定"), QMessageBox::AcceptRole);
  // A box sized to a short text cuts its own caption: the window manager draws the title in
  // a font of its own, bold and often larger, beside the icon and three caption buttons.
  QFont captionFont = box.font();
  captionFont.setBold(true);
  // The fifth on top allows for the larger font, the 160 pixels for the icon and buttons: a title
  // 200 pixels wide asks for 400.
  const int captionWidth = QFontMetrics(captionFont).horizontalAdvance(title) * 6 / 5 + 160;
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    // An empty row below all others, across every column, makes the grid and with it the box at
    // least that wide. The layout takes ownership of the spacer.
    grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  box.exec();
}

// Enter in a field does the field's own work instead of pressing the dialog's default button.
class EnterInField : public QObject {
 public:
  // The field is the parent and deletes the filter, so callers need not keep the pointer.
  EnterInField(QWidget* field, std::function<void()> onEnter)
      : QObject(field), onEnter_(std::move(onEnter)) {
    field->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // False hands other keys on to the field, so typing works as usual.
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    onEnter_();
    // True ends the event here: neither the field nor the dialog sees the Enter.
    return true;
  }

 private:
  std::function<void()> onEnter_;
};

QString RunFileDialog(QWidget* parent, const FileRequest& request, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, request.title, request.folder, ToQtFilter(request.filter));
  dialog.setAcceptMode(mode);
  // Saving may name a file that does not exist yet; opening may not.
  dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                     : QFileDialog::ExistingFile);
  // Appended before the overwrite question, so the question names the file really written.
  dialog.setDefaultSuffix(request.defaultSuffix);
  // The size, type and date columns as wide as what they show ("526 bytes", a whole date);
  // the name takes the rest.
  dialog.setViewMode(QFileDialog::Detail);
  // There may be no such view, for instance where the platform's native dialog is used.
  if (auto* view = dialog.findChild<QTreeView*>()) {
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    // Sets the mode of all columns, so the name column must get its own afterwards.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
  // At least 720 by 420, more where the dialog itself asks for it.
  dialog.resize(std::max(dialog.sizeHint().width(), 720),
                std::max(dialog.sizeHint().height(), 420));
  // An empty string means the dialog was cancelled.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace

bool QtDialogs::AskYesNo(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Question, title, {}, QMessageBox::NoButton, parent);
  SetMessage(box, text);
  QPushButton* yes = box.addButton(tr("是"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(tr("否"), QMessageBox::NoRole);
  // Enter at once answers no; a yes takes a deliberate choice.
  box.setDefaultButton(no);
  box.exec();
  // Anything but the yes button counts as no, also closing the box.
  return box.clickedButton() == yes;
}

int QtDialogs::AskChoice(QWidget* parent, const QString& title, const QString& text,
                         const QStringList& answers) {
  QMessageBox box(QMessageBox::Question, title, {}, QMessageBox::NoButton, parent);
  SetMessage(box, text);
  // No button has a cancelling role, so neither Esc nor the caption box can skip the answer.
  QList<QPushButton*> buttons;
  for (const QString& answer : answers)
    buttons << box.addButton(answer, QMessageBox::ActionRole);
  if (!buttons.isEmpty()) box.setDefaultButton(buttons.front());
  box.exec();
  // Buttons were added in the order of answers, so the position of the clicked one is the index of
  // the answer.
  return static_cast<int>(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
}

int QtDialogs::AskItem(QWidget* parent, const QString& title, const QString& label,
                       const QStringList& items, int current) {
  bool ok = false;
  // The false makes the list not editable, so the result is one of items. Should two items read
  // the same, the index of the first is returned.
  const QString item = QInputDialog::getItem(parent, title, label, items, current, false, &ok);
  return ok ? static_cast<int>(items.indexOf(item)) : -1;
}

void QtDialogs::ShowInformation(QWidget* parent, const QString& title, const QString& text) {
  ShowOkBox(parent, QMessageBox::NoIcon, title, text);
}

void QtDialogs::ShowWarning(QWidget* parent, const QString& title, const QString& text) {
  ShowOkBox(parent, QMessageBox::Warning, title, text);
}

// Shows what a filter file would set before it is imported. Each change of path or channel ends in
// update, which calls the request's preview and decides whether the import button is enabled. The
// lambdas use this function's locals by reference, which works because exec does not return before
// the dialog is closed.
std::optional<FilterImportChoice> QtDialogs::AskFilterImport(QWidget* parent,
                                                             const FilterImportRequest& request) {
  QDialog dialog(parent);
  dialog.setWindowTitle(tr("导入滤波器"));
  auto* layout = new QGridLayout(&dialog);
  auto* path = new QLineEdit(&dialog);
  path->setObjectName(QStringLiteral("path"));
  path->setPlaceholderText(tr("REW、Equalizer APO 或 AutoEq 的滤波器文件"));
  auto* browse = new QPushButton(tr("浏览..."), &dialog);
  auto* channel = new QComboBox(&dialog);
  channel->addItems(request.channels);
  channel->setCurrentIndex(request.channel);
  auto* list = new QListWidget(&dialog);
  auto* warnings = new QPlainTextEdit(&dialog);
  warnings->setObjectName(QStringLiteral("warnings"));
  warnings->setReadOnly(true);
  warnings->setMaximumHeight(120);
  auto* refusal = new QLabel(&dialog);
  refusal->setWordWrap(true);
  refusal->setTextFormat(Qt::PlainText);
  refusal->setStyleSheet(QStringLiteral("color: #c00000"));
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* ok = buttons->addButton(tr("导入"), QDialogButtonBox::AcceptRole);
  buttons->addButton(tr("取消"), QDialogButtonBox::RejectRole);
  // The last widget of each row moves row on by one.
  int row = 0;
  layout->addWidget(new QLabel(tr("滤波器文件:"), &dialog), row, 0);
  layout->addWidget(path, row, 1);
  layout->addWidget(browse, row++, 2);
  layout->addWidget(new QLabel(tr("目标声道:"), &dialog), row, 0);
  layout->addWidget(channel, row++, 1, 1, 2);
  // The charts beside the list, not above it: wider and lower, so the dialog fits a 1366 x 768
  // screen.
  const int listColumn = request.chart ? 3 : 0;
  const int listSpan = request.chart ? 1 : 3;
  // Four rows high, to stand beside the label, the list, the warnings and the refusal. row is not
  // moved on, since those four start in the same row.
  if (request.chart) layout->addWidget(request.chart, row, 0, 4, 3);
  layout->addWidget(new QLabel(tr("将要设置:"), &dialog), row++, listColumn, 1, listSpan);
  layout->addWidget(list, row++, listColumn, 1, listSpan);
  layout->addWidget(warnings, row++, listColumn, 1, listSpan);
  layout->addWidget(refusal, row++, listColumn, 1, listSpan);
  // Spans the full width: 4 columns with a chart, 3 without.
  layout->addWidget(buttons, row, 0, 1, listColumn + listSpan);
  if (request.chart) layout->setColumnMinimumWidth(3, 320);
  // However long the refusal, the dialog and its buttons stay on the screen.
  const QSize screen = AvailableSize(parent);
  dialog.setMaximumSize(screen);
  // The wanted size is cut down to the screen on a small display.
  dialog.resize(QSize(request.chart ? 1000 : 640, request.chart ? 560 : 460).boundedTo(screen));

  // Whatever is chosen, the list says what it would set, and only a file that is not refused
  // can be imported. A fit takes a moment, so the same choice is not worked out twice.
  QString shownPath;
  int shownChannel = -1;
  auto update = [&] {
    if (path->text() == shownPath && channel->currentIndex() == shownChannel) {
      // Typing turns the button off even if the text ends up as before, such as a letter added and
      // deleted again. Its state is then worked out from what is still shown.
      ok->setEnabled(!shownPath.isEmpty() && refusal->text().isEmpty() && list->count() > 0);
      return;
    }
    // From here on the old results are cleared first, so an empty path leaves nothing of the
    // previous file on display.
    shownPath = path->text();
    shownChannel = channel->currentIndex();
    list->clear();
    warnings->clear();
    refusal->clear();
    ok->setEnabled(false);
    if (shownPath.isEmpty()) return;
    const FilterImportPreview preview = request.preview(shownPath, shownChannel);
    list->addItems(preview.lines);
    warnings->setPlainText(preview.warnings.join(QStringLiteral("\n\n")));
    refusal->setText(Wrappable(preview.refusal));
    // A file that is accepted but would set nothing cannot be imported either.
    ok->setEnabled(preview.refusal.isEmpty() && !preview.lines.isEmpty());
  };
  // A typed path is read once the typing stops, or at once on Enter or when the field is left.
  QTimer typing;
  typing.setSingleShot(true);
  // Each further key restarts the 400 ms, so a path typed quickly is read once.
  typing.setInterval(400);
  QObject::connect(&typing, &QTimer::timeout, &dialog, [&] { update(); });
  // textEdited comes only from the user's typing, not from setText, so the browse button below has
  // to call update itself.
  QObject::connect(path, &QLineEdit::textEdited, &dialog, [&] {
    // Until the new path is read, the list still describes the old one and must not be imported.
    ok->setEnabled(false);
    typing.start();
  });
  QObject::connect(path, &QLineEdit::editingFinished, &dialog, [&] {
    // Without this the timer would fire once more for a path already read.
    typing.stop();
    update();
  });
  // Enter in the path shows what the file would set; importing takes "导入" once it was seen.
  new EnterInField(path, [&] {
    // The filter swallows the key, so the field's own editingFinished does not come from Enter and
    // the reading is done here.
    typing.stop();
    update();
  });
  QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
    const QString chosen =
        QFileDialog::getOpenFileName(&dialog, tr("打开滤波器文件"), path->text(),
                                     ToQtFilter(tr("滤波器文件|*.txt|所有文件|*.*||")));
    // A cancelled choice leaves the path and the preview alone.
    if (chosen.isEmpty()) return;
    path->setText(chosen);
    update();
  });
  // Connected only after the first channel was set, so that setting it starts no preview.
  QObject::connect(channel, &QComboBox::currentIndexChanged, &dialog, [&] { update(); });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // Brings the button into its first state: disabled, as the path is still empty.
  update();
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // Adding the chart to the layout made it a child of the dialog, which would delete it on return.
  // It belongs to the caller, so it is released on both outcomes.
  if (request.chart) request.chart->setParent(nullptr);
  if (!accepted) return std::nullopt;
  return FilterImportChoice{path->text(), channel->currentIndex()};
}

std::optional<FilterExportChoice> QtDialogs::AskFilterExport(QWidget* parent,
                                                             const FilterExportRequest& request) {
  QDialog dialog(parent);
  dialog.setWindowTitle(tr("导出滤波器"));
  auto* layout = new QGridLayout(&dialog);
  auto* channel = new QComboBox(&dialog);
  channel->setObjectName(QStringLiteral("channel"));
  channel->addItems(request.channels);
  channel->setCurrentIndex(request.channel);
  auto* format = new QComboBox(&dialog);
  format->setObjectName(QStringLiteral("format"));
  format->addItems(request.formats);
  auto* path = new QLineEdit(&dialog);
  path->setObjectName(QStringLiteral("path"));
  auto* browse = new QPushButton(tr("浏览..."), &dialog);
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* ok = buttons->addButton(tr("导出"), QDialogButtonBox::AcceptRole);
  buttons->addButton(tr("取消"), QDialogButtonBox::RejectRole);
  layout->addWidget(new QLabel(tr("声道:"), &dialog), 0, 0);
  layout->addWidget(channel, 0, 1, 1, 2);
  layout->addWidget(new QLabel(tr("格式:"), &dialog), 1, 0);
  layout->addWidget(format, 1, 1, 1, 2);
  layout->addWidget(new QLabel(tr("保存到:"), &dialog), 2, 0);
  layout->addWidget(path, 2, 1);
  layout->addWidget(browse, 2, 2);
  layout->addWidget(buttons, 3, 0, 1, 3);
  dialog.resize(520, 160);
  // A path of nothing but spaces counts as empty; the result is trimmed in the same way.
  auto update = [&] { ok->setEnabled(!path->text().trimmed().isEmpty()); };
  // Unlike textEdited, textChanged also follows setText, so a browsed path enables the button
  // without a further call.
  QObject::connect(path, &QLineEdit::textChanged, &dialog, update);
  QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
    // The dialog starts from the path already entered. The suffix is added to a name chosen there,
    // while a path typed into the field is returned with no suffix added.
    const QString chosen = RunFileDialog(&dialog,
                                         {tr("导出滤波器"), tr("滤波器文件|*.txt|所有文件|*.*||"),
                                          path->text(), QStringLiteral("txt")},
                                         QFileDialog::AcceptSave);
    if (!chosen.isEmpty()) path->setText(chosen);
  });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  update();
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return FilterExportChoice{path->text().trimmed(), channel->currentIndex(),
                            format->currentIndex()};
}

QString QtDialogs::GetOpenFileName(QWidget* parent, const FileRequest& request) {
  return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
}

QString QtDialogs::GetSaveFileName(QWidget* parent, const FileRequest& request) {
  return RunFileDialog(parent, request, QFileDialog::AcceptSave);
}

QString ToQtFilter(const QString& filter) {
  // Dropping empty parts removes the "||" at the end, so that descriptions and patterns alternate.
  const QStringList parts = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
  QStringList entries;
  // Takes the parts in pairs; a description left without a pattern is passed over.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    // Qt separates patterns by spaces: "校准文件|*.txt;*.cal" becomes "校准文件 (*.txt *.cal)".
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    entries << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
  }
  return entries.join(QStringLiteral(";;"));
}

std::optional<QString> QtDialogs::AskText(QWidget* parent, const QString& title,
                                          const QString& label, const QString& text) {
  QInputDialog dialog(parent);
  dialog.setWindowTitle(title);
  dialog.setLabelText(label);
  dialog.setTextValue(text);
  dialog.setOkButtonText(tr("确定"));
  dialog.setCancelButtonText(tr("取消"));
  dialog.resize(440, dialog.sizeHint().height());
  // nullopt is for cancelling only; a text left empty and confirmed comes back as an empty string.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue();
}

// Collects the settings for a measurement. Rows are added from top to bottom with a shared
// counter, a timer keeps the input level on display while the dialog is open, and the fields are
// read into a MeasureChoice only once the user has accepted.
std::optional<MeasureChoice> QtDialogs::AskMeasure(QWidget* parent, const MeasureRequest& request) {
  QDialog dialog(parent);
  dialog.setWindowTitle(tr("测量"));
  auto* grid = new QGridLayout(&dialog);
  int row = 0;
  auto addRow = [&](const QString& label, QWidget* field, QWidget* second = nullptr) {
    grid->addWidget(new QLabel(label, &dialog), row, 0);
    grid->addWidget(field, row, 1);
    // A field without a second widget leaves the third column empty.
    if (second) grid->addWidget(second, row, 2);
    ++row;
  };
  // A node and one of its channels; the channel's range follows the node.
  auto nodeRow = [&](const QString& label, const QStringList& nodes,
                     const std::vector<int>& channels, QComboBox*& node, QSpinBox*& channel) {
    // node and channel refer to the caller's pointers, which are set here.
    node = new QComboBox(&dialog);
    node->addItems(nodes);
    channel = new QSpinBox(&dialog);
    channel->setPrefix(tr("声道 "));
    // The spin box pointer is copied, as the lambda outlives this call. The channel counts are
    // held by reference and live in request until the dialog has closed.
    auto follow = [channel, &channels](int index) {
      // A node with 8 channels allows 1 to 8. With no node chosen or no count for it, only 1 is
      // left. A value above the new range is pulled down to its end.
      channel->setRange(1, index >= 0 && index < static_cast<int>(channels.size())
                               ? std::max(1, channels[static_cast<size_t>(index)])
                               : 1);
    };
    // The items were added before the signal was connected, so the first range is set by hand.
    follow(node->currentIndex());
    QObject::connect(node, &QComboBox::currentIndexChanged, channel, follow);
    addRow(label, node, channel);
  };
  QComboBox *playback = nullptr, *capture = nullptr;
  QSpinBox *output = nullptr, *input = nullptr;
  nodeRow(tr("播放设备:"), request.playback, request.playbackChannels, playback, output);
  nodeRow(tr("录音设备:"), request.capture, request.captureChannels, capture, input);

  auto* meter = new QLabel(&dialog);
  grid->addWidget(meter, row++, 1, 1, 2);
  auto* calibrated = new QCheckBox(tr("话筒灵敏度（94 dB SPL 时）:"), &dialog);
  auto* sensitivity = new QDoubleSpinBox(&dialog);
  // The range comes before the value: the default range starts at 0 and would turn -18 into 0.
  sensitivity->setRange(-140, 0);
  sensitivity->setDecimals(2);
  sensitivity->setSuffix(QStringLiteral(" dBFS"));
  sensitivity->setValue(-18);
  grid->addWidget(calibrated, row, 0);
  grid->addWidget(sensitivity, row++, 1);
  // Used by the meter and for the result, so both treat an unticked box as no sensitivity given.
  auto sensitivityGiven = [calibrated, sensitivity]() -> std::optional<double> {
    if (!calibrated->isChecked()) return std::nullopt;
    return sensitivity->value();
  };
  QTimer meterTimer;
  // Without a meter function the timer never starts and the label stays empty.
  if (request.meter) {
    QObject::connect(
        &meterTimer, &QTimer::timeout, meter, [&request, meter, capture, input, sensitivityGiven] {
          // The fields are read anew at each tick, so the display follows another device, channel
          // or sensitivity without further signals.
          meter->setText(
              request.meter(capture->currentIndex(), input->value(), sensitivityGiven()));
        });
    meterTimer.start(150);
  }

  auto* loopback = new QCheckBox(tr("回环线（计时基准）: 播放声道 → 录音声道"), &dialog);
  auto* loopOut = new QSpinBox(&dialog);
  auto* loopIn = new QSpinBox(&dialog);
  loopOut->setRange(1, 64);
  loopIn->setRange(1, 64);
  loopOut->setValue(2);
  loopIn->setValue(2);
  grid->addWidget(loopback, row, 0);
  grid->addWidget(loopOut, row, 1);
  grid->addWidget(loopIn, row, 2);
  ++row;

  auto* calibration = new QLineEdit(&dialog);
  auto* browse = new QPushButton(tr("浏览..."), &dialog);
  QObject::connect(browse, &QPushButton::clicked, &dialog, [this, &dialog, calibration] {
    const QString path = GetOpenFileName(
        &dialog, {tr("打开话筒校准文件"), tr("校准文件|*.txt;*.cal;*.frd|所有文件|*.*||"), {}, {}});
    if (!path.isEmpty()) calibration->setText(path);
  });
  addRow(tr("话筒校准文件:"), calibration, browse);

  auto* level = new QDoubleSpinBox(&dialog);
  level->setObjectName(QStringLiteral("level"));
  // A requested level above maxLevel is brought down to it when the value is set below.
  level->setRange(-60, request.maxLevel);
  level->setDecimals(1);
  level->setSuffix(QStringLiteral(" dBFS"));
  level->setValue(request.level);
  addRow(tr("扫频电平:"), level);

  auto* channel = new QComboBox(&dialog);
  channel->addItems(request.channels);
  channel->setCurrentIndex(request.channel);
  addRow(tr("结果显示在:"), channel);

  auto* saveTo = new QLineEdit(&dialog);
  auto* browseSave = new QPushButton(tr("浏览..."), &dialog);
  QObject::connect(browseSave, &QPushButton::clicked, &dialog, [this, &dialog, saveTo] {
    const QString path = GetSaveFileName(
        &dialog,
        {tr("保存测量数据"), tr("测量数据|*.txt|所有文件|*.*||"), {}, QStringLiteral("txt")});
    if (!path.isEmpty()) saveTo->setText(path);
  });
  addRow(tr("同时保存为文件:"), saveTo, browseSave);

  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton(tr("测量"), QDialogButtonBox::AcceptRole);
  buttons->addButton(tr("取消"), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  grid->addWidget(buttons, row, 0, 1, 3);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // No meter reading is taken after the dialog has closed, whether it was accepted or not.
  meterTimer.stop();
  if (!accepted) return std::nullopt;

  MeasureChoice choice;
  choice.playback = playback->currentIndex();
  choice.outputChannel = output->value();
  choice.capture = capture->currentIndex();
  choice.inputChannel = input->value();
  // Unticked, the loopback fields keep the defaults of MeasureChoice, whatever the two boxes show.
  if (loopback->isChecked()) {
    choice.loopbackOutput = loopOut->value();
    choice.loopbackInput = loopIn->value();
  }
  choice.calibration = calibration->text();
  choice.sensitivity = sensitivityGiven();
  choice.level = level->value();
  choice.channel = channel->currentIndex();
  choice.saveTo = saveTo->text();
  return choice;
}

bool QtDialogs::RunWithProgress(QWidget* parent, const QString& title, const QString& label,
                                const BackgroundWork& work) {
  // Over whatever dialog is open, so that it is not hidden behind it.
  QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : parent;
  // The bar counts in thousandths: a progress of 0.25 becomes 250.
  QProgressDialog box(label, tr("取消"), 0, 1000, owner);
  box.setWindowTitle(title);
  box.setWindowModality(Qt::WindowModal);
  // Shown at once instead of after Qt's usual delay.
  box.setMinimumDuration(0);
  // Otherwise the box would close or start again on reaching 1000, while the worker may still be
  // busy.
  box.setAutoClose(false);
  box.setAutoReset(false);
  std::atomic<bool> cancel{false};
  QEventLoop loop;
  // Cancelling only raises the flag. The work has to look at it and return, and until then the
  // loop below goes on.
  QObject::connect(&box, &QProgressDialog::canceled, [&] { cancel = true; });
  // The worker reaches the window only by posted calls; the loop runs until it says it ended,
  // and it is joined before anything it uses goes away.
  std::thread worker([&] {
    // work runs on the new thread and must let no exception out, as that would end the program.
    work(cancel, [&box](double done) {
      // done is copied because the call runs later, on the thread of the box.
      QMetaObject::invokeMethod(
          &box, [&box, done] { box.setValue(static_cast<int>(done * 1000)); },
          Qt::QueuedConnection);
    });
    // Queued on purpose: if the work ends before exec has begun, the call waits for the loop. A
    // quit made directly at that moment would be lost, and the loop would never end.
    QMetaObject::invokeMethod(
        &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  box.show();
  loop.exec();
  // The thread has posted its last call by now, so this waits only briefly. It must come before
  // box, loop and cancel are destroyed.
  worker.join();
  // A cancel pressed just as the work ended still counts, and the result is false.
  return !cancel;
}

bool QtDialogs::AskAutoEq(QWidget* parent, const QString& title, const AutoEqPreview& preview) {
  QDialog dialog(parent);
  dialog.setWindowTitle(title);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(preview.summary, &dialog));
  // The chart becomes a child of the dialog for as long as it is shown.
  if (preview.chart) layout->addWidget(preview.chart);
  auto* list = new QListWidget(&dialog);
  list->addItems(preview.lines);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton(tr("应用"), QDialogButtonBox::AcceptRole);
  buttons->addButton(tr("取消"), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.resize(1020, 640);
  const bool apply = dialog.exec() == QDialog::Accepted;
  // Gives the chart back to the caller before the dialog deletes its children, as in
  // AskFilterImport.
  if (preview.chart) preview.chart->setParent(nullptr);
  return apply;
}

}  // namespace ui
