/*
 * Lets the operator edit the single company record and stores it with an insert or an update.
 * FormShow loads the table and fills the fields from its first row. The loaded rows are kept
 * because CheckAndSaveCompanyInfo takes the record's id from them: no row means id 0, which
 * SaveCompanyInfo treats as a new record. A save that answers with an empty message sets the saved
 * flag and closes the dialog, and any other answer leaves it open.
 */
#include "admin/Clt_UserInfo.h"

#include "core/common/TextHelpers.h"
#include "core/data/DataHelpers.h"
#include "core/kit/RunJob.h"
#include "core/shell/FormHelpers.h"
#include "core/session/Globals.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/WebAddresses.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The word of the shipped placeholder company; a name holding it is not a real company's.
const QString PlaceholderWord = QStringLiteral("Corvane");

// The text is escaped before the outer quotes are added, so those quotes stay plain and mark the
// ends of the SQL literal.
QString Quoted(const QString &text)
{
    return u'\'' + EscapeSqlText(text) + u'\'';
}

} // namespace

// Returns the message of the insert or update, which the dialog takes as success when it is empty.
// A key of 0 inserts a record; any other key updates the row with that id.
QString SaveCompanyInfo(qint64 key, const CompanyInfoValues &values)
{
    // The two lists run in parallel: the text at a position belongs to the column at the same
    // position. A new field must go into both at the same place, or later texts land in the wrong
    // columns.
    const QStringList columns = {QStringLiteral("username"), QStringLiteral("linkman"), QStringLiteral("phone"),
                                 QStringLiteral("fax"),      QStringLiteral("zip"),     QStringLiteral("adr"),
                                 QStringLiteral("remark")};
    const QStringList texts = {values.username, values.linkman, values.phone, values.fax,
                               values.zip,      values.adr,     values.remark};
    if (key == 0) {
        QStringList quoted;
        for (const QString &text : texts)
            quoted << Quoted(text);
        return InsertRecord(0, nullptr, QStringLiteral("xt_userinfo"), columns.join(u','), quoted.join(u','), QString(),
                            QStringLiteral("公司名称"), QStringLiteral("userinfoid"), 0, 0, QString(), QString());
    }
    // Builds assignments such as username='A',linkman='B' for all seven columns, so an update
    // writes unchanged fields as well.
    QStringList setList;
    for (int i = 0; i < columns.size(); ++i)
        setList << columns.at(i) + u'=' + Quoted(texts.at(i));
    const QString row = QStringLiteral("userinfoid=") + QString::number(key);
    return UpdateRecord(0, nullptr, QStringLiteral("xt_userinfo"), setList.join(u','), row,
                        QStringLiteral("userinfoid<0"), row, QString(), QStringLiteral("userinfoid"), QString());
}

TFrm_Clt_UserInfo::TFrm_Clt_UserInfo(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("公司信息"));
    // The six single-line fields share this setup. The event filter installed here is what lets
    // Enter move on from them.
    const auto lineEdit = [this](const char *name, int maxLength) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setMaxLength(maxLength);
        edit->installEventFilter(this);
        return edit;
    };
    Edit3 = lineEdit("Edit3", 200);
    Edit1 = lineEdit("Edit1", 50);
    Edit2 = lineEdit("Edit2", 100);
    Edit4 = lineEdit("Edit4", 50);
    Edit5 = lineEdit("Edit5", 10);
    Edit6 = lineEdit("Edit6", 100);
    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Only plain text is saved from this box, so pasted formatting is refused at once instead of
    // being lost on saving.
    Memo1->setAcceptRichText(false);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    HighlightWebAddresses(Memo1);
    BitBtn2 = new QPushButton(QStringLiteral("保存(&S)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn1 = new QPushButton(QStringLiteral("退出(&C)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a field could
    // then press one of them.
    BitBtn2->setAutoDefault(false);
    BitBtn1->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("公司名称："), Edit3);
    form->addRow(QStringLiteral("联系人："), Edit1);
    form->addRow(QStringLiteral("联系电话："), Edit2);
    form->addRow(QStringLiteral("传真："), Edit4);
    form->addRow(QStringLiteral("邮编："), Edit5);
    form->addRow(QStringLiteral("地址："), Edit6);
    form->addRow(QStringLiteral("公司简介："), Memo1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(buttons);
    resize(520, 420);

    connect(BitBtn2, &QPushButton::clicked, this, &TFrm_Clt_UserInfo::CheckAndSaveCompanyInfo);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);
    CloseOnEscape(this);
    OnFormShow(this, [this] { FormShow(); });
}

void TFrm_Clt_UserInfo::FormShow()
{
    RunJob(this, {WaitLoadingText, QStringLiteral("S_10005")},
           [] {
               db::MemTable rows;
               LoadTableData(rows, 0, QStringLiteral("xt_userinfo"), QStringLiteral("*"),
                             QStringLiteral("userinfoid asc"), 1, QString());
               return rows;
           },
           [this](const db::MemTable &rows) {
               // Kept for the save, which needs the id of the first row. With an empty table every
               // field is shown blank.
               FDM_Edit1 = rows;
               const auto text = [this](const char *field) {
                   return FDM_Edit1.isEmpty() ? QString() : FDM_Edit1.value(0, QLatin1String(field)).toString();
               };
               Edit3->setText(text("username"));
               Edit1->setText(text("linkman"));
               Edit2->setText(text("phone"));
               Edit4->setText(text("fax"));
               Edit5->setText(text("zip"));
               Edit6->setText(text("adr"));
               Memo1->setPlainText(text("remark"));
               FocusName();
           });
}

void TFrm_Clt_UserInfo::FocusName()
{
    Edit3->setFocus();
    Edit3->setCursorPosition(int(Edit3->text().size()));
}

// Makes Enter go to the next field in the order of the form. From Edit6, at position 5, it goes to
// position 6, the memo. The memo has no filter installed, so Enter still starts a new line there.
bool TFrm_Clt_UserInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const QList<QWidget *> order = {Edit3, Edit1, Edit2, Edit4, Edit5, Edit6, Memo1};
        // An object that isn't in the list gives -1, which the test below rejects, so its keys are
        // handled as usual.
        const int at = int(order.indexOf(qobject_cast<QWidget *>(watched)));
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && at >= 0 && at + 1 < order.size()) {
            order.at(at + 1)->setFocus();
            // Reporting the key as handled keeps it from the field and from the dialog's own
            // treatment of Enter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Checks the name, then saves in a job. Each refusal puts the cursor back into the name field, and
// nothing is sent.
void TFrm_Clt_UserInfo::CheckAndSaveCompanyInfo()
{
    if (Edit3->text().isEmpty()) {
        ShowInfoBox(QStringLiteral("公司名称不能为空，请重新输入！"));
        FocusName();
        return;
    }
    if (Edit3->text().contains(PlaceholderWord)) {
        ShowInfoBox(QStringLiteral("请正确填写您的公司或个人信息！"));
        FocusName();
        return;
    }
    // The id comes from the loaded rows, not from a field on the form. For an empty table it is 0,
    // and the save then inserts.
    const qint64 key = FDM_Edit1.isEmpty() ? 0 : FDM_Edit1.value(0, QStringLiteral("userinfoid")).toLongLong();
    // The order must be that of the fields of CompanyInfoValues, which starts with the name from
    // Edit3. All are strings, so the compiler wouldn't notice two of them swapped. The job gets
    // these copies and doesn't read the widgets.
    const CompanyInfoValues values{Edit3->text(), Edit1->text(), Edit2->text(), Edit4->text(),
                                   Edit5->text(), Edit6->text(), Memo1->toPlainText()};
    RunJob(this, {WaitSavingText, QStringLiteral("S_10006"), QStringLiteral("保存失败！")},
           [key, values] { return SaveCompanyInfo(key, values); },
           [this](const QString &message) {
               if (!message.isEmpty()) {
                   // The focus is set before the message box opens, so the operator is back in the
                   // name field when it closes.
                   FocusName();
                   ShowInfoBox(message);
                   return;
               }
               // A successful save is announced only in mode 1; otherwise the dialog just closes.
               if (UserInfoMode == 1)
                   ShowInfoBox(QStringLiteral("保存成功！"));
               UserInfoSavedFlag = 1;
               accept();
           });
}

// Accepting, rejecting and closing the visible dialog all end up here, so the first-show mark is
// cleared whether or not anything was saved.
void TFrm_Clt_UserInfo::done(int result)
{
    UserInfoFirstShow = false;
    QDialog::done(result);
}
