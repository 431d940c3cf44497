#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class ActivityIndicator;
class PopupEdit;
class QComboBox;
class QDateEdit;
class QEvent;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;
class TFrm_AA_OneQuery;
class TFrm_AA_TwoQuery;

// The text colour of what the operator cannot change.
inline const QColor SlipGreyText{128, 128, 128};

// Writes color into widget's text.
void SetTextColor(QWidget *widget, const QColor &color);

// The boxes of a slip's header that drop down a lookup; nullptr leaves a box out. A payee pick
// also writes the payee's bank, account and tax number into the three bank boxes. The department
// box is handed to the two-level frame too, which leaves it alone.
struct SlipLookupBoxes {
    PopupEdit *payee = nullptr;
    QWidget *bankName = nullptr;
    QWidget *bankNo = nullptr;
    QWidget *taxNo = nullptr;
    PopupEdit *op = nullptr;          // 开单人: the staff who may log in
    PopupEdit *supervisor = nullptr;  // 主管
    PopupEdit *accountant = nullptr;  // 会计
    PopupEdit *payer = nullptr;       // 付款人
    PopupEdit *salesman = nullptr;    // 业务员
    PopupEdit *department = nullptr;
    PopupEdit *payWay = nullptr;
};

// Connects the boxes to the window's two lookup panels: the two-level frame lists payees and staff,
// the one-level frame departments and payment ways.
void ConnectSlipLookups(const SlipLookupBoxes &boxes, QWidget *onePanel, TFrm_AA_OneQuery *oneFrame,
                        QWidget *twoPanel, TFrm_AA_TwoQuery *twoFrame);

// What every window that writes slips shows of a slip: the header panel "GridPanel1" with the
// title, the date, the operator, the people, the department, the payment way and the remark,
// whose captions follow the operator's label layout of the bill query; the lookups of its boxes;
// Enter walking its editors; and the buttons "新单(&N)", "保存(&S)" and "退出(&C)". Each window
// lays the parts out and adds its own (the slip frames their number, payee and bank boxes).
class SlipFormParts
{
public:
    QWidget *GridPanel1;
    QLabel *LB_BillTitle;
    ActivityIndicator *AID_Label;
    QLabel *Label23;
    QDateEdit *DateTimePicker1;
    QLabel *Label31;
    QLineEdit *EditOP;
    QLabel *Label3;
    PopupEdit *Box_ZG;
    QLabel *Label6;
    PopupEdit *Box_KJ;
    QLabel *Label7;
    PopupEdit *Box_SKR;
    QLabel *Label19;
    PopupEdit *Box_YWY;
    QLabel *Label18;
    PopupEdit *Box_Department;
    QLabel *Label8;
    PopupEdit *Box_SKFS;
    QLabel *Label9;
    QComboBox *Edit2;

    // One panel per lookup frame, shared by every box (and line cell) of the window.
    QWidget *PL_OneQuery;
    TFrm_AA_OneQuery *Frm_AA_OneQuery1;
    QWidget *PL_TwoQuery;
    TFrm_AA_TwoQuery *Frm_AA_TwoQuery1;

    QPushButton *BitBtn4;  // 新单(&N)
    QPushButton *BitBtn1;  // 保存(&S)
    QPushButton *BitBtn3;  // 退出(&C)

protected:
    // A caption beside an editor, right-aligned towards it.
    static QLabel *NewLabel(QWidget *parent, const QString &name, const QString &caption);

    // Makes the header panel, a child of window, with its parts; the caller lays them out.
    void BuildHeaderParts(QWidget *window);
    // Makes the lookup panels of window and connects the people, department and payment-way boxes;
    // the payee and bank boxes are the caller's (nullptr where it has none).
    void BuildHeaderLookups(QWidget *window, PopupEdit *payee, QWidget *bankName, QWidget *bankNo, QWidget *taxNo);
    void BuildSlipButtons(QWidget *window);
    // The captions of the operator's label layout, loaded behind AID_Label (title excepted).
    void LoadHeaderLabels(QWidget *window, const QString &siteCode);
    // The date is editable, its caption then in the panel's text colour, or locked and grey.
    void ShowBillDateEditable(bool editable);
    // A new slip's date, operator, people, department and payment way: today, the operator at work
    // and the slip defaults.
    void ShowNewSlipDefaults();
    // Save, or exit when saving is not possible.
    void FocusSaveOrExit();

    // The editors Enter walks through, in order; filter watches them all.
    void WatchEnterOrder(const QList<QWidget *> &order, QObject *filter);
    // For the window's event filter: Enter in one of the walked editors moves to the next, and
    // from the last one runs atEnd. True when the event was such an Enter.
    bool WalkOnEnter(QObject *watched, QEvent *event, const std::function<void()> &atEnd);

private:
    QList<QWidget *> m_enterOrder;
};
