#pragma once

#include "tests/support/TempProgramFolder.h"
#include "platform/sys/Clock.h"

#include <QList>
#include <QWidget>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

class SlipFrame;

// A program folder with the shipped print templates in place, an administrator logged in and the
// clock fixed on 2024-05-06, as every slip test starts.
class SlipFixture : public ::testing::Test
{
protected:
    SlipFixture();

    // Amount settings as a company sets them: two decimals, thousands separators, "¥" before the
    // highest digit.
    static void UseAmountSettings(bool allowNegative = false);

    // A stored slip with lines (kind 0) saved through the save engine; returns its saleid.
    qint64 StoreSlip(const QString &payee, const QList<QPair<QString, double>> &itemsAndPrices, int kind = 0);

    // Opens the new-slip window of kind, kept in windows, and waits until its frame is ready for
    // typing; returns the frame.
    static SlipFrame *OpenNewSlipWindow(int kind, std::vector<std::unique_ptr<QWidget>> &windows);

    // One value read from the data file.
    static QVariant Scalar(const QString &sql, const QVariantList &params = {});

    TempProgramFolder folder;
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 30, 0))};
};
