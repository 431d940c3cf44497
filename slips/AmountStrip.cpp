#include "slips/AmountStrip.h"

#include "core/data/AmountText.h"

#include <QGridLayout>
#include <QLabel>

namespace {
// Positions of AmountDigitAtWide from 亿 (10) down to 分 (0), with their captions.
const char *const kCaptions[] = {"亿", "千", "百", "十", "万", "千", "百", "十", "元", "角", "分"};
constexpr int kHighestPosition = 10;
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
        head->setFixedWidth(22);
        head->setFrameShape(QFrame::Box);
        auto *digit = new QLabel(this);
        digit->setObjectName(QStringLiteral("LB_FixedDigit%1").arg(column - 2));
        digit->setAlignment(Qt::AlignCenter);
        digit->setFixedWidth(22);
        digit->setFrameShape(QFrame::Box);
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
    for (int i = 0; i < m_digits.size(); ++i)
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
