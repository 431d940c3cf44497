#pragma once

#include <QList>
#include <QWidget>

class QLabel;

// The total of a slip as the printed form shows it: in capitals and one digit per box, from 亿 down
// to 分 (the unit sign in the box left of the highest digit); the 亿 box also holds every character
// further left, so the boxes always show the whole amount.
class AmountStrip : public QWidget
{
    Q_OBJECT
public:
    explicit AmountStrip(QWidget *parent = nullptr);

    void setAmount(double amount);
    QString capitalsText() const;
    // The boxes' texts from 亿 down to 分.
    QStringList digitTexts() const;

private:
    QLabel *m_capitals;
    QList<QLabel *> m_digits;
};
