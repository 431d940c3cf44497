#include "slips/AmountStrip.h"

#include "core/data/AmountText.h"

#include <QGridLayout>
#include <QLabel>

namespace {
// Positions of AmountDigitAtWide from 亿 (10) down to 分 (0), with their captions.
const char *const kCaptions[] = {"亿", "千", "百", "十", "万", "千", "百", "十", "元", "角", "分"};
constexpr int kHighestPosition = 10;
// The last position of AmountDigitAtWide, which holds everything further left.
constexpr int kWidestPosition = 13;
} // namespace

AmountStrip::AmountStrip(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LB_FixedAmountStrip"));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *caption = new QLabel(QStringLiteral("合计金额（大写）："), this);
    caption->setObjectName(QStringLiteral("LB_FixedCapitalsCaption"));
    m_capitals = new QLabel(this);
    m_capitals->setObjectName(QStringLiteral("LB_FixedCapitals"));
    QFont bold = m_capitals->font();
    bold.setBold(true);
    m_capitals->setFont(bold);
    m_capitals->setStyleSheet(QStringLiteral("color: #c00000;"));
    layout->addWidget(caption, 0, 0, 2, 1);
    layout->addWidget(m_capitals, 0, 1, 2, 1);
    layout->setColumnStretch(1, 1);
    int column = 2;
    for (const char *text : kCaptions) {
        auto *head = new QLabel(QString::fromUtf8(text), this);
        head->setAlignment(Qt::AlignCenter);
        head->setFrameShape(QFrame::Box);
        auto *digit = new QLabel(this);
        digit->setObjectName(QStringLiteral("LB_FixedDigit%1").arg(column - 2));
        digit->setAlignment(Qt::AlignCenter);
        digit->setFrameShape(QFrame::Box);
        // The highest box widens to whatever it holds; the others hold one character.
        for (QLabel *box : {head, digit}) {
            if (column == 2)
                box->setMinimumWidth(22);
            else
                box->setFixedWidth(22);
        }
        layout->addWidget(head, 0, column);
        layout->addWidget(digit, 1, column);
        m_digits << digit;
        ++column;
    }
    setAmount(0);
}

void AmountStrip::setAmount(double amount)
{
    m_capitals->setText(AmountToCapitals(amount));
    // As in the stored digit columns, the highest box takes every character left of it too, so an
    // amount beyond 亿 shows whole instead of losing its top digits and unit.
    QString top;
    for (int position = kWidestPosition; position >= kHighestPosition; --position)
        top += AmountDigitAtWide(position, amount);
    m_digits.first()->setText(top);
    for (int i = 1; i < m_digits.size(); ++i)
        m_digits.at(i)->setText(AmountDigitAtWide(kHighestPosition - i, amount));
}

QString AmountStrip::capitalsText() const
{
    return m_capitals->text();
}

QStringList AmountStrip::digitTexts() const
{
    QStringList texts;
    for (const QLabel *digit : m_digits)
        texts << digit->text();
    return texts;
}
