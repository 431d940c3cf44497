/*
 * Keeps a list's page position and turns paging clicks into load requests. A click goes through
 * navigate, which changes the integers and emits loadRequested; the outcome comes back through
 * showLoaded, where ButtonsAfterLoad corrects the page and decides the buttons. Until then the
 * page is only a request and may lie outside the pages that exist.
 */
#include "core/kit/Pager.h"

#include <QLabel>
#include <QToolButton>

Pager::Buttons Pager::ButtonsAfterLoad(Buttons before, Navigation navigation, int &page, int pageCount)
{
    Buttons b = before;
    // Page 1 decides all five buttons afresh before the switch; on later pages "全部" keeps its
    // earlier state unless the navigation was All.
    if (page == 1) {
        b.first = b.prior = false;
        b.next = b.last = b.all = pageCount != 0 && pageCount != 1;
    }
    switch (navigation) {
    case First:
        b.first = b.prior = false;
        b.next = b.last = page < pageCount;
        break;
    case Prior:
        if (page <= 1) {
            b.first = b.prior = false;
            page = qMax(page, 1);
        }
        b.next = b.last = page < pageCount;
        break;
    case Next:
        // The list may have shrunk since the last load: asking for page 5 when 4 pages are left
        // sets the page back to 4 and disables next and last.
        if (page >= pageCount) {
            b.next = b.last = false;
            page = qMin(page, pageCount);
        }
        b.first = b.prior = page > 1;
        break;
    case Last:
        b.next = b.last = false;
        b.first = b.prior = page > 1;
        break;
    case All:
        // With every row shown no button stays enabled; restart and the load after it bring them
        // back.
        b = Buttons{};
        break;
    }
    return b;
}

Pager::Pager(QWidget *parent)
    : QObject(parent)
{
    const struct {
        QToolButton **button;
        const char *name;
        const char *text;
        Navigation navigation;
    } buttons[] = {
        {&SpBtFirst, "SpBtFirst", "首页", First}, {&SpBtPrior, "SpBtPrior", "上一页", Prior},
        {&SpBtNext, "SpBtNext", "下一页", Next},   {&SpBtLast, "SpBtLast", "尾页", Last},
        {&SpBtAll, "SpBtAll", "全部", All},
    };
    for (const auto &spec : buttons) {
        auto *button = new QToolButton(parent);
        button->setObjectName(QLatin1String(spec.name));
        button->setText(QString::fromUtf8(spec.text));
        button->setAutoRaise(true);
        button->setEnabled(false);
        const Navigation navigation = spec.navigation;
        connect(button, &QToolButton::clicked, this, [this, navigation] { navigate(navigation); });
        *spec.button = button;
    }
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(parent);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        StatusPanels[i]->setFixedWidth(105);
    }
    // Writes to the buttons and labels, so it must follow both loops; zero pages leave every
    // button disabled.
    showLoaded(0, 0);
}

void Pager::restart()
{
    m_pageMode = 1;
    m_page = 1;
    m_navigation = First;
}

void Pager::navigate(Navigation navigation)
{
    m_navigation = navigation;
    switch (navigation) {
    case First:
        m_page = 1;
        m_pageMode = 1;
        break;
    case Prior:
        m_pageMode = 1;
        // No lower bound here: ButtonsAfterLoad raises a page below 1 once the load is back.
        --m_page;
        break;
    case Next:
        m_pageMode = 1;
        ++m_page;
        break;
    case Last:
        m_pageMode = 1;
        m_page = m_pageCount;
        break;
    case All:
        m_page = 1;
        m_pageMode = 0;
        break;
    }
    emit loadRequested();
}

void Pager::showLoaded(int totalRecords, int pageCount)
{
    m_pageCount = pageCount;
    // The enabled states are kept here: while the window is disabled for its load, its buttons
    // read as disabled whatever was set on them.
    m_buttons = ButtonsAfterLoad(m_buttons, m_navigation, m_page, m_pageCount);
    SpBtFirst->setEnabled(m_buttons.first);
    SpBtPrior->setEnabled(m_buttons.prior);
    SpBtNext->setEnabled(m_buttons.next);
    SpBtLast->setEnabled(m_buttons.last);
    SpBtAll->setEnabled(m_buttons.all);
    StatusPanels[1]->setText(QStringLiteral("总页数：") + QString::number(m_pageCount));
    StatusPanels[2]->setText(QStringLiteral("当前页：") + QString::number(m_page));
    // Cleared first, so that addRecords sets the loaded count instead of adding it to the old one.
    m_totalRecords = 0;
    addRecords(totalRecords);
}

void Pager::addRecords(int delta)
{
    // Stops at zero, even if more rows are removed than were counted.
    m_totalRecords = qMax(0, m_totalRecords + delta);
    StatusPanels[0]->setText(QStringLiteral("总记录：") + QString::number(m_totalRecords));
}
