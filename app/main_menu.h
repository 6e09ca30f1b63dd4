#pragma once
// The main window's menu bar: its items by command identifier, the phase submenus' table, and
// the undo and redo items that name their step.
#include <QCoreApplication>
#include <QKeyCombination>

class QMenu;
namespace params {
class EditHistory;
}
namespace ui {
class MenuBar;
class Window;
}  // namespace ui

// Menu command identifiers.
namespace cmd {
constexpr unsigned kConnect = 40055;
constexpr unsigned kConnectTo = 40058;
constexpr unsigned kDisconnect = 40018;
constexpr unsigned kLock = 40019;
constexpr unsigned kUnlock = 40021;
constexpr unsigned kJointTuning = 40075;
constexpr unsigned kExit = 40042;
constexpr unsigned kStorePreset1 = 40023;  // .. 40027 for presets 1..5
constexpr unsigned kSaveToComputer = 40056;
constexpr unsigned kLoadFromComputer = 40057;
constexpr unsigned kReset = 40054;
constexpr unsigned kImportFilters = 40090;
constexpr unsigned kExportFilters = 40096;
constexpr unsigned kImportMeasurement = 40093;
constexpr unsigned kAutoEq = 40094;
constexpr unsigned kClearMeasurement = 40095;
constexpr unsigned kFlattenChannel = 40097;
constexpr unsigned kMeasureRoom = 40098;
constexpr unsigned kFrontPhase0 = 40080;
constexpr unsigned kFrontPhase180 = 40081;
constexpr unsigned kCentrePhase0 = 40052;
constexpr unsigned kCentrePhase180 = 40053;
constexpr unsigned kRearPhase0 = 40078;
constexpr unsigned kRearPhase180 = 40079;
constexpr unsigned kSidePhase0 = 40076;
constexpr unsigned kSidePhase180 = 40077;
constexpr unsigned kAbout = 40031;
constexpr unsigned kShortcuts = 40120;
constexpr unsigned kZoom100 = 40130;  // .. 40134 for the steps of app::kZoomSteps
constexpr unsigned kZoomIn = 40135;
constexpr unsigned kZoomOut = 40136;
constexpr unsigned kUndo = 40091;
constexpr unsigned kRedo = 40092;
constexpr unsigned kCompareFile = 40100;
constexpr unsigned kCompareDevice = 40101;
constexpr unsigned kLoadB = 40102;
constexpr unsigned kCompareB = 40103;
constexpr unsigned kSwitchAb = 40104;
constexpr unsigned kSnapshots = 40105;
constexpr unsigned kReport = 40106;
constexpr unsigned kFrameMonitor = 40107;
}  // namespace cmd

namespace app {

// The four phase submenus: bit of the phase byte and the "0度" / "180度" identifiers. The texts
// of this file are in the translation context "MainMenu".
struct PhaseMenu {
  const char* title;
  int bit;
  unsigned id0;
  unsigned id180;
};
inline constexpr PhaseMenu kPhaseMenus[] = {
    {QT_TRANSLATE_NOOP("MainMenu", "前置声道话筒"), 0, cmd::kFrontPhase0, cmd::kFrontPhase180},
    {QT_TRANSLATE_NOOP("MainMenu", "中置声道话筒"), 1, cmd::kCentrePhase0, cmd::kCentrePhase180},
    {QT_TRANSLATE_NOOP("MainMenu", "后环声道话筒"), 2, cmd::kRearPhase0, cmd::kRearPhase180},
    {QT_TRANSLATE_NOOP("MainMenu", "侧环声道话筒"), 3, cmd::kSidePhase0, cmd::kSidePhase180},
};

// Menu items with a key of their own, which works wherever the focus is in the window.
struct ItemKey {
  unsigned id;
  QKeyCombination keys;
};
inline constexpr ItemKey kItemKeys[] = {
    {cmd::kSaveToComputer, Qt::CTRL | Qt::Key_S}, {cmd::kLoadFromComputer, Qt::CTRL | Qt::Key_O},
    {cmd::kExit, Qt::CTRL | Qt::Key_Q},           {cmd::kZoomIn, Qt::CTRL | Qt::Key_Plus},
    {cmd::kZoomIn, Qt::CTRL | Qt::Key_Equal},     {cmd::kZoomOut, Qt::CTRL | Qt::Key_Minus},
};

// Keys that are not menu items, for the list of keys in the help menu: the keys as Qt writes
// them (or a range of them) and what they do.
struct KeyHelp {
  const char* keys;
  const char* what;
};
inline constexpr KeyHelp kOtherKeys[] = {
    {"F10", QT_TRANSLATE_NOOP("MainMenu", "打开菜单")},
    {"Alt+D / F / E / C / V / P / H",
     QT_TRANSLATE_NOOP("MainMenu",
                       "打开菜单: 设备 / 保存与调用 / 编辑 / 对比 / 视图 / 话筒相位调节 / 帮助")},
    {"Ctrl+1 … Ctrl+9, Ctrl+0", QT_TRANSLATE_NOOP("MainMenu", "切换到当前模式的第1…9页、第10页")},
    {"↑ / ↓", QT_TRANSLATE_NOOP("MainMenu", "数值框: 增减一个刻度并发送")},
    {"PgUp / PgDn", QT_TRANSLATE_NOOP("MainMenu", "数值框: 增减十个刻度并发送")},
    {"Enter", QT_TRANSLATE_NOOP("MainMenu", "数值框: 发送输入的数值")},
    {"← / →", QT_TRANSLATE_NOOP("MainMenu", "曲线图: 选中频段的频率")},
    {"↑ / ↓ ", QT_TRANSLATE_NOOP("MainMenu", "曲线图: 选中频段的增益")},
    {"Tab", QT_TRANSLATE_NOOP("MainMenu", "曲线图: 选中下一个频段")},
};

// Undo and redo: the menu item and its keys, the first of them shown in the menu.
struct HistoryStep {
  unsigned id;
  const char* verb;
  QKeyCombination keys[2];
};
inline constexpr HistoryStep kHistorySteps[] = {
    {cmd::kUndo, QT_TRANSLATE_NOOP("MainMenu", "撤销"), {Qt::CTRL | Qt::Key_Z, {}}},
    {cmd::kRedo,
     QT_TRANSLATE_NOOP("MainMenu", "重做"),
     {Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z}},
};

// Positions of the lock items in the "设备" menu.
constexpr int kLockPosition = 3;
constexpr int kUnlockPosition = 4;

struct MainMenu {
  Q_DECLARE_TR_FUNCTIONS(MainMenu)

 public:
  ui::MenuBar* bar = nullptr;
  QMenu* device = nullptr;
  QMenu* zoom = nullptr;
  QMenu* presets = nullptr;
  QMenu* phases[4] = {};
};

// Every menu and item in the order of the menu resource, "编辑" after "保存与调用"; choosing
// an item sends kWmCommand to owner. No marks are set yet.
MainMenu BuildMainMenu(ui::Window* owner);

// The undo and redo items name the step they would take, and are greyed out without one.
void ShowHistorySteps(ui::MenuBar& bar, const params::EditHistory& history);

// A menu text with its access key: "&Device" where the text holds the letter, else "设备(&D)"
// (before a closing "...").
QString WithMnemonic(const QString& text, QChar key);

// Every key of the window and what it does, one line each, for "快捷键".
QString ShortcutList(const ui::MenuBar& bar);

}  // namespace app
