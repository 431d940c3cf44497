#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The failure list: after a batch operation over selected rows, the rows that failed, one line each.
class TFrm_Clt_ShowBillInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Clt_ShowBillInfo(QWidget *owner = nullptr);

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QPlainTextEdit *Memo1;
    QPushButton *BitBtn3;

protected:
    void showEvent(QShowEvent *event) override;
};

// One line of the failure list for the row at 1-based position rowNumber of the view:
// "序号" + number + "：" + text + "\r\n".
QString FailureLine(int rowNumber, const QString &failureText);
// The line that ends a batch stopped by an exception: "操作失败：" + message + "！\r\n".
QString FailureExceptionLine(const QString &message);

// Shows the collected lines in a failure list owned by owner, modally; nothing when lines is empty.
// GUI thread (a worker calls it through a UI step once its wait display is off).
void ShowFailedRecords(QWidget *owner, const QString &lines);
