/*
 * Tests the company information dialog as a start-up prompt, as a menu command and on its own,
 * with a real database behind it. The fixture lends its data module to the global Clt_DM1 for the
 * length of a test. Tests fill in the dialog's fields, click save, and compare three things: the
 * messages in script, the rows read back by companyRows(), and SavedFlag or the session's company
 * name. Rows are prepared before the dialog or main window loads them, since each test depends on
 * what was read at that moment.
 */
#include "AdminFixture.h"

#include "admin/Clt_UserInfo.h"
#include "core/datamodule/Clt_DM2.h"
#include "core/start/ZEB131Clt.h"
#include "tests/support/ShownLinks.h"
#include "tests/support/TypeText.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

class UserInfoWindow : public AdminFixture
{
protected:
    // The global points at a member, so it is cleared in the destructor body, before that member
    // is destroyed.
    UserInfoWindow() { Clt_DM1 = &dataModule; }
    ~UserInfoWindow() override { Clt_DM1 = nullptr; }

    // Reads the table itself, so a test sees what was stored and not what the dialog displays. A
    // row looks like 2|后来的公司||第二行, where a column that was never filled appears as empty text.
    QStringList companyRows() const
    {
        db::Connection connection(DataConnDefName);
        db::Statement query = connection.prepare(
            QStringLiteral("select userinfoid,username,linkman,remark from xt_userinfo order by userinfoid"));
        QStringList rows;
        while (query.next())
            rows << QStringLiteral("%1|%2|%3|%4").arg(query.value(0).toString(), query.value(1).toString(),
                                                       query.value(2).toString(), query.value(3).toString());
        return rows;
    }

    // Runs the start-up prompt; answer gets the dialog when it comes. Returns whether it came.
    bool promptAtStartup(std::function<void(TFrm_Clt_UserInfo *)> answer)
    {
        // The watcher has to exist before the prompt is started, because a modal dialog holds up
        // the call until it is answered.
        ModalWatcher<TFrm_Clt_UserInfo> watcher(std::move(answer), ModalWatcher<TFrm_Clt_UserInfo>::NoWorkerRuns);
        AskCompanyInfoAtStartup();
        EXPECT_TRUE(workersDone());
        return watcher.answered();
    }

    TClt_DM1 dataModule;
};

TEST_F(UserInfoWindow, StartupPromptsAnAdministratorUntilARealNameIsSaved)
{
    UserInfoFirstShow = true;
    folder.setOperator(QStringLiteral("张三"), false);
    // The operator is no administrator here, so the empty answer is not expected to be called.
    EXPECT_FALSE(promptAtStartup([](TFrm_Clt_UserInfo *) {}));

    folder.setOperator(QStringLiteral("管理员"), true);
    QString caption, closeText, shownName;
    bool closeBox = true;
    QWidget sentinel;
    // Starts with a real widget, so the later nullptr can only come from the dialog. closeBox
    // starts as true for the same reason.
    QWidget *parent = &sentinel;
    EXPECT_TRUE(promptAtStartup([&](TFrm_Clt_UserInfo *dialog) {
        caption = dialog->windowTitle();
        closeText = dialog->BitBtn1->text();
        closeBox = dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint);
        shownName = dialog->Edit3->text();
        parent = dialog->parentWidget();
        // "下次再说" leaves it for the next start.
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    }));
    EXPECT_EQ(caption, QStringLiteral("请填写您的公司或个人信息"));
    EXPECT_EQ(closeText, QStringLiteral("下次再说(&C)"));
    EXPECT_FALSE(closeBox);
    EXPECT_EQ(shownName, QStringLiteral("Corvane付款单打印系统用户"));
    EXPECT_EQ(parent, nullptr) << "the prompt stands alone before the main window exists";
    // The flag is cleared after one prompt, yet the next call prompts again: the default company
    // name is still stored, as nothing was saved.
    EXPECT_FALSE(UserInfoFirstShow);

    EXPECT_TRUE(promptAtStartup([&](TFrm_Clt_UserInfo *dialog) {
        // An empty name gets its own message. The other three contain Corvane as the whole name,
        // in the middle and at the end, and each is refused with the dialog left open.
        for (const QString &name : {QString(), QStringLiteral("Corvane"), QStringLiteral("北京Corvane公司"),
                                    QStringLiteral("公司Corvane")}) {
            dialog->Edit3->setText(name);
            QTest::mouseClick(dialog->BitBtn2, Qt::LeftButton);
            EXPECT_TRUE(dialog->isVisible());
        }
        dialog->Edit3->setText(QStringLiteral("示例有限公司"));
        // Enter in the name field must pass the focus on and not trigger a button, or the dialog
        // would save before the contact is typed.
        QTest::keyClick(dialog->Edit3, Qt::Key_Return);
        EXPECT_EQ(dialog->focusWidget(), dialog->Edit1) << "Enter moves on";
        TypeText(dialog->Edit1, QStringLiteral("王五"));
        QTest::mouseClick(dialog->BitBtn2, Qt::LeftButton);
    }));
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("公司名称不能为空，请重新输入！"),
                                           QStringLiteral("请正确填写您的公司或个人信息！"),
                                           QStringLiteral("请正确填写您的公司或个人信息！"),
                                           QStringLiteral("请正确填写您的公司或个人信息！")}))
        << "the start-up prompt says no 保存成功";
    EXPECT_EQ(companyRows(), QStringList{QStringLiteral("1|示例有限公司|王五|")}) << "the one row is updated";

    // Same operator as before, so only the saved name can make the difference.
    EXPECT_FALSE(promptAtStartup([](TFrm_Clt_UserInfo *) {})) << "a real name ends the prompt";
}

TEST_F(UserInfoWindow, SavedFromTheMenuTheCompanyNameIsReloadedAtOnce)
{
    // With a second, newer row the window and the session still agree on the oldest one.
    exec(QStringLiteral("update xt_userinfo set username='旧公司',remark='第一行 http://www.jiu.cn'"));
    exec(QStringLiteral("insert into xt_userinfo(userinfoid,username,remark) values(2,'后来的公司','第二行')"));
    UserInfoFirstShow = false;
    // The main window comes after the rows are changed, so the session starts with the old
    // company's name.
    mainWindow();
    EXPECT_EQ(CurrentCompany().CompanyName, QStringLiteral("旧公司"));
    QString caption, memo;
    QStringList links;
    QWidget *parent = nullptr;
    ASSERT_TRUE(runDialogCommand<TFrm_Clt_UserInfo>(QStringLiteral("公司信息"), [&](TFrm_Clt_UserInfo *dialog) {
        caption = dialog->windowTitle();
        memo = dialog->Memo1->toPlainText();
        links = ShownLinks(dialog->Memo1);
        dialog->grab().save(QDir::temp().filePath(QStringLiteral("paylumo_user_info.png")));
        parent = dialog->parentWidget();
        // The apostrophes here and in the memo would break a statement that pasted the text
        // between quotes, so they have to arrive in the table unchanged.
        dialog->Edit3->setText(QStringLiteral("O'Brien's 商贸"));
        dialog->Memo1->setPlainText(QStringLiteral("简介'一'"));
        QTest::mouseClick(dialog->BitBtn2, Qt::LeftButton);
    }));
    EXPECT_EQ(caption, QStringLiteral("公司信息"));
    EXPECT_EQ(memo, QStringLiteral("第一行 http://www.jiu.cn"));
    EXPECT_EQ(links, QStringList{QStringLiteral("http://www.jiu.cn")}) << "公司简介 shows its address as a link";
    EXPECT_EQ(parent, main.get());
    // From the menu a save is confirmed, unlike at start-up.
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("保存成功！")});
    // Only the row that was loaded may change, and the newer company keeps its values.
    EXPECT_EQ(companyRows(), (QStringList{QStringLiteral("1|O'Brien's 商贸||简介'一'"),
                                          QStringLiteral("2|后来的公司||第二行")}));
    EXPECT_EQ(CurrentCompany().CompanyName, QStringLiteral("O'Brien's 商贸")) << "the name the slips print";
}

TEST_F(UserInfoWindow, AnEmptyTableGetsItsFirstRowAndAFailedSaveIsNeverSuccess)
{
    exec(QStringLiteral("delete from xt_userinfo"));
    // The update covers an existing key row and the insert a missing one, so maxkey is 40 either
    // way and the new company gets 41.
    exec(QStringLiteral("update xt_tablekey set maxkey=40 where tablename='xt_userinfo'"));
    exec(QStringLiteral("insert into xt_tablekey(tablename,maxkey) select 'xt_userinfo',40 "
                        "where not exists(select 1 from xt_tablekey where tablename='xt_userinfo')"));
    TFrm_Clt_UserInfo dialog;
    dialog.setMode(0);
    dialog.show();
    ASSERT_TRUE(workersDone());
    EXPECT_TRUE(dialog.Edit3->text().isEmpty());
    dialog.Edit3->setText(QStringLiteral("新公司"));
    QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.property("SavedFlag").toBool());
    EXPECT_EQ(companyRows(), QStringList{QStringLiteral("41|新公司||")});

    // A second dialog that loaded nothing (the table had gone) must not add a second company.
    TFrm_Clt_UserInfo late;
    // The table is away only while the dialog loads, and is back before the save. The dialog
    // therefore knows of no row, although a company exists.
    exec(QStringLiteral("alter table xt_userinfo rename to xt_userinfo_away"));
    late.show();
    ASSERT_TRUE(workersDone());
    exec(QStringLiteral("alter table xt_userinfo_away rename to xt_userinfo"));
    late.Edit3->setText(QStringLiteral("又一家"));
    QTest::mouseClick(late.BitBtn2, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    // The names differ, but a second company is refused all the same. The list was not cleared
    // since the first save, so this also shows that the first save gave no message.
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("公司名称重复！")});
    EXPECT_TRUE(late.isVisible());
    EXPECT_FALSE(late.property("SavedFlag").toBool());

    late.close();

    // The database refuses the write: the operator is told, nothing counts as saved.
    script.clear();
    TFrm_Clt_UserInfo refused;
    refused.show();
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(refused.Edit3->text(), QStringLiteral("新公司"));
    // Created only after the dialog has loaded its row. Reading still works, but each update of a
    // row is aborted by the database, so the failure comes at the save itself.
    exec(QStringLiteral("create trigger refuse before update on xt_userinfo begin select raise(abort,'refused'); end"));
    refused.Edit3->setText(QStringLiteral("改名公司"));
    QTest::mouseClick(refused.BitBtn2, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("保存失败！")});
    EXPECT_TRUE(refused.isVisible());
    EXPECT_FALSE(refused.property("SavedFlag").toBool());
    // The refused name has left no trace in the stored row.
    EXPECT_EQ(companyRows(), QStringList{QStringLiteral("41|新公司||")});
    refused.close();
}
