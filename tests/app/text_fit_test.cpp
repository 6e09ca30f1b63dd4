// Every text of the window fits where it is drawn, in every language, at the default font size:
// the labels, buttons and lists of each page and of the bars above them, the menus, and the
// status texts the window shows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <cerrno>
#include <set>
#include <utility>

#include "app/connection.h"
#include "app/main_window.h"
#include "link/device_link.h"
#include "link/link_owner.h"
#include "link/port_faults.h"
#include "pages/edit_labels.h"
#include "params/names.h"
#include "params/page_registry.h"
#include "shell/tab_buttons.h"
#include "tests/support/test_dialogs.h"
#include "translations/language.h"
#include "ui/menu_bar.h"
#include "ui/texts.h"

namespace {

using lang::Language;

// A text and the room it has, where it does not fit.
struct Misfit {
  QString where;
  QString text;
  int width;
  int room;
  bool operator<(const Misfit& o) const {
    return std::tie(where, text) < std::tie(o.where, o.text);
  }
};

class Fit {
 public:
  void Check(const QString& where, const QFont& font, const QString& text, int room) {
    const int width = QFontMetrics(font).horizontalAdvance(text);
    if (width > room) misfits_.insert({where, text, width, room});
  }
  // What one widget shows; numbers and device codes in value fields are no language's texts.
  void CheckWidget(QWidget* w) {
    const QString where =
        QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + Place(w);
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (!label->text().isEmpty())
        Check(where, label->font(), label->text(),
              label->contentsRect().width() - 2 * label->margin());
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      QStyleOptionButton option;
      option.initFrom(button);
      option.text = button->text();
      const QRect room =
          button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
      Check(where, button->font(), button->text(), room.width());
    } else if (auto* list = qobject_cast<QComboBox*>(w)) {
      QStyleOptionComboBox option;
      option.initFrom(list);
      option.frame = list->hasFrame();
      const QRect room = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, list);
      for (int i = 0; i < list->count(); ++i)
        Check(where, list->font(), list->itemText(i), room.width());
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      static const QRegularExpression number(QStringLiteral("^[-+0-9.]*$"));
      if (number.match(edit->text()).hasMatch()) return;
      // The frame, then QLineEdit's own two pixels on each side.
      const int frame =
          edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
      Check(where, edit->font(), edit->text(), edit->width() - 2 * frame - 4);
    }
  }
  void CheckMenu(QMenu* menu) {
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      const QString text = action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
      Check(QStringLiteral("menu ") + menu->title(), menu->font(), text,
            menu->actionGeometry(action).width());
      if (action->menu()) CheckMenu(action->menu());
    }
  }
  void Report(Language language) const {
    for (const Misfit& m : misfits_) {
      ADD_FAILURE() << (language == Language::kEnglish ? "en " : "zh ") << m.where.toStdString()
                    << ": \"" << m.text.toStdString() << "\" is " << m.width << " px, room "
                    << m.room;
    }
  }

 private:
  static QString Place(QWidget* w) {
    const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
    return QStringLiteral("at %1,%2 (%3 x %4)")
        .arg(at.x())
        .arg(at.y())
        .arg(w->width())
        .arg(w->height());
  }
  std::set<Misfit> misfits_;
};

// The connection's texts for the ports with the longest names, from a host that keeps the last.
class StatusHost : public app::ConnectionHost {
 public:
  QStringList shown;
  uint64_t StartScan(const QString&, bool) override { return ++attempt; }
  void StartWorkers() override {}
  void StopLink() override {}
  void ShowOnline(bool, bool) override {}
  void ShowStatus(const QString& text) override { shown << text; }
  void ShowPort(const QString&, bool) override {}
  void RememberPort(const QString&) override {}
  void SetRetrying(bool) override {}
  void LinkGoingDown() override {}
  void LinkUp() override {}
  uint64_t attempt = 0;
};

QStringList ConnectionTexts() {
  StatusHost host;
  app::Connection c(host, QStringLiteral("COM10"));
  c.Start();
  for (devlink::LinkStatus status :
       {devlink::kStatusTrying, devlink::kStatusOpenFailed, devlink::kStatusHandshakeWriteFailed,
        devlink::kStatusBadReply})
    c.OnStatus(10, status);
  // Every reason a port could not be had, the scan's end naming the two longest.
  for (int error : {EBUSY, EISDIR, EIO, EACCES})
    c.OnStatus(10, devlink::kStatusOpenFailed, devlink::PortResult::System(error));
  c.OnStatus(0, devlink::kStatusScanOver);
  c.OnStatus(10, devlink::kStatusFound);
  // Every cause of a loss, the longest with edits the device missed.
  for (devlink::LinkLoss::Cause cause :
       {devlink::LinkLoss::Cause::kSilent, devlink::LinkLoss::Cause::kFlooded,
        devlink::LinkLoss::Cause::kNegotiationLoop, devlink::LinkLoss::Cause::kStalled}) {
    c.OnStatus(10, devlink::kStatusFound);
    c.OnLinkLost({.cause = cause, .undelivered = 999});
  }
  c.Connect();
  c.OnStatus(10, devlink::kStatusFound);
  c.OnLinkLost({});
  c.Disconnect();
  // A network port of the longest IPv4 address, with each of its faults.
  const QString address = QStringLiteral("rfc2217://192.168.100.200:65535");
  for (int error : {ENOENT, ECONNREFUSED, EHOSTUNREACH, ETIMEDOUT, EPROTO, ECONNRESET}) {
    c.ConnectTo(address);
    c.OnStatus(devlink::kNetworkPort, devlink::kStatusTrying);
    c.OnStatus(devlink::kNetworkPort, devlink::kStatusOpenFailed,
               devlink::PortResult::System(error));
    c.OnStatus(devlink::kNetworkPort, devlink::kStatusScanOver);
  }
  // A server that confirms none of the line.
  c.ConnectTo(address);
  c.OnStatus(devlink::kNetworkPort, devlink::kStatusOpenFailed,
             devlink::PortResult::NotConfirmed(0x1F));
  c.OnStatus(devlink::kNetworkPort, devlink::kStatusScanOver);
  c.ConnectTo(address);
  c.OnStatus(devlink::kNetworkPort, devlink::kStatusBadReply);
  c.OnStatus(devlink::kNetworkPort, devlink::kStatusScanOver);
  // Where the udev rule is installed, the longer hint, also at the scan's end.
  const QString udev = ui::Translate(devlink::DescribeOpenFailure("COM10", EACCES, true));
  host.shown << udev << app::Connection::tr("没有联机 (%1)").arg(udev);
  return host.shown;
}

class TextFit : public ::testing::TestWithParam<Language> {
 protected:
  void SetUp() override {
    translations_.emplace(GetParam());
    ASSERT_TRUE(translations_->Complete());
    window_.emplace(link_, dialogs_, /*startScan=*/false);
    window_->show();
  }
  void TearDown() override {
    window_.reset();
    translations_.reset();
  }
  void ShowPage(int page) {
    const bool singing = params::FindPage(page)->mode == params::Mode::kSinging;
    window_->PageButtons()->SetMode(singing ? 1 : 0);
    window_->PageButtons()->SelectPage(page);
    QCoreApplication::processEvents();
  }
  QLabel* StatusPane() const {
    return window_->findChild<QStatusBar*>()->findChildren<QLabel*>().front();
  }

  std::optional<lang::Translations> translations_;
  devlink::DeviceLink link_;
  testsupport::TestDialogs dialogs_;
  std::optional<RingWnd_window> window_;
  Fit fit_;
};

TEST_P(TextFit, EveryPageTheBarsAndTheMenus) {
  for (int page = 0; page < params::kPageCount; ++page) {
    ShowPage(page);
    for (QWidget* w : window_->findChildren<QWidget*>()) {
      if (w->isVisible()) fit_.CheckWidget(w);
    }
  }
  // The menu bar's titles side by side, none pushed off its end.
  ui::MenuBar* bar = window_->Menu();
  for (QAction* action : bar->actions()) {
    const QRect title = bar->actionGeometry(action);
    fit_.Check(QStringLiteral("menu bar"), bar->font(), action->text().remove(QLatin1Char('&')),
               title.isValid() && title.right() < bar->width() ? title.width() : 0);
    if (action->menu()) fit_.CheckMenu(action->menu());
  }
  fit_.Report(GetParam());
}

TEST_P(TextFit, StatusTexts) {
  QStringList texts = ConnectionTexts();
  auto shown = [&] { texts << window_->StatusText(0); };
  window_->UndoEdit();
  shown();
  window_->RedoEdit();
  shown();
  window_->Menu()->Action(cmd::kStorePreset1 + 4)->trigger();
  shown();
  // Every value's undo and redo, band points named for both their values.
  for (const params::NamedParameter& p : params::ParameterNames()) {
    const QString label = QString::fromStdString(pages::EditLabel(p.number, p.sub, true));
    texts << QCoreApplication::translate("EditUndo", "撤销: %1").arg(label)
          << QCoreApplication::translate("EditUndo", "重做: %1").arg(label);
  }
  // Files refused, under a name as users give them.
  QTemporaryDir dir;
  dialogs_.savePath = dir.filePath(QStringLiteral("missing/调音数据1.slv"));
  window_->SaveTuningFile();
  shown();
  QFile bad(dir.filePath(QStringLiteral("调音数据1.slv")));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a tuning");
  bad.close();
  dialogs_.openPath = bad.fileName();
  window_->LoadTuningFile();
  shown();

  QLabel* pane = StatusPane();
  for (const QString& text : texts)
    fit_.Check(QStringLiteral("status bar"), pane->font(), text, pane->contentsRect().width());
  fit_.Report(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFit,
                         ::testing::Values(Language::kChinese, Language::kEnglish),
                         [](const auto& row) {
                           return row.param == Language::kChinese ? "Chinese" : "English";
                         });

}  // namespace
