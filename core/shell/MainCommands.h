#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <atomic>

// The commands of the main window's ribbon and application menu, as one table: where each stands,
// who may run it, what it opens and what it does before and after. The main window builds its
// ribbon from this table and runs every command through it; the tests read the same table.

// Which kind of slip the slip entry window opens for: 0 with detail lines, 1 without. Set by the
// two slip commands before the window is created; its factory reads it.
extern std::atomic<int> SlipKind;
// 1 when the online-update dialog is opened from the ribbon; set before the dialog is created.
extern std::atomic<int> UpdateMode;

enum class CommandAccess {
    Everyone,
    Right,          // HasRight(rightCode), else the right's refusal
    Administrator,  // the administrator role, else AdministratorRequiredText()
};

enum class CommandKind {
    ModuleWindow,  // a registered form opened as an MDI child, one per caption
    Dialog,        // a registered form shown modally and freed afterwards
    Service,       // a registered service run on the GUI thread ("ManualBackup")
    ToolWorker,    // a registered text service run on a worker behind the wait window
    Builtin,       // a command of the main window itself (window commands, lock, folders...)
};

// What runs after a dialog closed.
enum class AfterDialog {
    Nothing,
    LoadDefaultBillValues,     // the slip defaults again, on the GUI thread
    ReloadWhenSaved,           // SettingsReloadFlag := 1 and the loader, when the form's SavedFlag is set
    LoadBackupConfigWhenSaved, // the data module reads the backup settings again, when SavedFlag is set
};

struct MainCommand {
    QString place;      // ribbon tab caption, or "系统" for the application menu
    int group = 0;      // group within its place (the application menu puts separators between groups)
    QString caption;
    QString component;  // "B_Y_NewYmx"; the handler is the component's name + "Click"
    CommandAccess access = CommandAccess::Everyone;
    QString rightCode;
    QString refusalModule;     // module and operation words of the right's refusal
    QString refusalOperation;
    CommandKind kind = CommandKind::Builtin;
    QString registryName;      // form class name or service name in ModuleRegistry.h
    // Before a dialog or module window is created:
    int slipKind = -1;          // >= 0: SlipKind := slipKind
    int updateMode = -1;        // >= 0: UpdateMode := updateMode
    bool pausesIdleLock = false;  // the idle lock is off while the dialog is open
    bool ownedByApplication = false;  // created without the main window as owner
    QString title;              // window caption set before showing (empty: the form's own)
    // Properties set on the new form before it is shown. The forms read them under these names:
    // "PickMode", "TypeKeyField", "TypeTable", "InputKind". A dialog (a QDialog) that saved something
    // reports it in its property "SavedFlag" (bool) when it closes.
    QVariantMap properties;
    AfterDialog after = AfterDialog::Nothing;
    // A tool worker's wait text, the text shown when the service reports nothing, and the text shown
    // when the service fails with an exception.
    QString waitText;
    QString doneText;
    QString failText;
    QString icon;               // icon theme name
    QKeySequence shortcut;
};

// Every command in ribbon order: the tabs 基础数据, 业务, 工具, 窗口, 帮助, then the application menu.
const QList<MainCommand> &MainCommands();
// The command of that caption and place ("退出系统" stands both in 基础数据 and the menu: without a
// place the first is found). nullptr when there is none.
const MainCommand *FindMainCommand(const QString &caption, const QString &place = QString());
// The ribbon tabs in order.
QStringList MainRibbonTabs();
// The caption of the application menu.
QString ApplicationMenuCaption();
// The refusal a refused command shows.
QString CommandRefusalText(const MainCommand &command);
// True when the operator may run the command (no message).
bool CommandAllowed(const MainCommand &command);
// True when what the command opens is there: a registered form or service, or a built-in command.
bool CommandAvailable(const MainCommand &command);
