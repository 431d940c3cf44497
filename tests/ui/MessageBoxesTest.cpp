/*
 * Checks the message and file dialog helpers in two ways. While a DialogScript exists it answers
 * for the user: a call takes a fitting queued answer or gets a default, and its text and kind are
 * recorded. Without one, real boxes open and block, so a timer set beforehand reads the box and
 * presses a button from inside its event loop.
 */
#include "platform/ui/DialogScript.h"
#include "platform/ui/MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

TEST(DialogScript, UnansweredBoxesGetTheirDefaultsAndAreRecorded)
{
    DialogScript script;
    ShowInfoBox(QStringLiteral("保存成功！"));
    // With nothing queued the answers decline: no, cancel and an empty path. The suggested
    // /tmp/a.xls is not returned either.
    EXPECT_FALSE(AskYesNo(QStringLiteral("确定要删除吗？")));
    EXPECT_FALSE(AskOkCancel(QStringLiteral("恢复将覆盖当前数据！")));
    EXPECT_EQ(ChooseSaveFile(nullptr, QStringLiteral("导出"), QStringLiteral("/tmp/a.xls"), QString()), QString());
    EXPECT_EQ(ChooseOpenFile(nullptr, QStringLiteral("打开"), QString(), QString()), QString());
    EXPECT_EQ(ChooseFolder(nullptr, QStringLiteral("选择文件夹"), QString()), QString());
    // Message boxes are recorded by their text, file and folder dialogs by their title.
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("保存成功！"), QStringLiteral("确定要删除吗？"),
                                           QStringLiteral("恢复将覆盖当前数据！"), QStringLiteral("导出"),
                                           QStringLiteral("打开"), QStringLiteral("选择文件夹")}));
    using Kind = DialogScript::Kind;
    EXPECT_EQ(script.kinds(), (QList<Kind>{Kind::Information, Kind::YesNo, Kind::OkCancel, Kind::SaveFile,
                                           Kind::OpenFile, Kind::Folder}));
    EXPECT_EQ(script.lastText(), QStringLiteral("选择文件夹"));
    script.clear();
    EXPECT_TRUE(script.texts().isEmpty());
    EXPECT_EQ(script.lastText(), QString());
}

TEST(DialogScript, QueuedAnswersAreTakenInOrder)
{
    DialogScript script;
    script.answerYes();
    script.answerNo();
    script.answerOk();
    script.answerCancel();
    // The same kind of answer serves both the save and the folder dialog.
    script.answerFile(QStringLiteral("/tmp/付款单.xlsx"));
    script.answerFile(QStringLiteral("/tmp/模板"));
    EXPECT_TRUE(AskYesNo(QStringLiteral("一")));
    EXPECT_FALSE(AskYesNo(QStringLiteral("二")));
    EXPECT_TRUE(AskOkCancel(QStringLiteral("三")));
    EXPECT_FALSE(AskOkCancel(QStringLiteral("四")));
    EXPECT_EQ(ChooseSaveFile(nullptr, QStringLiteral("五"), QString(), QString()), QStringLiteral("/tmp/付款单.xlsx"));
    EXPECT_EQ(ChooseFolder(nullptr, QStringLiteral("六"), QString()), QStringLiteral("/tmp/模板"));
    EXPECT_EQ(script.pendingAnswers(), 0);
}

TEST(DialogScript, InformationBoxesTakeOnlyAQueuedOk)
{
    DialogScript script;
    // A Yes does not fit a notice, so it stays queued (one pending) and the later question takes
    // it; an OK is used up by the notice.
    script.answerYes();
    ShowInfoBox(QStringLiteral("提示一"));
    EXPECT_EQ(script.pendingAnswers(), 1) << "a notice leaves the answer for the question";
    EXPECT_TRUE(AskYesNo(QStringLiteral("问题")));
    script.answerOk();
    ShowInfoBox(QStringLiteral("提示二"));
    EXPECT_EQ(script.pendingAnswers(), 0);
}

TEST(DialogScript, FileDialogDeclinedOrAnsweredWithAButtonGivesNoPath)
{
    DialogScript script;
    // Cancel declines, and OK carries no path, so both calls come back empty.
    script.answerCancel();
    script.answerOk();
    EXPECT_EQ(ChooseOpenFile(nullptr, QStringLiteral("打开"), QString(), QString()), QString());
    EXPECT_EQ(ChooseOpenFile(nullptr, QStringLiteral("打开"), QString(), QString()), QString());
}

TEST(DialogScript, InnerScriptAnswersUntilItEnds)
{
    DialogScript outer;
    outer.answerYes();
    {
        // The innermost script answers alone: its empty queue gives No even though the outer one
        // holds a Yes. Its end makes the outer script current again, with that Yes unused and
        // without the inner text in its record.
        DialogScript inner;
        EXPECT_EQ(DialogScript::installed(), &inner);
        EXPECT_FALSE(AskYesNo(QStringLiteral("内")));
        EXPECT_EQ(inner.texts(), QStringList{QStringLiteral("内")});
    }
    EXPECT_EQ(DialogScript::installed(), &outer);
    EXPECT_TRUE(AskYesNo(QStringLiteral("外")));
    EXPECT_EQ(outer.texts(), QStringList{QStringLiteral("外")});
}

TEST(DialogScript, NoScriptIsInstalledOutsideItsLifetime)
{
    { DialogScript script; }
    EXPECT_EQ(DialogScript::installed(), nullptr);
}

namespace {

// What was read from a real box. The empty defaults fail the checks if no box was seen.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Looks at the real box once it is up, then presses the button with the given text.
void pressWhenShown(SeenBox &seen, const QString &buttonText)
{
    // Has to be set up before the box opens, as the timer fires in the box's own event loop while
    // the caller is blocked. The record is held by reference and must outlive the box; the button
    // text is copied.
    QTimer::singleShot(0, [&seen, buttonText] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton *button : box->buttons()) {
            seen.buttons.append(button->text());
            // The click is queued so that the loop and the sort finish before the box closes. A
            // text that matches no button leaves the box open and the caller waiting.
            if (button->text() == buttonText)
                QTimer::singleShot(0, button, &QAbstractButton::click);
        }
        // Button order differs between platforms, so the texts are compared in sorted order: 取消,
        // 否(&N), 是(&Y).
        seen.buttons.sort();
    });
}

} // namespace

TEST(MessageBoxes, RealBoxesShowChineseCaptionsIconsAndButtons)
{
    // A script left installed would answer at once and no real box would appear.
    ASSERT_EQ(DialogScript::installed(), nullptr);

    SeenBox info;
    pressWhenShown(info, QStringLiteral("确定"));
    ShowInfoBox(QStringLiteral("保存成功！"));
    EXPECT_EQ(info.caption, QStringLiteral("提示"));
    EXPECT_EQ(info.text, QStringLiteral("保存成功！"));
    EXPECT_EQ(info.icon, QMessageBox::Information);
    EXPECT_EQ(info.buttons, QStringList{QStringLiteral("确定")});

    SeenBox yes;
    pressWhenShown(yes, QStringLiteral("是(&Y)"));
    EXPECT_TRUE(AskYesNo(QStringLiteral("确定要删除吗？")));
    EXPECT_EQ(yes.caption, QStringLiteral("询问"));
    EXPECT_EQ(yes.icon, QMessageBox::Question);
    EXPECT_EQ(yes.buttons, (QStringList{QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")}));

    SeenBox no;
    pressWhenShown(no, QStringLiteral("否(&N)"));
    EXPECT_FALSE(AskYesNo(QStringLiteral("确定要删除吗？")));

    SeenBox ok;
    pressWhenShown(ok, QStringLiteral("确定"));
    EXPECT_TRUE(AskOkCancel(QStringLiteral("恢复将覆盖当前数据！")));
    EXPECT_EQ(ok.caption, QStringLiteral("提示"));
    EXPECT_EQ(ok.buttons, (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));

    SeenBox cancel;
    pressWhenShown(cancel, QStringLiteral("取消"));
    EXPECT_FALSE(AskOkCancel(QStringLiteral("恢复将覆盖当前数据！")));
}

TEST(DialogScript, YesNoCancelBoxTakesEachAnswerAndDefaultsToCancel)
{
    DialogScript script;
    script.answerYes();
    script.answerNo();
    script.answerCancel();
    EXPECT_EQ(AskYesNoCancel(QStringLiteral("一")), YesNoCancel::Yes);
    EXPECT_EQ(AskYesNoCancel(QStringLiteral("二")), YesNoCancel::No);
    EXPECT_EQ(AskYesNoCancel(QStringLiteral("三")), YesNoCancel::Cancel);
    EXPECT_EQ(AskYesNoCancel(QStringLiteral("四")), YesNoCancel::Cancel) << "nothing queued";
    EXPECT_EQ(script.kinds().last(), DialogScript::Kind::YesNoCancel);
    // The question that got the default is recorded like the answered ones.
    EXPECT_EQ(script.texts().size(), 4);
}

TEST(MessageBoxes, RealYesNoCancelBoxAsksWithThreeButtons)
{
    ASSERT_EQ(DialogScript::installed(), nullptr);
    const struct {
        QString button;
        YesNoCancel answer;
    } cases[] = {{QStringLiteral("是(&Y)"), YesNoCancel::Yes},
                 {QStringLiteral("否(&N)"), YesNoCancel::No},
                 {QStringLiteral("取消"), YesNoCancel::Cancel}};
    for (const auto &c : cases) {
        // A fresh record for each press, since button texts are appended.
        SeenBox seen;
        pressWhenShown(seen, c.button);
        EXPECT_EQ(AskYesNoCancel(QStringLiteral("当前数据已更改，是否保存？")), c.answer) << c.button.toStdString();
        EXPECT_EQ(seen.caption, QStringLiteral("询问"));
        EXPECT_EQ(seen.icon, QMessageBox::Question);
        EXPECT_EQ(seen.buttons, (QStringList{QStringLiteral("取消"), QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")}));
    }
}
