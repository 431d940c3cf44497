/*
 * Drives the login window and the password dialog with simulated keys and clicks against a real
 * data file, then checks the message texts, the stored rows and the global login state. Each test
 * opens one or more windows through open(), which keeps them alive until the test ends, so several
 * program starts can follow one another on the same data. LoginOkFlag and CurrentSession() are
 * global and carry over from one window to the next. Logins run in workers, so a test waits with
 * idle() before it reads their outcome. Questions are answered through script, and the answer has
 * to be set before the click that asks.
 */
#include "LoginFixture.h"

#include "core/lookup/AA_TwoQuery.h"
#include "core/shell/Clt_LoginUser.h"
#include "core/shell/Clt_LoginUserPassword.h"
#include "core/shell/Clt_UserChangePWD.h"
#include "core/datamodule/DataFiles.h"
#include "platform/ui/PopupEdit.h"
#include "platform/ui/Worker.h"
#include "tests/support/TypeText.h"
#include "tests/support/WaitTimes.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

const QString WrongLogin = QStringLiteral("操作员或密码有误，请重新输入！");

class LoginWindowTest : public LoginFixture
{
protected:
    // The body runs before the forms and the base fixture are destroyed, so no worker is still
    // running when its form or the data folder goes away.
    ~LoginWindowTest() override
    {
        for (auto &form : forms)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !HasRunningWorkerWithin(form.get()); }, kSettleMs));
    }

    // The tests use mode 1 for the program start, 2 for a change of operator and 3 for the lock.
    // The form belongs to forms; when the vector grows it moves only the pointers, so forms
    // returned earlier stay valid.
    TFrm_Clt_LoginUser *open(int mode)
    {
        forms.push_back(std::make_unique<TFrm_Clt_LoginUser>());
        TFrm_Clt_LoginUser *form = forms.back().get();
        // Set before show(), because showing starts work and fills the window according to the
        // mode.
        form->Mode = mode;
        form->show();
        idle(form);
        return form;
    }

    // Keeps the event loop turning until no worker runs within the widget, so queued results
    // arrive too. A timeout is recorded as a failure, but the test goes on.
    static void idle(QWidget *form)
    {
        EXPECT_TRUE(QTest::qWaitFor([form] { return !HasRunningWorkerWithin(form); }, kSettleMs));
    }

    // Opens the operator list, searches for name and chooses with Enter, as the operator does.
    static void chooseOperator(TFrm_Clt_LoginUser *form, const QString &name)
    {
        form->Box_LoginUser->setFocus();
        QTest::keyClick(form->Box_LoginUser, Qt::Key_Down);
        TFrm_AA_TwoQuery *frame = form->Frm_AA_TwoQuery1;
        // The list loads twice, once on opening and once for the search text. Enter before the
        // second load has ended would choose from the old rows. A failed ASSERT leaves only this
        // helper, not the calling test.
        ASSERT_TRUE(QTest::qWaitFor([frame] { return !frame->isLoading(); }, kSettleMs));
        TypeText(frame->Edit1, name);
        ASSERT_TRUE(QTest::qWaitFor([frame] { return !frame->isLoading(); }, kSettleMs));
        QTest::keyClick(frame->Edit1, Qt::Key_Return);
    }

    static void typePasswordAndLogin(TFrm_Clt_LoginUser *form, const QString &password)
    {
        // A remembered login may have filled the box, and the typed text would otherwise be added
        // to that. An empty password types nothing and leaves the box blank.
        form->MaskEdit1->clear();
        QTest::keyClicks(form->MaskEdit1, password);
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        idle(form);
    }

    // Closed windows stay here as well, so result() and isVisible() can still be read after a
    // login.
    std::vector<std::unique_ptr<TFrm_Clt_LoginUser>> forms;
};

TEST_F(LoginWindowTest, AdministratorSetsAPasswordAndThenNeedsIt)
{
    TFrm_Clt_LoginUser *first = open(1);
    chooseOperator(first, QStringLiteral("GLY"));
    EXPECT_EQ(first->Box_LoginUser->text(), QStringLiteral("管理员"));
    // isVisibleTo() asks about the button relative to its frame, so the answer does not depend on
    // the list being closed by now.
    EXPECT_FALSE(first->Frm_AA_TwoQuery1->SpBtAdd->isVisibleTo(first->Frm_AA_TwoQuery1));
    typePasswordAndLogin(first, QString());
    EXPECT_TRUE(LoginOkFlag);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(first->result(), QDialog::Accepted);
    EXPECT_EQ(CurrentSession().OperatorName, QStringLiteral("管理员"));
    EXPECT_TRUE(CurrentSession().isAdministrator());

    TFrm_Clt_UserChangePWD dialog;
    dialog.show();
    // The dialog takes the name from the session that the first login left behind.
    EXPECT_EQ(dialog.ComboBox1->text(), QStringLiteral("管理员"));
    QTest::keyClicks(dialog.MaskEdit2, QStringLiteral("s3cret'"));
    // The repeat lacks the final apostrophe, so the two entries differ by one character; the
    // single key click further down completes it. The apostrophe also shows that a quote in a
    // password survives the way into SQL and back.
    QTest::keyClicks(dialog.MaskEdit3, QStringLiteral("s3cret"));
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(script.lastText(), QStringLiteral("两次新密码不一致，请重新输入！"));
    QTest::keyClick(dialog.MaskEdit3, Qt::Key_Apostrophe);
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    idle(&dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const QString stored = storedPassword(1).toString();
    EXPECT_NE(stored, QStringLiteral("s3cret'"));
    EXPECT_TRUE(IsPasswordDigest(stored));

    // LoginOkFlag is still true from the first login here, so the check after the wrong password
    // also shows that it is taken back.
    TFrm_Clt_LoginUser *second = open(1);
    chooseOperator(second, QStringLiteral("管理员"));
    typePasswordAndLogin(second, QStringLiteral("wrong"));
    EXPECT_EQ(script.lastText(), WrongLogin);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(LoginOkFlag);
    second->MaskEdit1->clear();
    QTest::keyClicks(second->MaskEdit1, QStringLiteral("s3cret'"));
    // Return in the password box has to log in just as the button does.
    QTest::keyClick(second->MaskEdit1, Qt::Key_Return);
    idle(second);
    EXPECT_TRUE(LoginOkFlag);
    EXPECT_FALSE(second->isVisible());
}

TEST_F(LoginWindowTest, EmptyOperatorIsRefusedWithoutALogin)
{
    TFrm_Clt_LoginUser *form = open(1);
    // Nothing is chosen, so the refusal comes within the click itself and there is no worker to
    // wait for.
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(script.lastText(), QStringLiteral("操作员不能为空，请重新选择！"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Box_LoginUser->placeholderText(), QStringLiteral("请选择操作员"));
}

TEST_F(LoginWindowTest, RememberedLoginStoresNoPasswordAndCanBeTurnedOff)
{
    exec(QStringLiteral("update aa_staff set loginpwd=?1 where staffid=1"), {MakePasswordDigest(QStringLiteral("pw"))});
    // With the table emptied first, the later query without a condition can only read what this
    // login stored.
    exec(QStringLiteral("delete from xt_userloginpwd"));
    TFrm_Clt_LoginUser *first = open(2);
    chooseOperator(first, QStringLiteral("管理员"));
    first->CheckBox1->setChecked(true);
    typePasswordAndLogin(first, QStringLiteral("pw"));
    ASSERT_TRUE(LoginOkFlag);
    const QString token = scalar(QStringLiteral("select pwd from xt_userloginpwd")).toString();
    // The token is checked against the staff number and the stored digest together, and it must
    // not be a copy of that digest.
    EXPECT_TRUE(CheckRememberedToken(token, 1, storedPassword(1))) << token.toStdString();
    EXPECT_NE(token, storedPassword(1).toString());

    TFrm_Clt_LoginUser *second = open(2);
    EXPECT_EQ(second->Box_LoginUser->text(), QStringLiteral("管理员"));
    EXPECT_TRUE(second->CheckBox1->isChecked());
    // The box holds a filler, neither empty nor the real password, and the focus sits on the login
    // button so that one key is enough.
    EXPECT_NE(second->MaskEdit1->text(), QStringLiteral("pw"));
    EXPECT_FALSE(second->MaskEdit1->text().isEmpty());
    EXPECT_TRUE(second->BitBtn1->hasFocus());
    // Unticked before the login: the filler must still count as the remembered password this once,
    // and the login then wipes the name and the token.
    second->CheckBox1->setChecked(false);
    QTest::mouseClick(second->BitBtn1, Qt::LeftButton);
    idle(second);
    ASSERT_TRUE(LoginOkFlag) << "the placeholder stands for the remembered password";
    EXPECT_EQ(scalar(QStringLiteral("select name||pwd from xt_userloginpwd")).toString(), QString());

    TFrm_Clt_LoginUser *third = open(2);
    EXPECT_TRUE(third->Box_LoginUser->text().isEmpty());
    EXPECT_TRUE(third->MaskEdit1->text().isEmpty());
    EXPECT_FALSE(third->CheckBox1->isChecked());
    EXPECT_TRUE(third->Box_LoginUser->hasFocus());
}

TEST_F(LoginWindowTest, ARememberedLoginOutlivesAChangeAndAResetOfThePassword)
{
    exec(QStringLiteral("update aa_staff set loginpwd=?1 where staffid=1"), {MakePasswordDigest(QStringLiteral("pw"))});
    TFrm_Clt_LoginUser *first = open(1);
    chooseOperator(first, QStringLiteral("管理员"));
    first->CheckBox1->setChecked(true);
    typePasswordAndLogin(first, QStringLiteral("pw"));
    ASSERT_TRUE(LoginOkFlag);

    // Changed: the next start shows the name with an empty password box and takes the new one.
    ASSERT_EQ(ChangeLoginPassword(2, QStringLiteral("pw"), QStringLiteral("neu"), 1), QString());
    // Cleared by hand, because the flag is still true from the login before and would let the
    // later check pass without a new one.
    LoginOkFlag = false;
    TFrm_Clt_LoginUser *second = open(1);
    EXPECT_EQ(second->Box_LoginUser->text(), QStringLiteral("管理员"));
    EXPECT_TRUE(second->MaskEdit1->text().isEmpty());
    EXPECT_TRUE(second->CheckBox1->isChecked());
    typePasswordAndLogin(second, QStringLiteral("neu"));
    EXPECT_TRUE(LoginOkFlag) << script.lastText().toStdString();
    // The login with the new password has renewed the token, which now fits the new digest.
    EXPECT_TRUE(CheckRememberedToken(scalar(QStringLiteral("select pwd from xt_userloginpwd")).toString(), 1,
                                     storedPassword(1)));

    // Reset to an empty password: the remembered login logs in as it is offered.
    ASSERT_EQ(ChangeLoginPassword(0, QString(), QString(), 1), QString());
    LoginOkFlag = false;
    TFrm_Clt_LoginUser *third = open(1);
    EXPECT_EQ(third->Box_LoginUser->text(), QStringLiteral("管理员"));
    QTest::mouseClick(third->BitBtn1, Qt::LeftButton);
    idle(third);
    EXPECT_TRUE(LoginOkFlag) << script.lastText().toStdString();
    // Looks through the collected texts instead of the last one, so a wrong-password message
    // followed by another would be noticed too.
    EXPECT_FALSE(script.texts().contains(WrongLogin));
}

TEST_F(LoginWindowTest, OnlyTheWindowsFaceDragsItAndItOpensCentred)
{
    TFrm_Clt_LoginUser *form = open(1);
    QSignalSpy drags(form, &TFrm_Clt_LoginUser::windowDragStarted);
    // Quick clicks into the boxes place the cursor there; the typed password lands.
    for (QWidget *box : {static_cast<QWidget *>(form->Box_LoginUser), static_cast<QWidget *>(form->MaskEdit1)}) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(24, 10));
    }
    QTest::keyClicks(form->MaskEdit1, QStringLiteral("abc"));
    EXPECT_EQ(form->MaskEdit1->text(), QStringLiteral("abc"));
    EXPECT_EQ(drags.count(), 0);
    // The clicks on the operator box may have left its list open, and an open popup could take the
    // presses meant for the window's face.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();

    // Raised before each comparison: the first face expects 1 signal in total, the fifth expects
    // 5. A face that starts no drag, or two, fails at its own name.
    int expected = 0;
    for (QWidget *face : {static_cast<QWidget *>(form->Image1), static_cast<QWidget *>(form->Image2),
                          form->GridPanel1, static_cast<QWidget *>(form->LB_User),
                          static_cast<QWidget *>(form->LB_Password)}) {
        QTest::mousePress(face, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseRelease(face, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(drags.count(), ++expected) << face->objectName().toStdString() << " drags the window once";
    }

    // QRect::center() rounds down for even sizes, so a width of 100 from 0 gives 49. A total
    // distance of 2 leaves one pixel for each axis.
    const QPoint centre = form->screen()->availableGeometry().center();
    EXPECT_LE((form->geometry().center() - centre).manhattanLength(), 2);
    form->hide();
    // Moved while hidden, so only the following show() can bring it back to the centre.
    form->move(0, 0);
    form->show();
    EXPECT_LE((form->geometry().center() - centre).manhattanLength(), 2) << "centred again on the next start";
}

TEST_F(LoginWindowTest, LockKeepsTheOperatorAndCancellingAsksBeforeEnding)
{
    exec(QStringLiteral("update aa_staff set loginpwd=?1 where staffid=1"), {MakePasswordDigest(QStringLiteral("pw"))});
    // The lock needs somebody in the session; this puts the operator there without a login.
    folder.setOperator(QStringLiteral("管理员"), true);
    TFrm_Clt_LoginUser *form = open(3);
    QSignalSpy shutdown(form, &TFrm_Clt_LoginUser::shutdownRequested);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("离开锁定"));
    EXPECT_EQ(form->Box_LoginUser->text(), QStringLiteral("管理员"));
    EXPECT_FALSE(form->Box_LoginUser->isEnabled());
    EXPECT_FALSE(form->CheckBox1->isEnabled());
    typePasswordAndLogin(form, QStringLiteral("nope"));
    EXPECT_EQ(script.lastText(), WrongLogin);
    EXPECT_TRUE(form->isVisible());

    script.answerNo();
    QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
    EXPECT_EQ(script.lastText(), QStringLiteral("是否确定退出系统？"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(shutdown.count(), 0);
    script.answerYes();
    QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(shutdown.count(), 1);
    EXPECT_FALSE(LoginOkFlag);

    TFrm_Clt_LoginUser *again = open(3);
    typePasswordAndLogin(again, QStringLiteral("pw"));
    EXPECT_TRUE(LoginOkFlag);
    // Counts only rows with a name, so an empty row left in the table does not matter.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from xt_userloginpwd where name<>''")).toInt(), 0)
        << "the lock never remembers a login";
}

TEST_F(LoginWindowTest, CancelledChangeOfOperatorKeepsTheSession)
{
    folder.setOperator(QStringLiteral("管理员"), true);
    addStaff(2, QStringLiteral("出纳"), QVariant());
    TFrm_Clt_LoginUser *form = open(2);
    chooseOperator(form, QStringLiteral("出纳"));
    script.answerYes();
    QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
    EXPECT_EQ(script.lastText(), QStringLiteral("是否确定取消更换操作员？"));
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(LoginOkFlag);
    // Choosing 出纳 changed only the box; the session changes with a login, not with a choice.
    EXPECT_EQ(CurrentSession().OperatorName, QStringLiteral("管理员"));
    EXPECT_TRUE(CurrentSession().isAdministrator());
}

TEST_F(LoginWindowTest, StartupEndsWhenTheUpgradeFails)
{
    db::DefineConnection(QStringLiteral("update_writer"), {UpdateFilePath(AppPath), DatabasePassword(), false});
    {
        db::Connection update(QStringLiteral("update_writer"));
        // Dropping a missing table fails for certain. The statement belongs to version 4 and the
        // file is set to 3 below, so it is due at this start.
        update.exec(QStringLiteral("insert into detaildb(recid,content,flag,versionno) values(1100,'drop table no_such_table',1,4)"));
    }
    exec(QStringLiteral("update xt_accountset set cfgvalues='3' where cfgkey='dbver'"));
    TFrm_Clt_LoginUser *form = open(1);
    EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("系统启动失败！详细信息：")));
    EXPECT_TRUE(script.lastText().contains(QStringLiteral("1100"))) << script.lastText().toStdString();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_FALSE(LoginOkFlag);
    // The failed upgrade must leave the version at 3, so that the next start tries again.
    EXPECT_EQ(scalar(QStringLiteral("select cfgvalues from xt_accountset where cfgkey='dbver'")).toString(), QStringLiteral("3"));
}

TEST_F(LoginWindowTest, ResetToEmptyPasswordAsksFirst)
{
    exec(QStringLiteral("update aa_staff set loginpwd=?1 where staffid=1"), {MakePasswordDigest(QStringLiteral("pw"))});
    folder.setOperator(QStringLiteral("管理员"), true);
    TFrm_Clt_UserChangePWD dialog;
    dialog.show();
    const QVariant before = storedPassword(1);
    script.answerNo();
    QTest::mouseClick(dialog.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(script.lastText(), QStringLiteral("是否确定重置登陆密码为空？"));
    EXPECT_EQ(storedPassword(1), before);
    script.answerYes();
    QTest::mouseClick(dialog.SpeedButton1, Qt::LeftButton);
    idle(&dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(CheckPassword(storedPassword(1), QString()), PasswordCheck::Accepted);
    EXPECT_EQ(CheckPassword(storedPassword(1), QStringLiteral("pw")), PasswordCheck::Rejected);

    // After the reset the stored password is empty, so the former one, typed as the old password,
    // has to be refused and the dialog stays open.
    TFrm_Clt_UserChangePWD wrongOld;
    wrongOld.show();
    QTest::keyClicks(wrongOld.MaskEdit1, QStringLiteral("pw"));
    QTest::mouseClick(wrongOld.BitBtn1, Qt::LeftButton);
    idle(&wrongOld);
    EXPECT_EQ(script.lastText(), QStringLiteral("旧密码错误！"));
    EXPECT_TRUE(wrongOld.isVisible());
}

} // namespace
