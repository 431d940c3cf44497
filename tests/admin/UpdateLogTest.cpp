/*
 * Checks how the update log window draws its text, first with the shipped log and then with a
 * short hand-written one. Each test puts a file at UpdateLogPath() before it creates the window
 * meant to display it. LookAt() then samples single characters at the edges of each emphasis.
 * Positions count from 0 in the plain text, so a change to the shipped log can shift the expected
 * ones.
 */
#include "admin/Clt_UpdateLog.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitTimes.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace {

struct Look {
    bool bold = false;
    QColor colour;
};

// How the character at position (from 0) is drawn.
Look LookAt(QTextBrowser *box, int position)
{
    QTextCursor cursor(box->document());
    // charFormat() describes the character before the cursor, so the cursor goes one further:
    // position 0 is read with the cursor at 1.
    cursor.setPosition(position + 1);
    const QTextCharFormat format = cursor.charFormat();
    // Text without a colour of its own gives an invalid QColor, which is unequal to each colour
    // the tests compare with.
    return {format.fontWeight() == QFont::Bold,
            format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor()};
}

// Replaces the whole log. A failed ASSERT_TRUE leaves only this helper, and the calling test runs
// on.
void WriteLog(const QString &text)
{
    QFile file(TFrm_Clt_UpdateLog::UpdateLogPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

} // namespace

TEST(UpdateLog, ShowsTheShippedHistoryWithItsEmphases)
{
    TempProgramFolder folder;
    ASSERT_TRUE(QFile::copy(QStringLiteral(PAYLUMO_RESOURCES_DIR "/TP_updatelog13.1.txt"),
                            TFrm_Clt_UpdateLog::UpdateLogPath()));
    QPointer<TFrm_Clt_UpdateLog> window = new TFrm_Clt_UpdateLog;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kSettleMs));

    EXPECT_EQ(window->windowTitle(), QStringLiteral("升级日志"));
    EXPECT_TRUE(window->RichEdit1->isReadOnly());
    const QString text = window->RichEdit1->toPlainText();
    // The fixed positions below reach 254, so a shorter text has to stop the test here.
    ASSERT_GT(text.size(), 300);
    const QColor green(0, 128, 0), red(255, 0, 0), maroon(128, 0, 0);
    EXPECT_NE(LookAt(window->RichEdit1, 169).colour, green);
    EXPECT_EQ(LookAt(window->RichEdit1, 171).colour, green);
    EXPECT_EQ(LookAt(window->RichEdit1, 253).colour, green);
    EXPECT_NE(LookAt(window->RichEdit1, 254).colour, green);

    // The heading has 13 characters: head + 12 is its closing colon, still red, and head + 14 lies
    // past it.
    const int head = int(text.indexOf(QStringLiteral("V13.1.2 升级内容：")));
    ASSERT_GE(head, 254);
    EXPECT_TRUE(LookAt(window->RichEdit1, head).bold);
    EXPECT_EQ(LookAt(window->RichEdit1, head + 12).colour, red);
    EXPECT_FALSE(LookAt(window->RichEdit1, head + 14).bold);
    // This line has 14 characters, so release + 13 is its closing exclamation mark.
    const int release = int(text.indexOf(QStringLiteral("V13.1.0 正式版发布！")));
    ASSERT_GE(release, 0);
    EXPECT_EQ(LookAt(window->RichEdit1, release + 13).colour, maroon);
    EXPECT_TRUE(LookAt(window->RichEdit1, release + 13).bold);

    QTextCursor link(window->RichEdit1->document());
    link.setPosition(int(text.indexOf(QStringLiteral("https://"))) + 1);
    EXPECT_EQ(link.charFormat().anchorHref(), QStringLiteral("https://www.paylumo.example"));
    EXPECT_EQ(window->RichEdit1->textCursor().position(), 0);
    window->grab().save(QDir(folder.path()).filePath(QStringLiteral("updatelog.png")));
    delete window.data();
}

TEST(UpdateLog, EmphasisRulesOnShortFilesRepeatedLinesAndMissingFiles)
{
    TempProgramFolder folder;
    {
        TFrm_Clt_UpdateLog window;
        window.show();
        EXPECT_TRUE(window.RichEdit1->toPlainText().isEmpty()) << "no file: an empty window";
    }
    // The first line fills positions 0 to 13 and its break is 14. X is at 15, so the repeated line
    // starts at 17 and the V8 line at 32.
    WriteLog(QStringLiteral("V9 升级内容：正式版发布！\nX\nV9 升级内容：正式版发布！\nV8 正式版发布！\n"));
    TFrm_Clt_UpdateLog window;
    window.show();
    const QColor red(255, 0, 0), maroon(128, 0, 0);
    // Both heads on one line: a "升级内容：" line only, red for 13 characters.
    EXPECT_EQ(LookAt(window.RichEdit1, 0).colour, red);
    EXPECT_EQ(LookAt(window.RichEdit1, 12).colour, red);
    EXPECT_NE(LookAt(window.RichEdit1, 13).colour, red);
    // The repeated line is found where it first occurs, so it stays plain.
    EXPECT_FALSE(LookAt(window.RichEdit1, 17).bold);
    const int release = int(window.RichEdit1->toPlainText().indexOf(QStringLiteral("V8")));
    EXPECT_EQ(LookAt(window.RichEdit1, release).colour, maroon);
    // Shorter than 171 characters: nothing turns green.
    for (int i = 0; i < window.RichEdit1->toPlainText().size(); ++i)
        EXPECT_NE(LookAt(window.RichEdit1, i).colour, QColor(0, 128, 0)) << i;

    // A second show applies the emphases again, not on top of the first ones.
    window.hide();
    window.show();
    EXPECT_EQ(LookAt(window.RichEdit1, 0).colour, red);
    EXPECT_FALSE(LookAt(window.RichEdit1, 17).bold);
}
