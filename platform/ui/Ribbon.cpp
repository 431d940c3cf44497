/*
 * Builds a strip of buttons on a tab widget, where each page is a row of groups ending in a
 * stretch. m_group is the button row being filled, so the order of calls matters: addTab() opens a
 * page with its first group, addGroup() starts another on the last page, and addLargeButton() adds
 * to the current one. The caption methods read the result back from the widgets themselves.
 */
#include "platform/ui/Ribbon.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

namespace {
constexpr int LargeIconSize = 32;
constexpr int ButtonWidth = 76;
const char GroupProperty[] = "ribbonGroup";
} // namespace

Ribbon::Ribbon(QWidget *parent)
    : QWidget(parent)
    , m_tabs(new QTabWidget)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs->setDocumentMode(true);
    m_tabs->setUsesScrollButtons(true);
    layout->addWidget(m_tabs);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QMenu *Ribbon::setApplicationButton(const QString &caption)
{
    // Later calls only change the caption and return the same menu, so entries already added stay.
    if (!m_appButton) {
        m_appButton = new QToolButton;
        m_appButton->setObjectName(QStringLiteral("RibbonApplicationButton"));
        m_appButton->setPopupMode(QToolButton::InstantPopup);
        m_appButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // setMenu() does not take ownership; as the menu's parent, the button deletes it.
        m_appButton->setMenu(new QMenu(m_appButton));
        QFont font = m_appButton->font();
        font.setBold(true);
        m_appButton->setFont(font);
        m_appButton->setStyleSheet(QStringLiteral(
            "QToolButton { background: #2b579a; color: white; padding: 3px 14px; border: none; }"
            "QToolButton::menu-indicator { image: none; }"));
        m_tabs->setCornerWidget(m_appButton, Qt::TopLeftCorner);
    }
    m_appButton->setText(caption);
    return m_appButton->menu();
}

int Ribbon::addTab(const QString &caption)
{
    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    // The stretch stays last and pushes the groups to the left; addGroup() counts on it being
    // there.
    row->addStretch(1);
    // Cleared before addGroup(), or the new page would start with a separator line, or get no
    // group at all if the previous one was still empty.
    m_group = nullptr;
    const int index = m_tabs->addTab(page, caption);
    addGroup();
    return index;
}

void Ribbon::addGroup()
{
    auto *page = m_tabs->widget(m_tabs->count() - 1);
    if (!page)
        return;
    auto *row = static_cast<QBoxLayout *>(page->layout());
    // An empty group needs no second start.
    if (m_group && m_group->count() == 0)
        return;
    // New items go in before the stretch: the first group lands at 0; for the second, the line
    // goes to 1 and the group to 2, leaving the stretch at 3.
    const int stretchAt = row->count() - 1;
    int insertAt = stretchAt;
    if (m_group) {
        auto *line = new QFrame;
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        row->insertWidget(insertAt++, line);
    }
    auto *group = new QWidget;
    // The mark by which buttonCaptions() tells groups from separator lines.
    group->setProperty(GroupProperty, true);
    m_group = new QHBoxLayout(group);
    m_group->setContentsMargins(0, 0, 0, 0);
    m_group->setSpacing(0);
    row->insertWidget(insertAt, group);
}

QToolButton *Ribbon::addLargeButton(QAction *action)
{
    // A button added before any tab gets a tab without a caption, and addTab() sets m_group on the
    // way.
    if (!m_group)
        addTab(QString());
    auto *button = new QToolButton;
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(LargeIconSize, LargeIconSize));
    button->setAutoRaise(true);
    button->setMinimumWidth(ButtonWidth);
    m_group->addWidget(button);
    return button;
}

QStringList Ribbon::tabCaptions() const
{
    QStringList captions;
    for (int i = 0; i < m_tabs->count(); ++i)
        captions << m_tabs->tabText(i);
    return captions;
}

QStringList Ribbon::buttonCaptions(int index) const
{
    QStringList captions;
    QWidget *page = m_tabs->widget(index);
    if (!page)
        return captions;
    const QList<QWidget *> groups = page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    bool first = true;
    for (QWidget *group : groups) {
        if (!group->property(GroupProperty).toBool())
            continue;
        // An empty text parts the groups: Open and Save in one and Print in the next give Open,
        // Save, "", Print.
        if (!first)
            captions << QString();
        first = false;
        for (QToolButton *button : group->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
            captions << button->text();
    }
    return captions;
}
