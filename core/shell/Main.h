#pragma once

#include <QHash>
#include <QMainWindow>

#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QTabBar;
class QTimer;
class Ribbon;
struct MainCommand;

// The MDI main window: the ribbon with every command, module windows inside it with one tab each in
// the bottom strip (the welcome page "导航窗口" first and never closed), the status bar, the idle
// lock and the shut-down.
class TFrm_Main : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrm_Main(QWidget *parent = nullptr);
    ~TFrm_Main() override;

    QMdiArea *mdiArea() const { return MdiArea; }
    QTabBar *tabStrip() const { return cxPageControl1; }
    Ribbon *ribbon() const { return dxRibbon1; }
    QTimer *lockTimer() const { return LockTM; }
    // The action of a command ("退出系统" of the ribbon tab unless place names the menu).
    QAction *commandAction(const QString &caption, const QString &place = QString()) const;

    // 0 until an event that changed the session or the settings asks for a reload: the start-up
    // load then refreshes the settings, the company and the status line only. GUI thread.
    int SettingsReloadFlag = 0;
    // Set by the two single-slip commands when their window already existed and came forward.
    bool SlipWindowWasOpen = false;

    // Loads the settings, the company information and (on the first run) the slip defaults on a
    // worker, with the wait window up and this window disabled meanwhile. GUI thread.
    void StartLoaderThread();

    // The shared wait window with text on, this window disabled; or both undone. Any thread (a
    // worker's call runs as a UI step).
    void ToggleMainWait(bool on, const QString &text);
    // An information box with text. Any thread (a worker's call runs as a UI step and waits for the
    // answer).
    void ShowMessageStep(const QString &text);

    // Caption and status line from the current settings, session and date; arms the idle lock.
    void ShowSessionStatus();
    // Opens the welcome page as the first tab unless it is open.
    void OpenWelcomePage();

    // Runs the command with that caption as its button would (right check, refusal, opening).
    void RunCommand(const QString &caption, const QString &place = QString());
    void RunCommand(const MainCommand &command);

    // Brings the child window of that caption forward (and selects its tab); false when none is open.
    bool ActivateChildByCaption(const QString &caption);
    // The open child windows' captions in the order they were opened.
    QStringList childCaptions() const;
    // The child window of that caption, or nullptr.
    QWidget *childByCaption(const QString &caption) const;

    // For the bill query: opens (or brings forward) the entry window of slip kind 0 or 1 so that it
    // takes over the slip held in the copy ids. A window that already existed is told to copy now.
    void CopyBillToNewSlip(int kind);

    // The idle lock's check, run by LockTM every 10 s: locks when the operator's idle minutes are
    // reached since the last input (nothing while they are 0).
    void LockTMTimer();
    // When the last input (key, mouse, wheel, touch) anywhere in the application happened, on the
    // steady clock (SteadyMs).
    qint64 lastInputMs() const { return m_lastInputMs; }

    // The login window in a mode (2 change of operator, 3 lock) returning whether it logged in. The
    // main window shows TFrm_Clt_LoginUser; tests replace it (an empty function restores it).
    using LoginRunner = std::function<bool(int mode)>;
    static void SetLoginRunner(LoginRunner runner);

    // True once the shut-down started; the window then ends with the application.
    bool shuttingDown() const { return m_shuttingDown; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildRibbon();
    void BuildStatusBar();
    void UpdateCommandStates();
    void FormShow();
    void FormResize();

    bool CheckCommandAccess(const MainCommand &command);
    void OpenModuleWindow(const MainCommand &command);
    void OpenDialog(const MainCommand &command);
    void RunToolWorker(const MainCommand &command);
    void RunBuiltin(const MainCommand &command);
    void AddChildWindow(QWidget *form);
    void AddChildTab(QMdiSubWindow *sub);

    void ShowLoginWindow(int mode);
    // The login window in mode; shutdownAsked is set when the lock was left by cancelling.
    bool RunLoginWindow(int mode, bool &shutdownAsked);
    void StartCalculator();

    // Window commands of the "窗口" tab.
    void CascadeChildren();
    void TileChildren();
    void ArrangeIcons();
    void CloseAllChildren();
    void MinimiseAllChildren();

    void cxPageControl1Change();
    void cxPageControl1CanClose(int index);
    void ShowCloseButtonOnCurrentTab();
    int TabIndex(const QString &caption) const;
    void SelectTab(const QString &caption);
    void ShowChild(QMdiSubWindow *sub);

    // Every child window with unsaved typed work comes forward in turn and asks its own question;
    // false at the first one the operator keeps (it stays in front), true when all let theirs go.
    // Nothing is closed here: the work stays until the program really ends.
    bool ChildrenAgreeToClose();
    void StartShutdown();
    void FinishShutdown();

    Ribbon *dxRibbon1;
    QMdiArea *MdiArea;
    QTabBar *cxPageControl1;
    QLabel *StatusPanels[5];
    QTimer *LockTM;
    QHash<QString, QAction *> m_actions;  // by place + "/" + caption
    qint64 m_lastInputMs = 0;
    bool m_wasShown = false;
    bool m_shuttingDown = false;
    bool m_syncingTabs = false;
};

extern TFrm_Main *Frm_Main;
