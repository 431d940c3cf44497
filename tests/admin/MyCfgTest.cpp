/*
 * Runs the operator's settings dialog on a stored aa_staff row and checks the places a save must
 * reach: the row, the published session and the idle lock. Each test starts with operatorObrien,
 * which makes row and session agree on the print flags. The cases are a save that works at once,
 * text that is no number, leaving by Escape, and a row deleted before the save.
 */
#include "AdminFixture.h"

#include "admin/Clt_MyCfg.h"
#include "platform/sys/Clock.h"

#include <QCheckBox>
#include <QLineEdit>

class MyCfgWindow : public AdminFixture
{
protected:
    // An operator of the other role whose name holds a quote, with idle lock off and both boxes ticked.
    void operatorObrien()
    {
        // The doubled quote is how SQL writes O'Brien; a statement that pasted the name in
        // unescaped would break on it.
        exec(QStringLiteral("insert into aa_staff(staffid,name,useflag,idlemin,printpreview,defaultprint) "
                            "values(7,'O''Brien',0,0,1,1)"));
        folder.setOperator(QStringLiteral("O'Brien"), false);
        // This is a copy, so the flags count only once it is published.
        SessionInfo session = CurrentSession();
        session.PrintPreviewFlag = true;
        session.PrintAfterSaveFlag = true;
        PublishSession(session);
    }
    // Gives minutes, preview and print-after-save in that order, or an empty list when the row is
    // gone.
    QVariantList storedRow() const
    {
        db::Connection connection(DataConnDefName);
        db::Statement query =
            connection.prepare(QStringLiteral("select idlemin,printpreview,defaultprint from aa_staff where staffid=7"));
        return query.next() ? QVariantList{query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt()}
                            : QVariantList{};
    }
};

TEST_F(MyCfgWindow, SavedIdleMinutesLockTheSessionWithoutANewLogin)
{
    operatorObrien();
    // Idle time runs on the steady clock; the keys typed into the dialog are the last input.
    const qint64 typedAt = 5000000;
    clock.setSteadyMs(typedAt);
    QString shownMinutes;
    bool previewShown = false;
    ASSERT_TRUE(runDialogCommand<TFrm_Clt_MyCfg>(QStringLiteral("我的设置"), [&](TFrm_Clt_MyCfg *dialog) {
        shownMinutes = dialog->Edit1->text();
        previewShown = dialog->CheckBox1->isChecked();
        // Selecting first makes the typed 5 replace the 0 instead of joining it.
        dialog->Edit1->selectAll();
        QTest::keyClicks(dialog->Edit1, QStringLiteral("5"));
        dialog->CheckBox1->click();
        QTest::keyClick(dialog->Edit1, Qt::Key_Return);
    }));
    EXPECT_EQ(shownMinutes, QStringLiteral("0"));
    EXPECT_TRUE(previewShown);
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
    // The click cleared the preview flag; the untouched print-after-save flag keeps its 1.
    EXPECT_EQ(storedRow(), (QVariantList{5, 0, 1}));
    const SessionInfo session = CurrentSession();
    EXPECT_EQ(session.IdleLockMinutes, 5);
    EXPECT_FALSE(session.PrintPreviewFlag);
    EXPECT_TRUE(session.PrintAfterSaveFlag);

    // The idle lock's next run uses the new minutes.
    clock.setSteadyMs(typedAt + 4 * 60000);
    // Four minutes after the last input is still under the limit of 5, so no login is asked for.
    mainWindow().LockTMTimer();
    EXPECT_TRUE(loginModes.isEmpty());
    // Six minutes is past the limit, and the lock asks for exactly one login, in mode 3.
    clock.setSteadyMs(typedAt + 6 * 60000);
    mainWindow().LockTMTimer();
    EXPECT_EQ(loginModes, QList<int>{3});
}

TEST_F(MyCfgWindow, MinutesThatAreNoNumberBecomeZeroAndEscapeKeepsEverything)
{
    operatorObrien();
    TFrm_Clt_MyCfg dialog;
    dialog.show();
    ASSERT_TRUE(workersDone());
    // Only whole numbers from 0 up survive leaving the field: 2.5 is not rounded and -5 does not
    // lose its sign, both become 0.
    const struct {
        const char *typed;
        const char *left;
    } cases[] = {{"-5", "0"}, {"abc", "0"}, {"", "0"}, {"2.5", "0"}, {"12", "12"}, {"0", "0"}};
    for (const auto &c : cases) {
        dialog.Edit1->setText(QString::fromUtf8(c.typed));
        dialog.Edit1Exit();
        EXPECT_EQ(dialog.Edit1->text(), QString::fromUtf8(c.left)) << c.typed;
    }

    // Enter on a text that is no number saves nothing and says nothing.
    dialog.Edit1->setText(QStringLiteral("x"));
    // Edit1Exit has not run here, so the handler meets the raw x; after it the text would be a
    // valid 0.
    dialog.BitBtn1Click();
    ASSERT_TRUE(workersDone());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(script.texts().isEmpty());

    // Both fields now differ from the stored row, so Escape has something to discard.
    dialog.Edit1->setText(QStringLiteral("9"));
    dialog.CheckBox2->setChecked(false);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(storedRow(), (QVariantList{0, 1, 1}));
    EXPECT_EQ(CurrentSession().IdleLockMinutes, 0);
    EXPECT_TRUE(CurrentSession().PrintAfterSaveFlag);
}

TEST_F(MyCfgWindow, AnOperatorWhoseRowIsGoneIsTold)
{
    operatorObrien();
    // The row goes before the dialog opens, yet the failed save gives the only message: loading
    // without a row says nothing.
    exec(QStringLiteral("delete from aa_staff where staffid=7"));
    TFrm_Clt_MyCfg dialog;
    dialog.show();
    ASSERT_TRUE(workersDone());
    dialog.Edit1->setText(QStringLiteral("3"));
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("保存失败！该资料不存在！")});
    EXPECT_TRUE(dialog.isVisible());
    // A failed save must leave the session as it was.
    EXPECT_EQ(CurrentSession().IdleLockMinutes, 0);
    dialog.close();
}
