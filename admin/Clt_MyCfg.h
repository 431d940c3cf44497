#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The operator's own settings ("我的设置"): the idle-lock minutes, preview before printing and
// printing a new slip after its save. They are stored in the operator's aa_staff row and take
// effect in the running session as soon as they are saved.
class TFrm_Clt_MyCfg : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Clt_MyCfg(QWidget *owner = nullptr);

    QLineEdit *Edit1;      // "离开锁定时间："
    QCheckBox *CheckBox1;  // "打印单据前先预览"
    QCheckBox *CheckBox2;  // "保存单据后直接打印预览"
    QPushButton *BitBtn1;  // "保存(&S)"
    QPushButton *BitBtn2;  // "退出(&C)"

    void BitBtn1Click();
    // Leaving the minutes: a text that is no whole number of at least 0 becomes "0".
    void Edit1Exit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void FocusMinutes();
};

// Writes the three settings into the aa_staff row of staffId in one transaction. Empty text on
// success; "保存失败！该资料不存在！" when the row is gone; "保存失败！" when the database fails
// (logged).
QString SaveMyConfig(int staffId, int idleMinutes, bool printPreview, bool printAfterSave);
