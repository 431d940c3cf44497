#pragma once

#include "tests/support/TempProgramFolder.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

// A program folder whose grid file holds a small test layout, and two operators who may configure
// grids.
class GridCfgFixture : public ::testing::Test
{
protected:
    static inline const QString TestGrid = QStringLiteral("测试表格");
    static constexpr int FirstStaffId = 101;
    static constexpr int SecondStaffId = 102;

    GridCfgFixture();

    // Publishes a session of the operator with the right to configure grids (or without any right).
    void loginAs(int staffId, bool mayConfigure = true);
    // Adds one default row to the grid file.
    void addDefaultRow(const QString &gridName, const QString &field, const QString &caption, int width, int position,
                       bool shown, int kind = 0, const QString &usedCaption = QString());
    // Rows of aa_stafflvcfg of an operator and grid.
    int ownRowCount(int staffId, const QString &gridName);
    QVariant ownValue(int staffId, const QString &gridName, const QString &field, const QString &column);

    TempProgramFolder folder;
};
