/*
 * Checks the window that lists the records an operation failed on: how its lines are worded, that
 * it opens modally with them, and that it stays away when there are none. ShowFailedRecords does
 * not return while the window is up, so a test queues its checks on a timer first and only then
 * makes the call. The queued code runs inside the modal event loop and has to close the window, or
 * the call would never end.
 */
#include "core/work/Clt_ShowBillInfo.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs inspect on the modal window that the next call opens, then closes it with Esc.
void whenModalOpens(std::function<void(QWidget *)> inspect)
{
    // A zero timer fires only once an event loop runs, here the one of the modal window. inspect
    // is moved into the lambda because this function has returned by then.
    QTimer::singleShot(0, [inspect = std::move(inspect)] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        inspect(modal);
        QTest::keyClick(modal, Qt::Key_Escape);
    });
}

} // namespace

TEST(FailureList, LinesNameTheRowAndItsFailure)
{
    EXPECT_EQ(FailureLine(5, QStringLiteral("单据已作废，不能删除！")), QStringLiteral("序号5：单据已作废，不能删除！\r\n"));
    EXPECT_EQ(FailureExceptionLine(QStringLiteral("database is locked")),
              QStringLiteral("操作失败：database is locked！\r\n"));
}

TEST(FailureList, FiveRowsWithTheSecondAndFifthFailingShowTwoLinesFiveFirst)
{
    const QStringList failures = {QString(), QStringLiteral("删除失败！"), QString(), QString(),
                                  QStringLiteral("单据已打印，不能删除！")};
    QString lines;
    // Row numbers count from 1, the list from 0: row 5 reads failures[4] and adds its line first,
    // row 2 reads failures[1] and adds the second.
    for (int row = failures.size(); row >= 1; --row) {  // the selection is processed from last to first
        if (!failures[row - 1].isEmpty())
            lines += FailureLine(row, failures[row - 1]);
    }

    QWidget owner;
    owner.show();
    QStringList shown;
    QPointer<QWidget> list;
    whenModalOpens([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFrm_Clt_ShowBillInfo *>(modal);
        // A failed assertion leaves only this lambda, so whenModalOpens still sends Esc and the
        // modal call can return.
        ASSERT_NE(dialog, nullptr);
        list = dialog;
        EXPECT_EQ(dialog->parentWidget(), &owner);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("提示"));
        EXPECT_EQ(dialog->size(), QSize(444, 288));
        EXPECT_EQ(dialog->Label1->text() + dialog->Label2->text() + dialog->Label3->text(),
                  QStringLiteral("以下为失败的记录："));
        EXPECT_TRUE(dialog->Memo1->isReadOnly());
        EXPECT_EQ(dialog->BitBtn3->text(), QStringLiteral("退出(&C)"));
        EXPECT_EQ(dialog->focusWidget(), dialog->BitBtn3);
        shown = dialog->Memo1->toPlainText().split(QLatin1Char('\n'));
        const QString folder = qEnvironmentVariable("PAYLUMO_SNAPSHOTS");
        if (!folder.isEmpty())
            dialog->grab().save(folder + QStringLiteral("/failure-list.png"));
    });
    ShowFailedRecords(&owner, lines);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("序号5：单据已打印，不能删除！"), QStringLiteral("序号2：删除失败！")}));
    EXPECT_TRUE(list.isNull()) << "the list is freed once it was closed";
}

TEST(FailureList, NothingIsShownWhenEveryRowSucceeded)
{
    QWidget owner;
    bool opened = false;
    // Looks every 10 ms, during the call and for 30 ms after it, so a window that opens by mistake
    // is noted and closed instead of blocking the test.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    guard.start(10);
    ShowFailedRecords(&owner, QString());
    QTest::qWait(30);
    EXPECT_FALSE(opened);
}

TEST(FailureList, ExitButtonClosesIt)
{
    QWidget owner;
    bool closed = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TFrm_Clt_ShowBillInfo *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->BitBtn3, Qt::LeftButton);
        closed = !dialog->isVisible();
    });
    ShowFailedRecords(&owner, FailureExceptionLine(QStringLiteral("磁盘已满")));
    EXPECT_TRUE(closed);
}
