/*
 * The button and the keys both go through showPopup(), which lets listeners prepare the panel
 * before it is placed and shown. The panel carries its latest anchor as a property, so edits
 * sharing one panel can be told apart; guarded pointers make a deleted panel or anchor read as
 * null.
 */
#include "platform/ui/PopupEdit.h"

#include <QAction>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>

PopupEdit::PopupEdit(QWidget *parent)
    : QLineEdit(parent)
{
    QAction *open = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("PopupButton"));
    connect(open, &QAction::triggered, this, &PopupEdit::showPopup);
}

void PopupEdit::setPopupPanel(QWidget *panel)
{
    m_panel = panel;
}

void PopupEdit::showPopup()
{
    if (!m_panel || !isEnabled())
        return;
    // Comes before placing, so a size the listener gives the panel is the one measured.
    emit initPopup();
    ShowPopupPanel(m_panel, this);
}

void PopupEdit::closePopup()
{
    if (m_panel)
        m_panel->hide();
    setFocus(Qt::PopupFocusReason);
    end(false);
}

bool PopupEdit::isPopupVisible() const
{
    return m_panel && m_panel->isVisible();
}

void PopupEdit::keyPressEvent(QKeyEvent *event)
{
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    const bool plainDown = event->key() == Qt::Key_Down && m_downOpens;
    if (altDown || plainDown || event->key() == Qt::Key_F4) {
        showPopup();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

namespace {
const char *const AnchorProperty = "popupAnchor";
}

QWidget *PopupPanelAnchor(const QWidget *panel)
{
    return panel ? panel->property(AnchorProperty).value<QPointer<QWidget>>().data() : nullptr;
}

void ShowPopupPanel(QWidget *panel, QWidget *anchor)
{
    if (!panel || !anchor)
        return;
    // Changing the window flags hides a widget, so this must come before show().
    if (!panel->isWindow())
        panel->setWindowFlags(Qt::Popup);
    QPoint position = anchor->mapToGlobal(QPoint(0, anchor->height()));
    if (const QScreen *screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // With a 24 pixel high anchor ending at 1024, a panel 300 high and an area from 0 to 1079,
        // the panel's top moves to 700. When neither side has room, it stays below.
        const QSize size = panel->size();
        // Above the anchor when there is no room below it.
        if (position.y() + size.height() > area.bottom() && position.y() - anchor->height() - size.height() >= area.top())
            position.setY(position.y() - anchor->height() - size.height());
        // A panel wider than the screen keeps its left edge visible; qMax stops the upper bound
        // from falling below the lower one.
        position.setX(qBound(area.left(), position.x(), qMax(area.left(), area.right() - size.width())));
    }
    panel->setProperty(AnchorProperty, QVariant::fromValue(QPointer<QWidget>(anchor)));
    panel->move(position);
    panel->show();
    panel->raise();
    panel->activateWindow();
}
