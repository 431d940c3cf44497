#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Changes the stored login password of staff member staffId. mode 2 changes it and needs the old
// password (a member without a password accepts any); modes 0 (own) and 1 (an administrator's reset
// from the staff list) reset it to the empty password without asking. The password is stored as its
// digest. Returns an empty text, "旧密码错误！", "操作员不存在！" or "保存失败！" (logged). Any thread.
QString ChangeLoginPassword(int mode, const QString &oldPassword, const QString &newPassword, int staffId);

// "更改登陆密码": the operator changes or clears the own login password.
class TFrm_Clt_UserChangePWD : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Clt_UserChangePWD(QWidget *owner = nullptr);

    QLineEdit *ComboBox1;
    QLineEdit *MaskEdit1;
    QLineEdit *MaskEdit2;
    QLineEdit *MaskEdit3;
    QPushButton *SpeedButton1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BitBtn1Click();
    void SpeedButton1Click();
    // Saves on a worker: mode 2 changes the password, mode 0 clears it (see ChangeLoginPassword).
    void StartSave(int mode);
};
