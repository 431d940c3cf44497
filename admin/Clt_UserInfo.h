#pragma once

#include "platform/db/MemTable.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTextEdit;

// The company information ("公司信息") of xt_userinfo: the name that heads every printed slip and
// the contact data. Mode 0 is the prompt at start-up (the start-up sets its caption, close button
// and frame); mode 1 comes from the main window, says "保存成功！" and sets SavedFlag, after which
// the main window reloads the company data. The dialog edits the oldest row, the one the start-up
// prompt looks at; it inserts a row only while the table is empty.
class TFrm_Clt_UserInfo : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int Mode READ mode WRITE setMode)
    Q_PROPERTY(bool SavedFlag READ savedFlag)
public:
    explicit TFrm_Clt_UserInfo(QWidget *owner = nullptr);

    db::MemTable FDM_Edit1;   // the loaded rows, oldest first
    int UserInfoMode = 1;
    int UserInfoSavedFlag = 0;
    int mode() const { return UserInfoMode; }
    void setMode(int mode) { UserInfoMode = mode; }
    bool savedFlag() const { return UserInfoSavedFlag == 1; }

    QLineEdit *Edit3;  // "公司名称："
    QLineEdit *Edit1;  // "联系人："
    QLineEdit *Edit2;  // "联系电话："
    QLineEdit *Edit4;  // "传真："
    QLineEdit *Edit5;  // "邮编："
    QLineEdit *Edit6;  // "地址："
    QTextEdit *Memo1;  // "公司简介："
    QPushButton *BitBtn2;  // "保存(&S)"
    QPushButton *BitBtn1;  // "退出(&C)", at start-up "下次再说(&C)"

    void CheckAndSaveCompanyInfo();
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void FocusName();
};

// The editable columns of the company row.
struct CompanyInfoValues {
    QString username, linkman, phone, fax, zip, adr, remark;
};

// Updates the row of key, or inserts the first row when key is 0 (refused with "公司名称重复！"
// when the table holds a row after all). Empty text on success, else the message to show.
QString SaveCompanyInfo(qint64 key, const CompanyInfoValues &values);
