#pragma once

#include "slips/SlipFrame.h"

class QAction;
class QMenu;

// The slip without detail lines: the shared header, one payment item and one amount, shown in
// capitals as well. It is stored with one line carrying the item with quantity 1 and the amount.
class TFrm_SS_SaleInfo2 : public SlipFrame
{
    Q_OBJECT
public:
    explicit TFrm_SS_SaleInfo2(QWidget *host);

    QLabel *LB_GoodsItem;
    PopupEdit *Box_Goods;
    QLabel *Label11;
    QLineEdit *Edit6;
    QLabel *Label12;
    QLineEdit *Edit_CnAmt;
    QLabel *LB_RightMsg;
    QMenu *DetailPop1;
    QAction *N12;  // 项目历史价格
    QAction *N8;

    // The amount box as a number (thousands separators ignored, no number 0), rounded like a line
    // amount.
    double AmountValue() const;
    // Shows the capitals of the amount (and the amount in its display format while the box is not
    // being typed in).
    void Edit6PropertiesChange();
    // Writes the item picked into the slip's one line.
    void SetItem(const QString &code, const QString &name, const QString &model, const QString &unit, double price);
    void CopyPaymentNotice();

protected:
    void LoadSlipDetails(qint64 slipId, qint64 copySourceId) override;
    void ClearOwnPart() override;
    void FillOwnHeader(const db::MemTable &master) override;
    void CopyOwnHeader(const db::MemTable &copy) override;
    bool CompleteSnapshot(SlipSnapshot &slip) override;
    QString ItemCaption() const override;
    QStringList OwnPartTexts() const override;
    void EnterAfterHeader() override;
    // The amount box shows its display format, and the plain number while it is typed in.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Puts amount into the amount box, formatted unless the box is being typed in.
    void ShowAmount(double amount);
    // The amount as it is saved in the amounts' display format.
    void FormatAmountBox();
    // Whether the box shows the stored amount of the edited slip, which is saved back as stored.
    bool ShowsStoredAmount() const;
};
