/*
 * Lets the logged-in operator change or clear the login password, and holds the database step that
 * stores it. A button handler checks what can be checked on screen, then StartSave copies the
 * inputs and hands ChangeLoginPassword to a worker through RunJob. That function touches no widget
 * and reports by text: empty means saved and closes the dialog, anything else is shown and leaves
 * it open. The old password is compared only there, against the stored value.
 */
#include "core/shell/Clt_UserChangePWD.h"

#include "core/common/ErrorLog.h"
#include "core/kit/RunJob.h"
#include "core/shell/Clt_LoginUserPassword.h"
#include "core/shell/FormHelpers.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/ui/MessageBoxes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int MaxPasswordLength = 50;
}

QString ChangeLoginPassword(int mode, const QString &oldPassword, const QString &newPassword, int staffId)
{
    // Any mode other than 0 and 1 counts as a change and has to pass the old password check, so an
    // unknown mode falls on the strict side.
    const bool reset = mode == 0 || mode == 1;
    try {
        db::Connection connection(DataConnDefName);
        // The check of the old value and the write of the new one belong to one transaction; the
        // early returns below leave before anything is written.
        db::Transaction transaction(connection);
        db::Statement query = connection.prepare(QStringLiteral("select loginpwd from aa_staff where staffid=?1"));
        query.bind(1, staffId);
        // A change for a missing row gets the same answer as a wrong old password; only a reset
        // says that the operator does not exist.
        if (!query.next())
            return reset ? QStringLiteral("操作员不存在！") : QStringLiteral("旧密码错误！");
        const QVariant stored = query.value(0);
        // Compared with Rejected rather than Accepted, because a match with an older plain-text
        // password must pass as well; the update then replaces that text by a digest.
        if (!reset && CheckPassword(stored, oldPassword) == PasswordCheck::Rejected)
            return QStringLiteral("旧密码错误！");
        // A reset stores the digest of the empty text, not NULL: afterwards only an empty password
        // is accepted, whereas NULL would accept any input.
        connection.exec(QStringLiteral("update aa_staff set loginpwd=?1 where staffid=?2"),
                        {MakePasswordDigest(reset ? QString() : newPassword), staffId});
        transaction.commit();
        return QString();
    } catch (const std::exception &e) {
        WriteErrorLog(0, -1, 0, QStringLiteral("A_10002"), QString::fromUtf8(e.what()));
        return QStringLiteral("保存失败！");
    }
}

// CustomizeWindowHint switches off the default title bar hints, so only those named here apply.
// The widgets are children of the dialog and are freed with it.
TFrm_Clt_UserChangePWD::TFrm_Clt_UserChangePWD(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("更改登陆密码"));
    setFixedSize(347, 243);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(30, 24, 30, 16);
    layout->setVerticalSpacing(10);
    auto box = [this](const QString &name, bool password) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setMaxLength(MaxPasswordLength);
        if (password)
            edit->setEchoMode(QLineEdit::Password);
        edit->installEventFilter(this);
        return edit;
    };
    ComboBox1 = box(QStringLiteral("ComboBox1"), false);
    ComboBox1->setReadOnly(true);
    MaskEdit1 = box(QStringLiteral("MaskEdit1"), true);
    MaskEdit2 = box(QStringLiteral("MaskEdit2"), true);
    MaskEdit3 = box(QStringLiteral("MaskEdit3"), true);
    const QString captions[] = {QStringLiteral("操作员："), QStringLiteral("旧密码："), QStringLiteral("新密码："),
                                QStringLiteral("重复新密码：")};
    QLineEdit *const boxes[] = {ComboBox1, MaskEdit1, MaskEdit2, MaskEdit3};
    for (int row = 0; row < 4; ++row) {
        layout->addWidget(new QLabel(captions[row], this), row, 0, Qt::AlignRight);
        layout->addWidget(boxes[row], row, 1);
    }
    SpeedButton1 = new QPushButton(QStringLiteral("重置密码为空"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setFlat(true);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one; in this form Enter moves the focus.
    SpeedButton1->setAutoDefault(false);
    BitBtn1 = new QPushButton(QStringLiteral("保存(&S)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("退出(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton1);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons, 4, 0, 1, 2);

    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_Clt_UserChangePWD::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFrm_Clt_UserChangePWD::SpeedButton1Click);
    CloseOnEscape(this);
}

// The name is read at each showing, not at construction, so it is that of the current session. The
// focus skips the name box, which is read-only.
void TFrm_Clt_UserChangePWD::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ComboBox1->setText(CurrentSession().OperatorName);
    MaskEdit1->setFocus();
}

bool TFrm_Clt_UserChangePWD::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter steps to the next entry: from MaskEdit3 (i = 3) it reaches BitBtn1 at index 4.
            // The button is only a target, so the loop stops at 4 and i + 1 stays inside the
            // array. Returning true keeps the key from the box and the dialog.
            QWidget *const order[] = {ComboBox1, MaskEdit1, MaskEdit2, MaskEdit3, BitBtn1};
            for (int i = 0; i < 4; ++i) {
                if (watched == order[i]) {
                    order[i + 1]->setFocus();
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Two empty boxes are equal and pass, which stores the digest of the empty text once the old
// password is accepted.
void TFrm_Clt_UserChangePWD::BitBtn1Click()
{
    if (MaskEdit2->text() != MaskEdit3->text()) {
        ShowInfoBox(QStringLiteral("两次新密码不一致，请重新输入！"));
        MaskEdit2->setFocus();
        return;
    }
    if (MaskEdit2->text().size() > MaxPasswordLength) {
        ShowInfoBox(QStringLiteral("新密码内容太长，请重新输入！"));
        MaskEdit2->setFocus();
        return;
    }
    StartSave(2);
}

// The texts of the boxes are still handed over, but mode 0 ignores them.
void TFrm_Clt_UserChangePWD::SpeedButton1Click()
{
    if (!AskYesNo(QStringLiteral("是否确定重置登陆密码为空？")))
        return;
    StartSave(0);
}

void TFrm_Clt_UserChangePWD::StartSave(int mode)
{
    // The boxes and the session are read here and captured by value, because the first lambda runs
    // on the worker, where widgets must not be touched.
    RunJob(this, {WaitSavingText, QStringLiteral("A_10002"), QStringLiteral("保存失败！")},
           [mode, oldPassword = MaskEdit1->text(), newPassword = MaskEdit2->text(),
            staffId = CurrentSession().OperatorStaffId] {
               return ChangeLoginPassword(mode, oldPassword, newPassword, staffId);
           },
           [this](const QString &failure) {
               if (failure.isEmpty())
                   accept();
               else
                   ShowInfoBox(failure);
           });
}
