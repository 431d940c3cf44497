/*
 * Checks the welcome page from the file it writes to what its links do, and then the about box.
 * The first load opens the page, so whatever it should find in the Navigator folder has to be
 * created before shown() is called. Links are followed by emitting the browser's own signal, or by
 * calling its navigation filter directly where the return value matters. What happens then is read
 * from the created forms, the script's messages and the list of opened targets.
 */
#include "ShellFixture.h"
#include "core/shell/About.h"
#include "core/shell/XT_Welcome.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTextBrowser>

namespace {

using WelcomePage = ShellFixture;

// Gives null both when no such window is open and when the window under that caption is of another
// class, so one check by the caller covers both.
TFrm_XT_Welcome *Welcome(TFrm_Main &main)
{
    return qobject_cast<TFrm_XT_Welcome *>(main.childByCaption(QStringLiteral("导航窗口")));
}

} // namespace

TEST_F(WelcomePage, ThePageIsWrittenToTheNavigatorFolderAndShown)
{
    // The page is written only into a folder that exists; the next test shows that without it the
    // page stays empty. The damaged file put there beforehand proves that an old page is replaced
    // and not kept.
    QDir(AppPath).mkpath(QStringLiteral("Navigator"));
    const QString page = QDir(AppPath).filePath(QStringLiteral("Navigator/index.html"));
    QFile stale(page);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("damaged");
    stale.close();

    TFrm_Main &main = shown();
    TFrm_XT_Welcome *welcome = Welcome(main);
    ASSERT_NE(welcome, nullptr);
    QFile written(page);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(written.readAll());
    EXPECT_EQ(html, TFrm_XT_Welcome::NavigatorPage());
    for (const auto &link : TFrm_XT_Welcome::NavigatorLinks()) {
        EXPECT_TRUE(html.contains(QStringLiteral("href=\"%1\"").arg(link.first))) << link.first.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral(">%1</span>").arg(link.second))) << link.first.toStdString();
    }
    EXPECT_EQ(welcome->CppWebBrowser1->source(), QUrl::fromLocalFile(page));
    EXPECT_TRUE(welcome->CppWebBrowser1->toPlainText().contains(QStringLiteral("单据查询")));
}

TEST_F(WelcomePage, WithoutTheNavigatorFolderThePageStaysEmptyWithoutAMessage)
{
    TFrm_Main &main = shown();
    ASSERT_NE(Welcome(main), nullptr);
    EXPECT_TRUE(Welcome(main)->CppWebBrowser1->toPlainText().isEmpty());
    EXPECT_TRUE(script.texts().isEmpty());
}

// Each of the eleven link names runs its ribbon command, with the command's right check.
TEST_F(WelcomePage, EachLinkRunsItsCommandThroughTheRightCheck)
{
    // Two links lead to the same class, so the class name alone does not tell them apart. They
    // still count as two new forms, since windows are reused by caption and not by class.
    const QMap<QString, QString> expected = {
        {"ShowForm_KHML", "TFrm_AA_CompanyList"},  {"ShowForm_CPML", "TFrm_AA_GoodsList"},
        {"ShowForm_PLDRKSJ", "TFrm_AA_InputData1"}, {"ShowForm_DJCX", "TFrm_SS_SaleQuery1"},
        {"ShowForm_YMXKD", "TFrm_AA_ModalAdd1"},   {"ShowForm_WMXKD", "TFrm_AA_ModalAdd1"},
        {"ShowForm_HZTJ", "TFrm_SS_SaleTotal1"},   {"ShowForm_MXTJ", "TFrm_SS_SaleDetail1"},
        {"ShowForm_XTSZ", "TFrm_Clt_SysCfg"},      {"ShowForm_WDSZ", "TFrm_Clt_MyCfg"},
        {"ShowForm_DYPZ", "TFrm_PR_PrintCfgList"},
    };
    TFrm_Main &main = shown();
    TFrm_XT_Welcome *welcome = Welcome(main);
    // The fixed count keeps the table above complete: a twelfth link would fail here first, and
    // not later with an empty expected class.
    ASSERT_EQ(TFrm_XT_Welcome::NavigatorLinks().size(), 11);
    for (const auto &link : TFrm_XT_Welcome::NavigatorLinks()) {
        const int before = OpenedForms().size();
        emit welcome->CppWebBrowser1->anchorClicked(QUrl(link.first));
        ASSERT_TRUE(workersDone());
        // Exactly one form per link: none would mean that the link was ignored or refused, two
        // that its command ran twice.
        ASSERT_EQ(OpenedForms().size(), before + 1) << link.first.toStdString();
        EXPECT_EQ(OpenedForms().last().className, expected.value(link.first)) << link.first.toStdString();
    }

    // The same refusal as the ribbon for an operator without the right.
    operatorWithRights(QStringLiteral("0101202"));
    script.clear();
    // The expected text is built from the same command entry that the ribbon uses, so the two
    // refusals cannot drift apart unnoticed.
    emit welcome->CppWebBrowser1->anchorClicked(QUrl(QStringLiteral("ShowForm_XTSZ")));
    EXPECT_EQ(script.lastText(), CommandRefusalText(*FindMainCommand(QStringLiteral("系统设置"))));
}

TEST_F(WelcomePage, OtherTargetsAreFilteredByTheirLastPart)
{
    struct Case {
        const char *target;
        bool cancelled;
        bool runsBillQuery;
    };
    // The part after the last slash or backslash decides, and case counts: ShowForm_DJCX runs its
    // command from any folder, showform_djcx does not. Targets ending in .html may load, and the
    // others are cancelled even when they run nothing.
    const Case cases[] = {
        {"ShowForm_DJCX", true, true},
        {"showform_djcx", true, false},
        {"file:///opt/paylumo/Navigator/ShowForm_DJCX", true, true},
        {"C:\\Navigator\\ShowForm_DJCX", true, true},
        {"other.html", false, false},
        {"http://example.org/help/page.html", false, false},
        {"images/djcx.png", true, false},
        {"ShowForm_NONE", true, false},
    };
    TFrm_Main &main = shown();
    TFrm_XT_Welcome *welcome = Welcome(main);
    for (const Case &c : cases) {
        int requests = 0;
        auto connection = QObject::connect(welcome, &TFrm_XT_Welcome::commandRequested, welcome,
                                           [&](const QString &caption) {
                                               EXPECT_EQ(caption, QStringLiteral("单据查询"));
                                               ++requests;
                                           });
        // True means that the browser must not load the target itself. A link that runs a command
        // is cancelled too, or the browser would look for a page of that name.
        EXPECT_EQ(welcome->CppWebBrowser1BeforeNavigate2(QUrl(QString::fromUtf8(c.target))), c.cancelled) << c.target;
        EXPECT_EQ(requests, c.runsBillQuery ? 1 : 0) << c.target;
        // The handler refers to this round's counter, so it must be gone before the next round.
        // Left connected, it would write to a variable that no longer exists.
        QObject::disconnect(connection);
    }
}

TEST_F(WelcomePage, AnHtmlLinkIsFollowedInsideTheProgramFolder)
{
    const QDir navigator(QDir(AppPath).filePath(QStringLiteral("Navigator")));
    navigator.mkpath(QStringLiteral("."));
    QFile other(navigator.filePath(QStringLiteral("other.html")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("<html><body>另一页</body></html>");
    other.close();

    TFrm_Main &main = shown();
    TFrm_XT_Welcome *welcome = Welcome(main);
    emit welcome->CppWebBrowser1->anchorClicked(QUrl(QStringLiteral("other.html")));
    // The relative link is resolved against the folder of the page shown, so other.html is found
    // in Navigator.
    EXPECT_EQ(welcome->CppWebBrowser1->source(), QUrl::fromLocalFile(other.fileName()));
    EXPECT_EQ(welcome->CppWebBrowser1->toPlainText(), QStringLiteral("另一页"));

    emit welcome->CppWebBrowser1->anchorClicked(QUrl(QStringLiteral("https://example.org/news.html")));
    // A web address is handed to the desktop. The list has one entry, so the local page before it
    // was not sent there.
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.org/news.html")});
}

TEST_F(WelcomePage, TheWelcomePageOnlyMinimisesWhenClosed)
{
    TFrm_Main &main = shown();
    auto *sub = qobject_cast<QMdiSubWindow *>(Welcome(main)->parentWidget());
    ASSERT_NE(sub, nullptr);
    // The frame is closed here, as its own close button would do, and not the page inside. The
    // page must survive this way too.
    sub->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(main.childCaptions(), QStringList{QStringLiteral("导航窗口")});
    EXPECT_TRUE(sub->isMinimized());
}

TEST_F(WelcomePage, TheAboutBoxShowsTheVersionAndOpensItsLinks)
{
    TFrm_Main &main = shown();
    TFrm_About about(&main);
    // show() returns at once, whereas a modal call would hold the test until someone closed the
    // box.
    about.show();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于我们"));
    EXPECT_EQ(about.LB_Ver->text(), QStringLiteral("V13.1(Build2023072701)[A10-S1]"));
    EXPECT_EQ(about.LB_OfficialURL->text(), MakerSiteUrl);
    EXPECT_EQ(about.size(), QSize(546, 358));
    EXPECT_FALSE(about.Image1->pixmap().isNull());

    QTest::mouseClick(about.LB_OfficialURL, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), MakerSiteUrl);
    QTest::mouseClick(about.LB_QQ, Qt::LeftButton);
    // The second click replaces what the first one put on the clipboard, so each text has to be
    // checked before the next click.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), TFrm_About::ChatNumber());
    EXPECT_EQ(opened, QStringList({MakerSiteUrl, TFrm_About::ChatAddress()}));
}
