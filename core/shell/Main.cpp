#include "core/shell/Main.h"
#include "core/kit/ModalForm.h"
#include "core/kit/ModuleWindow.h"
#include "core/kit/RunJob.h"

#include "core/common/FolderHelpers.h"
#include "core/shell/About.h"
#include "core/shell/Clt_LoginUser.h"
#include "core/shell/FormHelpers.h"
#include "core/shell/HelpFile.h"
#include "core/shell/LunarDate.h"
#include "core/shell/MainCommands.h"
#include "core/shell/MainLoader.h"
#include "core/shell/ModuleRegistry.h"
#include "core/shell/ProgramIcon.h"
#include "core/shell/VersionCheck.h"
#include "core/shell/XT_Welcome.h"
#include "core/datamodule/Clt_DM2.h"
#include "core/session/Globals.h"
#include "core/work/WaitLoading1.h"
#include "core/work/WorkerBody.h"
#include "platform/ui/Worker.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Shell.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/OpenOrTell.h"
#include "platform/ui/Ribbon.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QShowEvent>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

TFrm_Main *Frm_Main = nullptr;

namespace {

const QString WelcomeCaption = QStringLiteral("导航窗口");
constexpr int LockIntervalMs = 10000;

TFrm_Main::LoginRunner &replacedLogin()
{
    static TFrm_Main::LoginRunner runner;
    return runner;
}

// The stored title as it is when it holds more than blanks, else the program's name and version.
QString MainCaption(const SystemSettings &settings)
{
    return settings.SoftTitle.trimmed().isEmpty() ? AppTitle + VersionText() : settings.SoftTitle;
}

// "管理员[管理员权限]": who works and with which role.
QString OperatorStatusText()
{
    const SessionInfo session = CurrentSession();
    return session.OperatorName + QLatin1Char('[') + session.OperatorRole + QLatin1Char(']');
}

QString ActionKey(const QString &place, const QString &caption)
{
    return place + QLatin1Char('/') + caption;
}

QIcon CommandIcon(const MainCommand &command, const QStyle *style)
{
    QIcon icon = QIcon::fromTheme(command.icon);
    if (!icon.isNull())
        return icon;
    switch (command.kind) {
    case CommandKind::ModuleWindow:
        return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case CommandKind::Dialog:
        return style->standardIcon(QStyle::SP_FileDialogInfoView);
    case CommandKind::Service:
    case CommandKind::ToolWorker:
        return style->standardIcon(QStyle::SP_BrowserReload);
    case CommandKind::Builtin:
        break;
    }
    return style->standardIcon(QStyle::SP_DesktopIcon);
}

// The command's properties, set on the new form before it shows.
void SetCommandProperties(QObject *form, const MainCommand &command)
{
    for (auto it = command.properties.cbegin(); it != command.properties.cend(); ++it)
        form->setProperty(it.key().toUtf8().constData(), it.value());
}

bool IsInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

// A child brought forward takes the keys (Esc, Enter, its shortcuts) as one clicked into does. The
// sub-window's frame takes the focus itself when the child never held it, and keys go from there
// to the main window, past the child.
void FocusInsideChild(QWidget *child)
{
    const QWidget *focus = QApplication::focusWidget();
    if (!child || (focus && (focus == child || child->isAncestorOf(focus))))
        return;
    const auto takesFocus = [child](QWidget *widget) {
        return widget && child->isAncestorOf(widget) && widget->isVisible() && widget->isEnabled()
               && (widget->focusPolicy() & Qt::TabFocus);
    };
    QWidget *target = child->focusWidget();
    for (QWidget *next = child->nextInFocusChain(); !takesFocus(target) && next && next != child;
         next = next->nextInFocusChain())
        target = next;
    (takesFocus(target) ? target : child)->setFocus(Qt::OtherFocusReason);
}

// Desktop calculators, the first one installed is started.
const QStringList &CalculatorPrograms()
{
    static const QStringList programs = {QStringLiteral("galculator"), QStringLiteral("gnome-calculator"),
                                         QStringLiteral("kcalc"), QStringLiteral("mate-calc"),
                                         QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")};
    return programs;
}

} // namespace

TFrm_Main::TFrm_Main(QWidget *parent)
    : QMainWindow(parent)
    , dxRibbon1(new Ribbon)
    , MdiArea(new QMdiArea)
    , cxPageControl1(new QTabBar)
    , LockTM(new QTimer(this))
{
    setObjectName(QStringLiteral("Frm_Main"));
    setWindowTitle(MainCaption(CurrentSettings()));
    // Without a desktop theme, and on desktops whose theme lacks coloured icons, the ribbon's
    // pictures come from the theme the program installs.
    QStringList iconFolders = QIcon::themeSearchPaths();
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString folder = QDir(data).filePath(QStringLiteral("icons"));
        if (!iconFolders.contains(folder))
            iconFolders << folder;
    }
    QIcon::setThemeSearchPaths(iconFolders);
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Tango"));
    else
        QIcon::setFallbackThemeName(QStringLiteral("Tango"));

    BuildRibbon();
    setMenuWidget(dxRibbon1);

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MdiArea->setViewMode(QMdiArea::SubWindowView);
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(MdiArea, 1);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    cxPageControl1->setShape(QTabBar::RoundedSouth);
    cxPageControl1->setTabsClosable(true);
    cxPageControl1->setExpanding(false);
    cxPageControl1->setDocumentMode(true);
    layout->addWidget(cxPageControl1);
    setCentralWidget(central);

    connect(cxPageControl1, &QTabBar::currentChanged, this, [this](int index) {
        ShowCloseButtonOnCurrentTab();
        // The tab changes also while a closing window takes its tab along; its window is brought
        // forward once that window is gone.
        if (!m_syncingTabs && index >= 0)
            QMetaObject::invokeMethod(this, &TFrm_Main::cxPageControl1Change, Qt::QueuedConnection);
    });
    // A window minimised while its tab stays current comes back by a click on that tab, which
    // changes no tab and so gives no currentChanged.
    connect(cxPageControl1, &QTabBar::tabBarClicked, this, [this](int index) {
        if (!m_syncingTabs && index >= 0 && index == cxPageControl1->currentIndex())
            QMetaObject::invokeMethod(this, &TFrm_Main::cxPageControl1Change, Qt::QueuedConnection);
    });
    connect(cxPageControl1, &QTabBar::tabCloseRequested, this, [this](int index) { cxPageControl1CanClose(index); });
    connect(MdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
        if (sub && sub->widget())
            SelectTab(sub->widget()->windowTitle());
    });

    BuildStatusBar();

    LockTM->setObjectName(QStringLiteral("LockTM"));
    LockTM->setInterval(LockIntervalMs);
    connect(LockTM, &QTimer::timeout, this, &TFrm_Main::LockTMTimer);
    m_lastInputMs = SteadyMs();
    qApp->installEventFilter(this);

    // The windows inside and the dialogs it owns take their icon from here.
    setWindowIcon(ProgramIcon());
    UpdateCommandStates();
    resize(1280, 800);
}

TFrm_Main::~TFrm_Main()
{
    qApp->removeEventFilter(this);
    // The children go while this window is whole: their last acts reach its tab strip.
    cxPageControl1->blockSignals(true);
    MdiArea->blockSignals(true);
    const QList<QMdiSubWindow *> subs = MdiArea->subWindowList();
    for (QMdiSubWindow *sub : subs)
        delete sub;
    if (Frm_Main == this)
        Frm_Main = nullptr;
}

void TFrm_Main::BuildRibbon()
{
    QMenu *menu = dxRibbon1->setApplicationButton(ApplicationMenuCaption());
    const QStringList tabs = MainRibbonTabs();
    for (const QString &tab : tabs) {
        dxRibbon1->addTab(tab);
        int group = -1;
        for (const MainCommand &command : MainCommands()) {
            if (command.place != tab)
                continue;
            if (group >= 0 && command.group != group)
                dxRibbon1->addGroup();
            group = command.group;
            auto *action = new QAction(CommandIcon(command, style()), command.caption, this);
            action->setObjectName(command.component);
            action->setShortcut(command.shortcut);
            connect(action, &QAction::triggered, this, [this, &command] { RunCommand(command); });
            m_actions.insert(ActionKey(tab, command.caption), action);
            dxRibbon1->addLargeButton(action);
        }
    }
    int group = -1;
    for (const MainCommand &command : MainCommands()) {
        if (command.place != ApplicationMenuCaption())
            continue;
        if (group >= 0 && command.group != group)
            menu->addSeparator();
        group = command.group;
        auto *action = menu->addAction(CommandIcon(command, style()), command.caption);
        action->setObjectName(command.component);
        action->setShortcut(command.shortcut);
        // F12 locks from anywhere in the window, also while the menu is closed.
        if (!command.shortcut.isEmpty())
            addAction(action);
        connect(action, &QAction::triggered, this, [this, &command] { RunCommand(command); });
        m_actions.insert(ActionKey(command.place, command.caption), action);
    }
}

void TFrm_Main::BuildStatusBar()
{
    statusBar()->setSizeGripEnabled(false);
    for (int i = 0; i < 5; ++i) {
        StatusPanels[i] = new QLabel;
        StatusPanels[i]->setObjectName(QStringLiteral("dxRibbonStatusBar1Panel%1").arg(i));
        StatusPanels[i]->setTextFormat(Qt::PlainText);
        statusBar()->addWidget(StatusPanels[i]);
    }
    for (QLabel *clickable : {StatusPanels[1], StatusPanels[4]})
        clickable->setCursor(Qt::PointingHandCursor);
    QFont underlined = StatusPanels[4]->font();
    underlined.setUnderline(true);
    StatusPanels[4]->setFont(underlined);
    StatusPanels[0]->setText(QStringLiteral("就绪"));
    StatusPanels[3]->setText(OperatorStatusText());
}

// A command whose module no subsystem registered yet cannot run: its button is off.
void TFrm_Main::UpdateCommandStates()
{
    for (const MainCommand &command : MainCommands()) {
        if (QAction *action = m_actions.value(ActionKey(command.place, command.caption)))
            action->setEnabled(CommandAvailable(command));
    }
}

QAction *TFrm_Main::commandAction(const QString &caption, const QString &place) const
{
    const MainCommand *command = FindMainCommand(caption, place);
    return command ? m_actions.value(ActionKey(command->place, command->caption)) : nullptr;
}

void TFrm_Main::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Restoring from minimised shows the window again; only the first show loads.
    if (!m_wasShown) {
        m_wasShown = true;
        FormShow();
    }
}

void TFrm_Main::FormShow()
{
    UpdateCommandStates();
    StartLoaderThread();
}

void TFrm_Main::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TFrm_Main::FormResize()
{
    EnforceMinFormSize(this);
    static const double shares[5] = {0.1, 0.2, 0.3, 0.2, 0.2};
    for (int i = 0; i < 5; ++i)
        StatusPanels[i]->setFixedWidth(int(width() * shares[i]));
}

void TFrm_Main::StartLoaderThread()
{
    // A failure stops the load where it happened (logged): what was loaded before stays, everything
    // after it keeps its previous value, and the program runs on with them. The welcome page and
    // the caption come while the wait window is still up.
    const bool withSlipDefaults = SettingsReloadFlag == 0;
    RunJob(
        this, {WaitLoadingText, QStringLiteral("M_10003")},
        [this, withSlipDefaults](const JobProgress &steps) {
            LoadSystemSettings();
            if (withSlipDefaults) {
                LoadDefaultBillValues();
                steps.show([this] { OpenWelcomePage(); });
            }
            steps.show([this] { ShowSessionStatus(); });
        },
        [] {});
}

void TFrm_Main::ToggleMainWait(bool on, const QString &text)
{
    UiStep(this, [this, on, text] { ShowWaitWindow(this, on, text); });
}

void TFrm_Main::ShowMessageStep(const QString &text)
{
    UiStep(this, [text] { ShowInfoBox(text); });
}

void TFrm_Main::ShowSessionStatus()
{
    setWindowTitle(MainCaption(CurrentSettings()));
    StatusPanels[1]->setText(QStringLiteral("安装目录：") + AppPath);
    const QDate today = Today();
    StatusPanels[2]->setText(QStringLiteral("今天是：") + today.toString(QStringLiteral("yyyy-MM-dd"))
                             + QLatin1Char(' ') + WeekdayName(today) + QLatin1Char(' ') + LunarDateText(today));
    StatusPanels[3]->setText(OperatorStatusText());
    StatusPanels[4]->setText(QStringLiteral("官方网站：") + MakerSiteUrl);
    LockTM->start();
}

void TFrm_Main::OpenWelcomePage()
{
    if (ActivateChildByCaption(WelcomeCaption))
        return;
    auto *welcome = new TFrm_XT_Welcome(this);
    connect(welcome, &TFrm_XT_Welcome::commandRequested, this,
            [this](const QString &caption) { RunCommand(caption); });
    AddChildWindow(welcome);
    // The welcome page's tab stands first, whatever was open before it.
    const int index = cxPageControl1->count() - 1;
    if (index > 0)
        cxPageControl1->moveTab(index, 0);
}

// ---- commands -----------------------------------------------------------------------------------

void TFrm_Main::RunCommand(const QString &caption, const QString &place)
{
    if (const MainCommand *command = FindMainCommand(caption, place))
        RunCommand(*command);
}

void TFrm_Main::RunCommand(const MainCommand &command)
{
    if (!CommandAvailable(command) || !CheckCommandAccess(command))
        return;
    switch (command.kind) {
    case CommandKind::ModuleWindow:
        OpenModuleWindow(command);
        break;
    case CommandKind::Dialog:
        OpenDialog(command);
        break;
    case CommandKind::Service:
        RunService(command.registryName);
        break;
    case CommandKind::ToolWorker:
        RunToolWorker(command);
        break;
    case CommandKind::Builtin:
        RunBuiltin(command);
        break;
    }
}

bool TFrm_Main::CheckCommandAccess(const MainCommand &command)
{
    if (CommandAllowed(command))
        return true;
    ShowInfoBox(CommandRefusalText(command));
    return false;
}

void TFrm_Main::OpenModuleWindow(const MainCommand &command)
{
    if (ActivateChildByCaption(command.caption)) {
        if (command.slipKind >= 0)
            SlipWindowWasOpen = true;
        return;
    }
    if (command.slipKind >= 0)
        SlipKind = command.slipKind;
    if (command.updateMode >= 0)
        UpdateMode = command.updateMode;
    QWidget *form = CreateRegisteredForm(command.registryName, this);
    if (!form)
        return;
    SetCommandProperties(form, command);
    // One window per caption: the caption is the command's, also where one class serves two commands.
    form->setWindowTitle(command.caption);
    AddChildWindow(form);
}

void TFrm_Main::AddChildWindow(QWidget *form)
{
    QMdiSubWindow *sub = MdiArea->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(windowIcon());
    const QString caption = form->windowTitle();
    // A module window that closes itself takes its frame and its tab with it.
    QPointer<QWidget> frame = sub;
    connect(form, &QObject::destroyed, this, [this, frame, caption] {
        const int index = TabIndex(caption);
        if (index >= 0)
            cxPageControl1->removeTab(index);
        if (frame)
            frame->deleteLater();
    });
    sub->showMaximized();
    MdiArea->setActiveSubWindow(sub);
    AddChildTab(sub);
}

// A window opened while the main window is not active (at start-up, say) is not the active child
// yet; its tab is made from the window itself.
void TFrm_Main::AddChildTab(QMdiSubWindow *sub)
{
    if (!sub || !sub->widget())
        return;
    m_syncingTabs = true;
    const int index = cxPageControl1->addTab(sub->widget()->windowTitle());
    cxPageControl1->setCurrentIndex(index);
    m_syncingTabs = false;
    ShowCloseButtonOnCurrentTab();
}

void TFrm_Main::OpenDialog(const MainCommand &command)
{
    if (command.pausesIdleLock)
        LockTM->stop();
    if (command.updateMode >= 0)
        UpdateMode = command.updateMode;
    const bool saved = ShowRegisteredForm(command.registryName, command.ownedByApplication ? nullptr : this,
                                          [&command](QWidget *form) {
                                              SetCommandProperties(form, command);
                                              if (!command.title.isEmpty())
                                                  form->setWindowTitle(command.title);
                                          })
                       == ModalResult::Saved;
    if (command.pausesIdleLock)
        LockTM->start();

    switch (command.after) {
    case AfterDialog::Nothing:
        break;
    case AfterDialog::LoadDefaultBillValues:
        LoadDefaultBillValues();
        break;
    case AfterDialog::ReloadWhenSaved:
        if (saved) {
            SettingsReloadFlag = 1;
            StartLoaderThread();
        }
        break;
    case AfterDialog::LoadBackupConfigWhenSaved:
        if (saved && Clt_DM1)
            Clt_DM1->LoadBackupConfig();
        break;
    }
}

void TFrm_Main::RunToolWorker(const MainCommand &command)
{
    JobOptions options{command.waitText, QStringLiteral("M_10000"), command.failText};
    if (command.pausesIdleLock) {
        LockTM->stop();
        options.settled = [this] { LockTM->start(); };
    }
    RunJob(
        this, options,
        [service = command.registryName, doneText = command.doneText] {
            const QString result = RunTextService(service);
            return result.isEmpty() ? doneText : result;
        },
        [](const QString &result) {
            if (!result.isEmpty())
                ShowInfoBox(result);
        });
}

void TFrm_Main::RunBuiltin(const MainCommand &command)
{
    const QString &c = command.component;
    if (c == QLatin1String("B_B_Close1") || c == QLatin1String("B_S_Close2"))
        close();
    else if (c == QLatin1String("B_S_ChangeOP"))
        ShowLoginWindow(2);
    else if (c == QLatin1String("B_S_Lock"))
        ShowLoginWindow(3);
    else if (c == QLatin1String("B_T_Azml"))
        OpenWithShellOrTell(AppPath);
    else if (c == QLatin1String("B_T_Cwrz")) {
        const QString folder = QDir(AppPath).filePath(QStringLiteral("ErrorLog"));
        // The log folder appears with the first entry; before that the operator sees it empty.
        QDir().mkpath(folder);
        OpenWithShellOrTell(folder);
    } else if (c == QLatin1String("B_T_Jsq"))
        StartCalculator();
    else if (c == QLatin1String("B_C_Cd"))
        CascadeChildren();
    else if (c == QLatin1String("B_C_Pp"))
        TileChildren();
    else if (c == QLatin1String("B_C_Pltb"))
        ArrangeIcons();
    else if (c == QLatin1String("B_C_Qbgb"))
        CloseAllChildren();
    else if (c == QLatin1String("B_C_Qbzxh"))
        MinimiseAllChildren();
    else if (c == QLatin1String("B_M_Zswj"))
        OpenHelpFile();
    else if (c == QLatin1String("B_M_URL"))
        OpenWithShellOrTell(MakerSiteUrl);
    else if (c == QLatin1String("B_M_About")) {
        TFrm_About about(this);
        about.exec();
    }
}

void TFrm_Main::SetLoginRunner(LoginRunner runner)
{
    replacedLogin() = std::move(runner);
}

void TFrm_Main::ShowLoginWindow(int mode)
{
    if (mode == 2 && MdiArea->subWindowList().size() >= 2) {
        ShowInfoBox(QStringLiteral("请先关闭除【导航窗口】外的所有子窗口！"));
        return;
    }
    LockTM->stop();
    bool shutdownAsked = false;
    bool loggedIn = RunLoginWindow(mode, shutdownAsked);
    // Leaving the lock by cancelling was confirmed in the lock window itself: no second question
    // about the program, only the windows' own about their typed work. A window that keeps its
    // work keeps the lock over it too, so no answer opens the session without a login.
    while (shutdownAsked) {
        if (ChildrenAgreeToClose()) {
            StartShutdown();
            return;
        }
        shutdownAsked = false;
        loggedIn = RunLoginWindow(mode, shutdownAsked);
    }
    if (loggedIn) {
        SettingsReloadFlag = 1;
        StartLoaderThread();  // its status refresh arms the idle lock again
    } else if (mode == 2) {
        // The operator stays; so does the lock that guards the session.
        LockTM->start();
    }
}

bool TFrm_Main::RunLoginWindow(int mode, bool &shutdownAsked)
{
    if (replacedLogin())
        return replacedLogin()(mode);
    TFrm_Clt_LoginUser login(qApp);
    login.Mode = mode;
    connect(&login, &TFrm_Clt_LoginUser::shutdownRequested, this, [&shutdownAsked] { shutdownAsked = true; });
    login.ShowModal();
    return LoginOkFlag;
}

void TFrm_Main::StartCalculator()
{
    for (const QString &program : CalculatorPrograms()) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty() && StartDetachedProgram(path, {}))
            return;
    }
    ShowInfoBox(QStringLiteral("当前系统未安装计算器！"));
}

// ---- child windows and the tab strip ------------------------------------------------------------

QStringList TFrm_Main::childCaptions() const
{
    QStringList captions;
    for (QMdiSubWindow *sub : MdiArea->subWindowList(QMdiArea::CreationOrder))
        if (sub->widget())
            captions << sub->widget()->windowTitle();
    return captions;
}

QWidget *TFrm_Main::childByCaption(const QString &caption) const
{
    for (QMdiSubWindow *sub : MdiArea->subWindowList(QMdiArea::CreationOrder))
        if (sub->widget() && sub->widget()->windowTitle() == caption)
            return sub->widget();
    return nullptr;
}

bool TFrm_Main::ActivateChildByCaption(const QString &caption)
{
    if (caption != WelcomeCaption)
        SelectTab(caption);
    QWidget *child = childByCaption(caption);
    if (!child)
        return false;
    ShowChild(qobject_cast<QMdiSubWindow *>(child->parentWidget()));
    return true;
}

void TFrm_Main::ShowChild(QMdiSubWindow *sub)
{
    if (!sub)
        return;
    if (sub->isMinimized()) {
        sub->showMaximized();
    } else {
        // No flicker of the windows in between while the child comes to the front.
        MdiArea->setUpdatesEnabled(false);
        sub->show();
        sub->raise();
        MdiArea->setUpdatesEnabled(true);
    }
    MdiArea->setActiveSubWindow(sub);
    FocusInsideChild(sub->widget());
}

void TFrm_Main::cxPageControl1Change()
{
    const int index = cxPageControl1->currentIndex();
    if (index < 0)
        return;
    if (QWidget *child = childByCaption(cxPageControl1->tabText(index)))
        ShowChild(qobject_cast<QMdiSubWindow *>(child->parentWidget()));
}

void TFrm_Main::cxPageControl1CanClose(int index)
{
    const QString caption = cxPageControl1->tabText(index);
    if (caption == WelcomeCaption)
        return;
    if (QWidget *child = childByCaption(caption))
        if (auto *sub = qobject_cast<QMdiSubWindow *>(child->parentWidget()))
            sub->close();
}

int TFrm_Main::TabIndex(const QString &caption) const
{
    for (int i = 0; i < cxPageControl1->count(); ++i)
        if (cxPageControl1->tabText(i) == caption)
            return i;
    return -1;
}

// Selects the tab without bringing its window forward (the window is the one coming forward).
void TFrm_Main::SelectTab(const QString &caption)
{
    const int index = TabIndex(caption);
    if (index < 0)
        return;
    m_syncingTabs = true;
    cxPageControl1->setCurrentIndex(index);
    m_syncingTabs = false;
}

// The close button stands on the current tab only, and never on the welcome page's.
void TFrm_Main::ShowCloseButtonOnCurrentTab()
{
    const auto side = QTabBar::ButtonPosition(
        style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, cxPageControl1));
    for (int i = 0; i < cxPageControl1->count(); ++i) {
        if (QWidget *button = cxPageControl1->tabButton(i, side))
            button->setVisible(i == cxPageControl1->currentIndex() && cxPageControl1->tabText(i) != WelcomeCaption);
    }
}

void TFrm_Main::CascadeChildren()
{
    MdiArea->cascadeSubWindows();
}

void TFrm_Main::TileChildren()
{
    MdiArea->tileSubWindows();
}

// Minimised windows line up along the bottom of the client area.
void TFrm_Main::ArrangeIcons()
{
    int x = 0;
    const int bottom = MdiArea->viewport()->height();
    for (QMdiSubWindow *sub : MdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized())
            continue;
        sub->move(x, bottom - sub->height());
        x += sub->width();
    }
}

void TFrm_Main::CloseAllChildren()
{
    if (!AskYesNo(QStringLiteral("是否确定全部关闭当前子窗口？")))
        return;
    const QList<QMdiSubWindow *> subs = MdiArea->subWindowList(QMdiArea::CreationOrder);
    for (auto it = subs.crbegin(); it != subs.crend(); ++it) {
        QMdiSubWindow *sub = *it;
        if (sub->widget() && sub->widget()->windowTitle() != WelcomeCaption)
            sub->close();
    }
}

void TFrm_Main::MinimiseAllChildren()
{
    // While one child is maximised the area keeps the active child maximised and restores what is
    // minimised when it comes forward; so the children leave the maximised state first.
    const QList<QMdiSubWindow *> subs = MdiArea->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *sub : subs) {
        if (sub->isMaximized())
            sub->showNormal();
    }
    for (QMdiSubWindow *sub : subs) {
        if (!sub->isMinimized() && sub->widget() && sub->widget()->windowTitle() != WelcomeCaption)
            sub->showMinimized();
    }
    if (QWidget *welcome = childByCaption(WelcomeCaption))
        welcome->parentWidget()->showMaximized();
    const int welcomeTab = TabIndex(WelcomeCaption);
    if (welcomeTab >= 0)
        cxPageControl1->setCurrentIndex(welcomeTab);
}

void TFrm_Main::CopyBillToNewSlip(int kind)
{
    // The copy ids serve this copy only: refused or done, they are cleared, so no later reset
    // anywhere takes another slip's lines.
    const auto clearCopyIds = qScopeGuard([] {
        CopySourceMasterId = 0;
        CopySourceDetailId = 0;
    });
    SlipWindowWasOpen = false;
    RunCommand(kind == 0 ? QStringLiteral("有明细付款开单") : QStringLiteral("无明细付款开单"));
    if (!SlipWindowWasOpen)
        return;
    SlipKind = kind;
    QMdiSubWindow *sub = MdiArea->currentSubWindow();
    QWidget *child = sub ? sub->widget() : nullptr;
    auto *menu = child ? child->findChild<QMenu *>(QStringLiteral("Pop_CopyData")) : nullptr;
    if (!menu)
        return;
    for (QAction *action : menu->actions()) {
        if (action->text().remove(QLatin1Char('&')) == QStringLiteral("复制单据")) {
            action->trigger();
            return;
        }
    }
}

// ---- idle lock ----------------------------------------------------------------------------------

bool TFrm_Main::eventFilter(QObject *watched, QEvent *event)
{
    if (IsInputEvent(event->type())) {
        m_lastInputMs = SteadyMs();
        if (event->type() == QEvent::MouseButtonRelease) {
            if (watched == StatusPanels[1])
                OpenWithShellOrTell(AppPath);
            else if (watched == StatusPanels[4])
                OpenWithShellOrTell(MakerSiteUrl);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFrm_Main::LockTMTimer()
{
    const int minutes = CurrentSession().IdleLockMinutes;
    if (minutes <= 0)
        return;
    // Measured on the steady clock: a correction of the date and time neither locks at once nor
    // puts the lock off.
    if (SteadyMs() - m_lastInputMs >= qint64(minutes) * 60 * 1000)
        RunCommand(QStringLiteral("离开锁定"));
}

// ---- shut-down ----------------------------------------------------------------------------------

void TFrm_Main::closeEvent(QCloseEvent *event)
{
    // The window stays until the application ends; a close only asks for the shut-down.
    event->ignore();
    if (m_shuttingDown)
        return;
    LockTM->stop();
    const bool updateWaiting = QFile::exists(UpdaterPath) && UpdateAbortFlag == 0;
    if (ChildrenAgreeToClose() && (updateWaiting || AskYesNo(QStringLiteral("是否确定退出系统？"))))
        StartShutdown();
    else
        LockTM->start();
}

bool TFrm_Main::ChildrenAgreeToClose()
{
    // A window may go while a question waits (its job ended and closed it): the list is guarded.
    QList<QPointer<QMdiSubWindow>> subs;
    for (QMdiSubWindow *sub : MdiArea->subWindowList(QMdiArea::CreationOrder))
        subs.append(sub);
    for (const QPointer<QMdiSubWindow> &sub : subs) {
        auto *window = sub ? qobject_cast<ModuleWindow *>(sub->widget()) : nullptr;
        if (!window || !window->HasUnsavedChanges())
            continue;
        // The operator answers about the work in front of him.
        ShowChild(sub);
        if (!window->AskDiscardChanges())
            return false;
    }
    return true;
}

void TFrm_Main::StartShutdown()
{
    m_shuttingDown = true;
    // The exit backup and the clean-up each run whatever became of the other (a failure is logged;
    // the backup reports its own), and the program ends all the same.
    RunJob(
        this, {WaitBackupText, QStringLiteral("M_10004")},
        [] {
            RunAndLogFailure([] { RunService(QStringLiteral("BackupOnExit")); }, QStringLiteral("M_10004"));
            RunAndLogFailure(ClearTmpFolder, QStringLiteral("M_10005"));
        },
        [this] { FinishShutdown(); });
}

void TFrm_Main::FinishShutdown()
{
    QCoreApplication::exit(0);
    try {
        RunUpgrader();
    } catch (...) {
    }
}
