#pragma once

#include <QDialog>

class QLabel;

// The about box "关于我们": a picture, the maker's notice, the version label and the contact links.
class TFrm_About : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_About(QWidget *owner = nullptr);

    QLabel *Image1;
    QLabel *LB_Notice;
    QLabel *LB_Ver;
    QLabel *LB_Phone;
    QLabel *LB_QQ;
    QLabel *LB_OfficialURL;

    // The chat contact and its web address.
    static QString ChatNumber();
    static QString ChatAddress();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
