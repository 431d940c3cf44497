#pragma once

#include <QDialog>
#include <QPointer>

class PopupEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFrm_AA_TwoQuery;
class TFrm_WaitLoading1;
struct JobOptions;

// The one way into the system, and the screen in front of it while it is locked. Mode 1 at
// start-up (the schema is brought up to date first), 2 change of operator, 3 lock (the operator is
// fixed). The creator sets Mode, calls ShowModal and then reads LoginOkFlag, which only a complete
// login sets; the session is published at once when the login succeeded.
//
// In mode 3 "取消(&C)" answered with Yes closes the form and emits shutdownRequested: the main
// window then runs its shut-down.
class TFrm_Clt_LoginUser : public QDialog
{
    Q_OBJECT
public:
    // The owner is not the window's parent: the start-up login stands alone (LoginFirstShow), later
    // ones stay above the main window.
    explicit TFrm_Clt_LoginUser(QObject *owner = nullptr);
    ~TFrm_Clt_LoginUser() override;

    int Mode = 1;  // 1 start-up, 2 change of operator, 3 lock
    int ShowModal();

    QString RememberedName;
    QString RememberedPassword;

    QLabel *Image1;
    QLabel *Image2;
    QWidget *GridPanel1;
    QLabel *LB_Ver;
    QLabel *LB_User;
    QLabel *LB_Password;
    PopupEdit *Box_LoginUser;
    QLineEdit *MaskEdit1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QCheckBox *CheckBox1;
    QLabel *LB_OfficialURL;
    QLabel *LB_Notice;
    QLabel *LB_UseDoc;
    QWidget *PL_TwoQuery;
    TFrm_AA_TwoQuery *Frm_AA_TwoQuery1;

signals:
    void shutdownRequested();
    // A press on the window's face (pictures, panel, field captions) began moving the window.
    void windowDragStarted();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void StartPreparation();
    void StartRememberedLoginLoad();
    void ShowRememberedLogin(const QString &name, const QString &pwd, int staffId);
    void BitBtn1Click();
    void BitBtn2Click();
    void SetupOperatorList();
    JobOptions LoginJob(const QString &waitText, const QString &siteCode, const QString &failureText = {});
    void CloseForm(bool accepted);
    void StartWindowDrag();

    QPointer<TFrm_WaitLoading1> m_wait;
    bool m_placeholderShown = false;
    bool m_closing = false;
    bool m_shown = false;
};
