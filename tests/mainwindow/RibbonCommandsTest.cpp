/*
 * Runs the commands of the main window's ribbon and application menu and checks what the operator
 * gets: a window, a message, a started program or an opened file. The command table drives the
 * broad checks, while single tests cover rights, dialog start values, tool workers and the desktop
 * opener. The fixture records opened forms, messages, opened targets and started programs, and a
 * test clears a record where an earlier entry would blur the result. Commands that start a worker
 * are followed by a wait before their effect is checked.
 */
#include "ShellFixture.h"
#include "core/shell/MainCommands.h"
#include "core/shell/Rights.h"
#include "platform/ui/Ribbon.h"
#include "tests/support/ErrorLogText.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

using RibbonCommands = ShellFixture;

// Separators become empty strings, so an expected list also fixes where the groups are divided.
QStringList MenuCaptions(QMenu *menu)
{
    QStringList captions;
    for (QAction *action : menu->actions())
        captions << (action->isSeparator() ? QString() : action->text());
    return captions;
}

// What the operator sees after running a command: the message box text, or what opened.
QString Outcome(DialogScript &script, int formsBefore)
{
    // A message wins over an opened form, so the messages have to be cleared before the command
    // runs; otherwise the text of an earlier command would be reported.
    if (!script.texts().isEmpty())
        return script.lastText();
    // Forms are recorded over the whole test, so only growth since the count taken before the
    // command means that this command opened one.
    if (OpenedForms().size() > formsBefore)
        return QStringLiteral("opened ") + OpenedForms().last().className;
    return QStringLiteral("nothing");
}

} // namespace

// An empty string in the button lists is a separator, as in the menu list.
TEST_F(RibbonCommands, TheRibbonShowsTheTabsGroupsAndMenuOfTheCommandTable)
{
    TFrm_Main &main = window();
    Ribbon *ribbon = main.ribbon();
    EXPECT_EQ(ribbon->tabCaptions(), QStringList({"基础数据", "业务", "工具", "窗口", "帮助"}));
    EXPECT_EQ(ribbon->buttonCaptions(0), QStringList({"系统字典", "", "部门目录", "员工目录", "", "收款单位分类",
                                                      "收款单位目录", "导入收款单位", "", "付款项目分类", "付款项目目录",
                                                      "导入付款项目", "付款模板", "", "退出系统"}));
    EXPECT_EQ(ribbon->buttonCaptions(4), QStringList({"在线升级", "升级日志", "使用说明", "", "官方网站", "", "关于我们"}));
    EXPECT_EQ(ribbon->applicationButton()->text(), QStringLiteral("系统"));
    EXPECT_EQ(MenuCaptions(ribbon->applicationButton()->menu()),
              QStringList({"公司信息", "", "系统设置", "系统日志", "", "更改登陆密码", "更换操作员", "离开锁定", "",
                           "退出系统"}));
    EXPECT_EQ(main.commandAction(QStringLiteral("离开锁定"))->shortcut(), QKeySequence(Qt::Key_F12));
    // The place is passed along with the caption because a caption alone can be ambiguous: 退出系统
    // stands both on the first tab and in the application menu.
    for (const MainCommand &command : MainCommands())
        EXPECT_FALSE(main.commandAction(command.caption, command.place)->icon().isNull()) << command.caption.toStdString();
}

// The enabled state is compared for the whole table in both directions: a registered module must
// be enabled and an unregistered one disabled.
TEST_F(RibbonCommands, ACommandWhoseModuleIsNotRegisteredIsDisabled)
{
    TFrm_Main &main = shown();
    for (const MainCommand &command : MainCommands()) {
        const bool registered = !NotRegistered().contains(command.registryName);
        EXPECT_EQ(main.commandAction(command.caption, command.place)->isEnabled(), registered)
            << command.caption.toStdString();
    }
    // Running such a command by its caption, past the disabled button, must not open anything
    // either: the navigation window stays the only child.
    main.RunCommand(QStringLiteral("升级日志"));
    EXPECT_EQ(main.childCaptions(), QStringList{QStringLiteral("导航窗口")});
}

// Every command with a right or the administrator check, run by an operator with a few rights and
// by an administrator without any right rows.
TEST_F(RibbonCommands, EachCheckedCommandOpensOrShowsItsOwnRefusal)
{
    const QString refusalStart = QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在");
    // The two refusals the rights rules write out whole, to guard the words and their order.
    const MainCommand *dictionary = FindMainCommand(QStringLiteral("系统字典"));
    // The loop below takes its expected texts from CommandRefusalText itself, so it could not
    // notice wrong wording; these two literals can. One names a missing right, the other the
    // administrator flag.
    EXPECT_EQ(CommandRefusalText(*dictionary),
              refusalStart + QStringLiteral("员工目录->员工资料->系统字典中添加【浏览】权限！"));
    EXPECT_EQ(CommandRefusalText(*FindMainCommand(QStringLiteral("系统设置"))),
              refusalStart + QStringLiteral("基础数据->员工目录->员工资料中勾选管理员标志！"));

    // Codes are joined by dashes and looked up as substrings. The operator holds three of them, so
    // the pass meets both allowed and refused commands.
    const QString rights = QStringLiteral("0101002-0100302-0101202");
    for (bool administrator : {false, true}) {
        if (administrator)
            folder.setOperator(QStringLiteral("管理员"), true);
        else
            operatorWithRights(rights);
        TFrm_Main &w = shown();
        for (const MainCommand &command : MainCommands()) {
            // Left out are commands open to everyone, those that are disabled for want of a
            // module, and tool workers, which open no form and have a test of their own.
            if (command.access == CommandAccess::Everyone || NotRegistered().contains(command.registryName)
                || command.kind == CommandKind::ToolWorker)
                continue;
            script.clear();
            const int formsBefore = OpenedForms().size();
            w.commandAction(command.caption, command.place)->trigger();
            ASSERT_TRUE(workersDone());
            // An administrator may do everything without a single right row. An operator needs the
            // command's code, and a command that asks for an administrator is refused whatever
            // codes he holds.
            const bool allowed = administrator
                                 || (command.access == CommandAccess::Right && rights.contains(command.rightCode));
            const QString expected = allowed ? QStringLiteral("opened ") + command.registryName : CommandRefusalText(command);
            EXPECT_EQ(Outcome(script, formsBefore), expected)
                << command.caption.toStdString() << (administrator ? " (administrator)" : " (operator)");
        }
        // The next pass logs in as someone else, so it must not go on with the window made for
        // this operator.
        main.reset();
    }
}

// The single right held is enough for the three slip windows but not for the import, which asks
// for 新增. The refusal must name the import's own module, not that of the slips.
TEST_F(RibbonCommands, TheRefusalOfTheSlipImportNamesItsModuleAndOperation)
{
    operatorWithRights(QStringLiteral("0101002"));
    TFrm_Main &main = shown();
    main.RunCommand(QStringLiteral("批量导入付款单"));
    EXPECT_EQ(script.lastText(), QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在"
                                                "员工目录->员工资料->导入付款单中添加【新增】权限！"));
    for (const QString &slip : {QStringLiteral("批量付款开单"), QStringLiteral("有明细付款开单"), QStringLiteral("无明细付款开单")})
        main.RunCommand(slip);
    // Child windows are listed in the order they were opened, after the navigation window.
    EXPECT_EQ(main.childCaptions(), QStringList({"导航窗口", "批量付款开单", "有明细付款开单", "无明细付款开单"}));
}

// Each dialog is recorded as it is opened, with its properties, its owner and whether the idle
// lock was running at that moment. The import dialogs run with the lock stopped and the others
// with it active; after closing, it must be active in every case.
TEST_F(RibbonCommands, DialogsGetTheirStartValuesAndTheirAfterSteps)
{
    TFrm_Main &main = shown();
    struct Case {
        QString caption;
        QVariantMap properties;
        QString title;
        bool ownedByMain;
        bool idleLockRunning;
    };
    const Case cases[] = {
        {QStringLiteral("收款单位分类"),
         {{"PickMode", 0}, {"TypeKeyField", "companytypeid"}, {"TypeTable", "aa_companytype"}},
         QStringLiteral("收款单位分类"), true, true},
        {QStringLiteral("付款项目分类"),
         {{"PickMode", 0}, {"TypeKeyField", "goodstypeid"}, {"TypeTable", "aa_goodstype"}},
         QStringLiteral("付款项目分类"), true, true},
        {QStringLiteral("导入收款单位"), {{"InputKind", 1}}, QString(), true, false},
        {QStringLiteral("导入付款项目"), {{"InputKind", 0}}, QString(), true, false},
        {QStringLiteral("批量导入付款单"), {{"InputKind", 2}}, QString(), true, false},
        {QStringLiteral("公司信息"), {{"Mode", 1}}, QString(), false, true},
        {QStringLiteral("部门目录"), {}, QString(), true, true},
    };
    for (const Case &c : cases) {
        // Without a running timer at the start, neither a pause nor the later restart would prove
        // anything.
        ASSERT_TRUE(main.lockTimer()->isActive()) << c.caption.toStdString();
        main.RunCommand(c.caption);
        ASSERT_TRUE(workersDone());
        const OpenedForm form = OpenedForms().last();
        QVariantMap shown = form.properties;
        // SavedFlag is not one of the start values listed in the table, so it is taken out before
        // the maps are compared.
        shown.remove(QStringLiteral("SavedFlag"));
        EXPECT_EQ(shown, c.properties) << c.caption.toStdString();
        // An empty title in the table means that the title is not checked, not that it must be
        // empty.
        if (!c.title.isEmpty()) {
            EXPECT_EQ(form.title, c.title) << c.caption.toStdString();
        }
        EXPECT_EQ(form.ownedByMain, c.ownedByMain) << c.caption.toStdString();
        EXPECT_EQ(form.idleLockRunning, c.idleLockRunning) << c.caption.toStdString();
        EXPECT_TRUE(main.lockTimer()->isActive()) << c.caption.toStdString();
    }

    main.RunCommand(QStringLiteral("在线升级"));
    EXPECT_EQ(OpenedForms().last().updateMode, 1);

    // A settings dialog closed without saving starts no reload; a saved one reloads.
    for (const QString &caption : {QStringLiteral("系统设置"), QStringLiteral("公司信息")}) {
        // The saved round of the previous caption leaves the flag at 1, so it is cleared before
        // each dialog.
        main.SettingsReloadFlag = 0;
        // The title stored here differs from the one on screen and reaches the caption only
        // through a reload. It therefore tells whether closing the dialog started one.
        replaceSettings({{QStringLiteral("softname"), caption}});
        NextDialogSaves = false;
        main.RunCommand(caption);
        ASSERT_TRUE(workersDone());
        EXPECT_EQ(main.SettingsReloadFlag, 0) << caption.toStdString();
        EXPECT_NE(main.windowTitle(), caption);
        NextDialogSaves = true;
        main.RunCommand(caption);
        ASSERT_TRUE(workersDone());
        EXPECT_EQ(main.SettingsReloadFlag, 1) << caption.toStdString();
        EXPECT_EQ(main.windowTitle(), caption);
    }
}

// The default is changed after the window has loaded, so 现金 can only come from a second read of
// the slip defaults, made once the dictionary closes.
TEST_F(RibbonCommands, TheDictionaryReloadsTheSlipDefaultsWhenItCloses)
{
    TFrm_Main &main = shown();
    exec(QStringLiteral("update aa_chargetype set defaultflag=0"));
    exec(QStringLiteral("update aa_chargetype set defaultflag=1 where name='现金'"));
    main.RunCommand(QStringLiteral("系统字典"));
    EXPECT_EQ(CurrentBillDefaults().DefaultPayMethod, QStringLiteral("现金"));
}

// The first two services succeed and the third fails. Success and failure must end alike: one
// message, the main window enabled, no wait request left and the idle lock running again.
TEST_F(RibbonCommands, ToolCommandsRunTheirServiceBehindTheWaitWindowAndSayTheResult)
{
    TFrm_Main &main = shown();
    struct Case {
        QString caption;
        QString message;
    };
    for (const Case &c : {Case{QStringLiteral("刷新主键值"), QStringLiteral("刷新成功！")},
                          Case{QStringLiteral("刷新首拼码"), QStringLiteral("刷新了3行首拼码！")},
                          Case{QStringLiteral("压缩数据"), QStringLiteral("压缩失败！")}}) {
        script.clear();
        main.RunCommand(c.caption);
        ASSERT_TRUE(workersDone());
        EXPECT_EQ(script.texts(), QStringList{c.message}) << c.caption.toStdString();
        EXPECT_TRUE(main.isEnabled());
        EXPECT_EQ(SharedWaitCount(), 0);
        EXPECT_TRUE(main.lockTimer()->isActive()) << c.caption.toStdString();
    }
    // Each service ran exactly once, in the order of the commands; the failed one was not tried
    // again.
    EXPECT_EQ(ServicesRun(), QStringList({"RefreshTableKeys", "RefreshNameCodes", "CompactDatabase"}));
    // The operator sees only the short failure text, while the cause goes to the error log.
    EXPECT_TRUE(ErrorLogText().contains(QStringLiteral("[M_10000] [0_0_0] disk full"))) << "the failure is logged";
}

TEST_F(RibbonCommands, FolderHelpAndWebCommandsUseTheDesktop)
{
    TFrm_Main &main = shown();
    main.RunCommand(QStringLiteral("安装目录"));
    main.RunCommand(QStringLiteral("错误日志"));
    main.RunCommand(QStringLiteral("官方网站"));
    EXPECT_EQ(opened, QStringList({AppPath, QDir(AppPath).filePath(QStringLiteral("ErrorLog")), MakerSiteUrl}));
    // The log folder exists after the command, so there is something for the desktop to open.
    EXPECT_TRUE(QDir(QDir(AppPath).filePath(QStringLiteral("ErrorLog"))).exists());

    opened.clear();
    // Without a manual in the program folder the operator gets a message and the desktop is not
    // asked at all.
    main.RunCommand(QStringLiteral("使用说明"));
    EXPECT_EQ(script.lastText(), QStringLiteral("使用说明文件不存在！"));
    EXPECT_TRUE(opened.isEmpty());
    // An empty file is enough, since the command looks only for its presence.
    QFile manual(QDir(AppPath).filePath(QStringLiteral("使用说明.doc")));
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.close();
    main.RunCommand(QStringLiteral("使用说明"));
    EXPECT_EQ(opened, QStringList{manual.fileName()});
}

TEST_F(RibbonCommands, TheShippedManualOpensAndADesktopWithoutAViewerIsNamed)
{
    TFrm_Main &main = shown();
    QFile shipped(QStringLiteral(PAYLUMO_MANUAL_FILE));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(shipped.readAll());
    // Some chapter titles and an embedded PNG are looked for, so a manual that lost a chapter or
    // its inline pictures fails here.
    for (const char *chapter : {"首次登录与公司信息", "套打预印票据", "查看导入模板", "恢复数据", "data:image/png;base64,"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(chapter))) << chapter;
    const QString manual = QDir(AppPath).filePath(QStringLiteral("使用说明.html"));
    ASSERT_TRUE(QFile::copy(shipped.fileName(), manual));

    // The message count is taken first, so the check after the command shows that a successful
    // opening stays silent.
    const qsizetype messages = script.texts().size();
    main.RunCommand(QStringLiteral("使用说明"));
    EXPECT_EQ(opened, QStringList{manual});
    EXPECT_EQ(script.texts().size(), messages);

    // Nothing on this desktop opens a file: the operator learns which file or folder to open.
    desktopOpens = false;
    // From here the opener reports failure. The message must end with the full path so that the
    // operator can open the file by hand, and the same holds for a folder.
    main.RunCommand(QStringLiteral("使用说明"));
    EXPECT_EQ(script.lastText(), CannotOpenText(manual));
    EXPECT_TRUE(script.lastText().endsWith(manual));
    main.RunCommand(QStringLiteral("错误日志"));
    EXPECT_EQ(script.lastText(), CannotOpenText(QDir(AppPath).filePath(QStringLiteral("ErrorLog"))));
}

// xdg-open starts also where nothing on the desktop opens a file, and says so only by its exit
// status: the operator is told which file or address to open by hand, whichever command it was.
TEST_F(RibbonCommands, AnOpenerThatHasNothingToOpenWithIsNamedToo)
{
    TFrm_Main &main = shown();
    const QString manual = QDir(AppPath).filePath(QStringLiteral("使用说明.html"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PAYLUMO_MANUAL_FILE), manual));
    QTemporaryDir bin;
    const QString failing = bin.filePath(QStringLiteral("failing"));
    const QString asked = bin.filePath(QStringLiteral("asked.txt"));
    // A small script named xdg-open takes the place of the real one. It notes each target it is
    // asked for and succeeds until the file 'failing' exists; then it exits with status 3.
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write(QStringLiteral("#!/bin/sh\n"
                                "echo \"$1\" >> '%1'\n"
                                "[ -e '%2' ] || exit 0\n"
                                "echo \"xdg-open: no method available for opening '$1'\" >&2\n"
                                "exit 3\n")
                     .arg(asked, failing)
                     .toUtf8());
    // Closing writes the text out, and Linux refuses to run a file that is still open for writing.
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The guard puts PATH back however the test ends, including at a failed ASSERT, so later tests
    // in the same process are not affected.
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
    // The script's folder goes in front so that it is found first, with the usual folders still
    // behind it.
    qputenv("PATH", bin.path().toUtf8() + ':' + path);
    // An empty opener replaces the fixture's recording one, so the commands really start xdg-open
    // from PATH.
    SetShellOpener({});

    main.RunCommand(QStringLiteral("使用说明"));
    EXPECT_TRUE(script.texts().isEmpty()) << "the opener opened it";

    // Creating this file is the switch: the same script now fails on every call.
    QFile(failing).open(QIODevice::WriteOnly);
    struct Case {
        QString command;
        QString target;
    };
    for (const Case &c : {Case{QStringLiteral("使用说明"), manual}, Case{QStringLiteral("官方网站"), MakerSiteUrl}}) {
        main.RunCommand(c.command);
        EXPECT_EQ(script.lastText(), CannotOpenText(c.target)) << c.command.toStdString();
    }
    // One message for each of the two failures, and none for the opening that worked before them.
    EXPECT_EQ(script.texts().size(), 2);
    QFile log(asked);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The manual appears twice, once opened and once refused, then the site. Each command
    // therefore asked the opener once, without a retry.
    EXPECT_EQ(QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts), QStringList({manual, manual, MakerSiteUrl}));
}

// PATH decides whether a calculator is found. With only the temporary folder on it, the program
// there is started by its full path and no message appears.
TEST_F(RibbonCommands, TheCalculatorStartsWhenOneIsInstalled)
{
    TFrm_Main &main = shown();
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir bin;
    QFile calculator(bin.filePath(QStringLiteral("galculator")));
    ASSERT_TRUE(calculator.open(QIODevice::WriteOnly));
    calculator.write("#!/bin/sh\n");
    calculator.close();
    calculator.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    qputenv("PATH", bin.path().toUtf8());
    main.RunCommand(QStringLiteral("计算器"));
    EXPECT_EQ(started, QStringList{calculator.fileName()});
    EXPECT_TRUE(script.texts().isEmpty());

    started.clear();
    // The temporary folder object is destroyed at the end of this statement and takes its folder
    // with it. PATH then names a folder that does not exist, and no calculator can be found.
    qputenv("PATH", QTemporaryDir().path().toUtf8());
    main.RunCommand(QStringLiteral("计算器"));
    // Restored before the checks, so a failing one does not leave the process without its search
    // path.
    qputenv("PATH", path);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(script.lastText(), QStringLiteral("当前系统未安装计算器！"));
}
