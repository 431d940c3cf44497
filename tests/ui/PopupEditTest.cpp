/*
 * Checks that two PopupEdit boxes can share one drop-down panel: the box that opened it last is
 * its anchor, and the panel appears under that box. Alt+Down opens it, plain Down only where that
 * was switched on, and initPopup is sent while the panel is still hidden.
 */
#include "platform/ui/PopupEdit.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(PopupEdit, KeysOpenTheSharedPanelUnderTheBoxThatAsked)
{
    QWidget form;
    form.resize(400, 300);
    auto *panel = new QWidget(&form, Qt::Popup);
    panel->resize(200, 100);
    auto *first = new PopupEdit(&form);
    auto *second = new PopupEdit(&form);
    second->move(0, 100);
    first->setPopupPanel(panel);
    second->setPopupPanel(panel);
    form.show();

    // Starts false, so the check also fails if the signal never comes.
    bool panelHiddenAtInit = false;
    QObject::connect(first, &PopupEdit::initPopup, [&] { panelHiddenAtInit = !panel->isVisible(); });
    QSignalSpy firstInit(first, &PopupEdit::initPopup);
    QTest::keyClick(first, Qt::Key_Down);
    EXPECT_EQ(firstInit.count(), 0) << "plain Down only opens boxes that ask for it";
    QTest::keyClick(first, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(firstInit.count(), 1);
    EXPECT_TRUE(panelHiddenAtInit) << "the box prepares the panel before it shows";
    EXPECT_TRUE(first->isPopupVisible());
    EXPECT_EQ(PopupPanelAnchor(panel), first);

    first->setText(QStringLiteral("abc"));
    first->closePopup();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(first->cursorPosition(), 3);

    second->setDownKeyOpensPopup(true);
    QTest::keyClick(second, Qt::Key_Down);
    EXPECT_TRUE(second->isPopupVisible());
    EXPECT_EQ(PopupPanelAnchor(panel), second);
    // The panel is a window of its own, so positions are compared in screen coordinates.
    EXPECT_EQ(panel->pos(), second->mapToGlobal(QPoint(0, second->height())));

    // Hidden first, so that the last check shows showPopup did nothing.
    panel->hide();
    second->setEnabled(false);
    second->showPopup();
    EXPECT_FALSE(panel->isVisible()) << "a disabled box never drops down";
}

} // namespace
