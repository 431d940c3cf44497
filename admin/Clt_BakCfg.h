#pragma once

#include "admin/BackupConfig.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "备份配置": the backup part of config.ini (sections Bak_Cfg, Email_Cfg, Ftp_Cfg), with a test of
// the mail and the FTP delivery on the typed values before anything is saved. The main window reads
// SavedFlag afterwards and then loads the backup settings again.
class TFrm_Clt_BakCfg : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(bool SavedFlag MEMBER SavedFlag)
public:
    explicit TFrm_Clt_BakCfg(QWidget *owner = nullptr);

    bool SavedFlag = false;

    QCheckBox *CheckBox0;  // "退出备份"
    QCheckBox *CheckBox1;  // "软件定时备份", never enabled
    QCheckBox *CheckBox2;  // "数据库定时备份", hidden
    QCheckBox *CheckBox5;  // "含打印样式"
    QLineEdit *Edit12;     // days between timed backups
    QDateTimeEdit *DateTimePicker1;
    QLineEdit *Edit_OldPath;
    QToolButton *Edit_OldPathButton;
    QLineEdit *Edit6;      // retention days
    QCheckBox *CheckBox3;  // "备份后发到邮箱"
    QPushButton *BitBtn3;  // "验证发件邮箱"
    QLineEdit *Edit1;      // SMTP server
    QLineEdit *Edit7;      // SMTP port
    QLineEdit *Edit2;      // sender
    QLineEdit *Edit3;      // password
    QLineEdit *Edit4;      // recipients
    QCheckBox *CheckBox4;  // "备份后发到ftp服务器"
    QPushButton *BitBtn4;  // "验证ftp服务器"
    QLineEdit *Edit5;      // FTP server
    QLineEdit *Edit8;      // FTP port
    QLineEdit *Edit9;      // FTP user
    QLineEdit *Edit10;     // FTP password
    QLineEdit *Edit11;     // FTP folder
    QPushButton *BitBtn1;  // "保存(&S)"
    QPushButton *BitBtn2;  // "取消(&C)"
    QLabel *LB_Maker;
    QLabel *LB_Site;

    void FormShow();
    void BitBtn1Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void Edit_OldPathPropertiesButtonClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BackupSettings TypedValues() const;
    // The four number boxes: the text read as an integer, out-of-range values replaced.
    void NormaliseNumberBox(QLineEdit *box);
    bool CheckMailBoxes();
    bool CheckFtpBoxes();
    bool Refuse(QLineEdit *box, const QString &text);
    void TestDelivery(int mode);

    // B_nextdate1 as read when the window opened.
    QString m_nextDate;
    QList<QWidget *> m_enterOrder;
};
