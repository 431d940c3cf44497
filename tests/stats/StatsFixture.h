#pragma once

#include "tests/support/TempProgramFolder.h"

#include "platform/sys/Clock.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

namespace grid {
class DataGrid;
}

// A program folder whose clock stands at 2026-03-20 10:00, logged in as an administrator, with six
// slips written straight into the data file:
//   1  2026-03-02  甲公司  valid    XM1 项目1 2 x 10 = 20, XM2 项目2 1 x 5 = 5   (主管 王主管)
//   2  2026-03-15  乙公司  valid    XM1 项目1 3 x 10 = 30
//   3  2026-03-10  甲公司  voided 2026-03-31 23:10:00   XM3 项目3 1 x 7 = 7
//   4  2026-02-10  乙公司  valid    XM1 项目1 4 x 10 = 40
//   5  2026-01-05  丙公司  valid    XM2 项目2 1 x 9 = 9, XM3 项目3 2 x 4 = 8
//   6  2026-03-25  甲公司  valid    XM1 项目1 1 x 1 = 1   (after "today")
class StatsFixture : public ::testing::Test
{
protected:
    StatsFixture();
    ~StatsFixture() override;

    struct Line {
        QString code;
        QString name;
        double qty;
        double amt;
    };
    static void addSlip(int id, const QString &date, const QString &payee, int state, const QString &voidStamp,
                        const QList<Line> &lines, const QString &supervisor = QString());

    // Opens the registered window as the ribbon does and waits for its first run.
    template<typename Window>
    Window *open(const QString &className)
    {
        auto *window = qobject_cast<Window *>(openForm(className));
        return window;
    }
    QWidget *openForm(const QString &className);

    // The number of data rows of each group, and the group footer's text in column, in view order.
    static QStringList groupFooterTexts(grid::DataGrid *grid, const QString &field);

    TempProgramFolder folder;
    FixedClock clock{QDateTime(QDate(2026, 3, 20), QTime(10, 0))};
    QWidget *window = nullptr;
};
