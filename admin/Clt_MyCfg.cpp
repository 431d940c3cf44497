/*
 * Edits three settings of the signed-in operator and writes them to the database and to the
 * running session. FormShow fills the boxes from the session, and BitBtn1Click reads them back and
 * hands the values to SaveMyConfig inside a job. Only when that returns an empty text is the
 * session published with the new values and the dialog accepted. A failure leaves both the session
 * and the open window as they were.
 */
#include "admin/Clt_MyCfg.h"

#include "core/common/ErrorLog.h"
#include "core/kit/RunJob.h"
#include "core/shell/FormHelpers.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"
#include "platform/ui/MessageBoxes.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The minutes typed, or -1 when the text is no whole number of at least 0.
int TypedMinutes(const QString &text)
{
    // Spaces around the number are allowed. " 15 " gives 15 and "0" gives 0, while an empty text,
    // "1.5", "-3" or a number too large for an int gives -1.
    bool ok = false;
    const int minutes = text.trimmed().toInt(&ok);
    return ok && minutes >= 0 ? minutes : -1;
}

} // namespace

QString SaveMyConfig(int staffId, int idleMinutes, bool printPreview, bool printAfterSave)
{
    try {
        // The function opens its own connection and touches no widget, so it can run inside a job
        // apart from the window.
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        // An update that matches no row raises no error, so the row is counted first to tell a
        // missing operator from a successful save. Returning here leaves the transaction
        // uncommitted with nothing written.
        if (connection.scalar(QStringLiteral("select count(staffid) from aa_staff where staffid=?1"), {staffId}).toInt()
            == 0)
            return QStringLiteral("保存失败！该资料不存在！");
        connection.exec(QStringLiteral("update aa_staff set idlemin=?1,printpreview=?2,defaultprint=?3 where staffid=?4"),
                        {idleMinutes, printPreview ? 1 : 0, printAfterSave ? 1 : 0, staffId});
        transaction.commit();
    } catch (const std::exception &e) {
        // The log gets the database's own message; the operator sees only the short text returned
        // below.
        WriteErrorLog(0, -1, 0, QStringLiteral("A_10002"), QString::fromUtf8(e.what()));
        return QStringLiteral("保存失败！");
    }
    return QString();
}

TFrm_Clt_MyCfg::TFrm_Clt_MyCfg(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("我的设置"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    CheckBox1 = new QCheckBox(QStringLiteral("打印单据前先预览"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("保存单据后直接打印预览"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    BitBtn1 = new QPushButton(QStringLiteral("保存(&S)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // A QDialog gives Enter to an auto-default button. With that off for both, Enter in the
    // minutes box is handled by eventFilter alone.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("离开锁定时间："), Edit1);
    form->addRow(QString(), CheckBox1);
    form->addRow(QString(), CheckBox2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    Edit1->installEventFilter(this);
    // A line edit sends editingFinished on Enter as well as on leaving. The filter installed above
    // swallows Enter before the box sees it, so here the signal means that the focus has left.
    connect(Edit1, &QLineEdit::editingFinished, this, &TFrm_Clt_MyCfg::Edit1Exit);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_Clt_MyCfg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
    CloseOnEscape(this);
    OnFormShow(this, [this] { FormShow(); });
}

void TFrm_Clt_MyCfg::FormShow()
{
    // The boxes show what the session holds now, without asking the database.
    const SessionInfo session = CurrentSession();
    Edit1->setText(QString::number(session.IdleLockMinutes));
    CheckBox1->setChecked(session.PrintPreviewFlag);
    CheckBox2->setChecked(session.PrintAfterSaveFlag);
    FocusMinutes();
}

void TFrm_Clt_MyCfg::FocusMinutes()
{
    Edit1->setFocus();
    Edit1->setCursorPosition(int(Edit1->text().size()));
}

bool TFrm_Clt_MyCfg::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the main keys and on the number pad both save. Returning true stops the key here,
    // so neither the line edit nor the dialog acts on it as well.
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BitBtn1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_Clt_MyCfg::Edit1Exit()
{
    if (TypedMinutes(Edit1->text()) < 0)
        Edit1->setText(QStringLiteral("0"));
}

void TFrm_Clt_MyCfg::BitBtn1Click()
{
    // Enter on a text that is no number saves nothing; leaving the field first makes it "0".
    const int minutes = TypedMinutes(Edit1->text());
    if (minutes < 0)
        return;
    // All values are read before the job starts and captured by value, so the work itself never
    // reads a widget.
    const bool preview = CheckBox1->isChecked();
    const bool printAfterSave = CheckBox2->isChecked();
    const int staffId = CurrentSession().OperatorStaffId;
    RunJob(this, {WaitSavingText, QStringLiteral("S_10004"), QStringLiteral("保存失败！")},
           [staffId, minutes, preview, printAfterSave] { return SaveMyConfig(staffId, minutes, preview, printAfterSave); },
           [this, minutes, preview, printAfterSave](const QString &message) {
               // The focus returns to the minutes on success and on failure alike, so after a
               // refused save the operator can correct the text and press Enter again.
               FocusMinutes();
               if (!message.isEmpty()) {
                   ShowInfoBox(message);
                   return;
               }
               // The session changes here, on the GUI thread, where the idle lock reads it.
               SessionInfo session = CurrentSession();
               session.IdleLockMinutes = minutes;
               session.PrintPreviewFlag = preview;
               session.PrintAfterSaveFlag = printAfterSave;
               PublishSession(session);
               accept();
           });
}
