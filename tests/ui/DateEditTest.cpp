/*
 * Opens the calendar of both date boxes and checks that it speaks Chinese while the box text and
 * the program's number format stay in the C locale. The fixture sets that locale before a box is
 * made, since widgets and plain QLocale objects take the default when they are created. The
 * calendar's inner parts are found by the object names Qt gives them.
 */
#include "platform/ui/DateBox.h"
#include "platform/ui/DateEdit.h"
#include "tests/support/WaitTimes.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QLocale>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The program runs on the C locale, so that numbers and dates keep one form on every machine.
class DateEditTest : public ::testing::Test
{
protected:
    DateEditTest() { QLocale::setDefault(QLocale::c()); }
    // The default locale is shared by the whole process, so it must not stay on C for the tests
    // that follow.
    ~DateEditTest() override { QLocale::setDefault(QLocale::system()); }
};

QStringList DayNames(QCalendarWidget *calendar)
{
    auto *view = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    QStringList names;
    // A missing view gives an empty list, so the caller's check fails instead of crashing.
    if (!view)
        return names;
    // Row 0 of the calendar's own model holds the weekday names; the dates start below it.
    for (int column = 0; column < view->model()->columnCount(); ++column)
        names << view->model()->index(0, column).data().toString();
    return names;
}

QString ButtonText(QCalendarWidget *calendar, const QString &name)
{
    auto *button = calendar->findChild<QToolButton *>(name);
    return button ? button->text() : QStringLiteral("<none>");
}

} // namespace

TEST_F(DateEditTest, TheCalendarNamesMonthsAndDaysInChineseWhileTheBoxKeepsItsFixedText)
{
    struct Case {
        const char *name;
        std::function<QDateEdit *()> make;
    };
    const Case cases[] = {
        {"date edit", [] { return new DateEdit; }},
        {"date box", [] { return new DateBox; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDateEdit> box(c.make());
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        box->setDate(QDate(2026, 12, 5));
        box->resize(160, 24);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get(), kSettleMs));
        box->activateWindow();
        box->setFocus();
        QTest::keyClick(box.get(), Qt::Key_F4);
        // F4 may leave the calendar closed, so then click near the right edge, where the arrow is:
        // at (154, 12) in a box of 160 by 24.
        if (!QApplication::activePopupWidget())
            QTest::mouseClick(box.get(), Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
        QCalendarWidget *calendar = box->calendarWidget();
        ASSERT_TRUE(calendar);
        ASSERT_TRUE(QTest::qWaitFor([calendar] { return calendar->isVisible(); }, kSettleMs));

        EXPECT_EQ(calendar->locale().language(), QLocale::Chinese);
        EXPECT_EQ(ButtonText(calendar, QStringLiteral("qt_calendar_monthbutton")), QStringLiteral("十二月"));
        EXPECT_EQ(ButtonText(calendar, QStringLiteral("qt_calendar_yearbutton")), QStringLiteral("2026"));
        const QStringList days = DayNames(calendar);
        EXPECT_TRUE(days.contains(QStringLiteral("周一")) && days.contains(QStringLiteral("周日")))
            << days.join(u' ').toStdString();
        // Keeps a picture to look at by eye; whether it was saved is not checked.
        calendar->window()->grab().save(QDir::temp().filePath(QStringLiteral("paylumo_calendar_%1.png").arg(c.name).replace(u' ', u'_')));

        // The box and everything else keep the fixed forms.
        EXPECT_EQ(box->text(), QStringLiteral("2026-12-05"));
        EXPECT_EQ(box->locale(), QLocale::c());
        // A locale that groups digits would write 1,234.50 here.
        EXPECT_EQ(QLocale().toString(1234.5, 'f', 2), QStringLiteral("1234.50"));
        EXPECT_EQ(QLocale().toDouble(QStringLiteral("520.10")), 520.1);
        calendar->window()->close();
    }
}
