/*
 * Shows the rows that failed in a batch operation as a read-only list. The caller collects text
 * with FailureLine for a failed row and FailureExceptionLine for an exception that stopped the
 * batch, then hands the whole text to ShowFailedRecords, which opens the dialog modally and
 * destroys it afterwards.
 */
#include "core/work/Clt_ShowBillInfo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_Clt_ShowBillInfo::TFrm_Clt_ShowBillInfo(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , Label1(new QLabel(QStringLiteral("以下为")))
    , Label2(new QLabel(QStringLiteral("失败")))
    , Label3(new QLabel(QStringLiteral("的记录：")))
    , Memo1(new QPlainTextEdit)
    , BitBtn3(new QPushButton(QStringLiteral("退出(&C)")))
{
    setObjectName(QStringLiteral("Frm_Clt_ShowBillInfo"));
    setWindowTitle(QStringLiteral("提示"));
    setFixedSize(444, 288);

    Label2->setObjectName(QStringLiteral("Label2"));
    // palette() and font() give copies, so the changed values have to be set back on the label.
    QPalette red = Label2->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label2->setPalette(red);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);

    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    // Push buttons in a dialog are auto-default unless this is switched off, which would let the
    // dialog take this one as its Enter button.
    BitBtn3->setAutoDefault(false);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);

    auto *caption = new QHBoxLayout;
    // Without spacing the three labels read as one sentence, with the red, bold word in the
    // middle.
    caption->setSpacing(0);
    caption->addWidget(Label1);
    caption->addWidget(Label2);
    caption->addWidget(Label3);
    caption->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(caption);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
}

void TFrm_Clt_ShowBillInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The button takes the focus on each showing; otherwise the text box, first in the focus
    // order, could hold it.
    BitBtn3->setFocus();
}

QString FailureLine(int rowNumber, const QString &failureText)
{
    return QStringLiteral("序号") + QString::number(rowNumber) + QStringLiteral("：") + failureText
           + QStringLiteral("\r\n");
}

QString FailureExceptionLine(const QString &message)
{
    return QStringLiteral("操作失败：") + message + QStringLiteral("！\r\n");
}

void ShowFailedRecords(QWidget *owner, const QString &lines)
{
    if (lines.isEmpty())
        return;
    // Held by a guard: if the owner goes while the list is up, it takes the list with it.
    QPointer<TFrm_Clt_ShowBillInfo> dialog = new TFrm_Clt_ShowBillInfo(owner);
    // The lines arrive with Windows line ends; the last one closes the list rather than opening an
    // empty line.
    QString text = lines;
    // "A\r\nB\r\n" becomes "A\nB\n", and the chop below leaves "A\nB": two lines without an empty
    // third. One line end at most is removed, so a blank line the caller added on purpose remains
    // partly visible.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    dialog->Memo1->setPlainText(text);
    dialog->exec();
    // If the owner already destroyed the dialog, the guard holds null and the delete does nothing.
    delete dialog.data();
}
