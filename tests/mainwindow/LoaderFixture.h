#pragma once

#include "core/session/Globals.h"
#include "tests/support/DataFileAccess.h"
#include "platform/db/Connection.h"
#include "tests/support/TempProgramFolder.h"

#include <QStringList>
#include <gtest/gtest.h>

// A fresh program folder per test, logged in as the shipped administrator, with a short way to
// change its data file.
class LoaderFixture : public ::testing::Test
{
protected:
    LoaderFixture() { LogInAdministrator(folder); }

    // The only typeflag-0 settings rows are the given (key, value) pairs, numbered upwards in order.
    void replaceSettings(const QList<QPair<QString, QString>> &rows)
    {
        exec(QStringLiteral("delete from xt_accountset where typeflag=0"));
        int id = 100;
        for (const auto &row : rows)
            exec(QStringLiteral("insert into xt_accountset (accountsetid,cfgkey,cfgvalues,typeflag) values (?,?,?,0)"),
                 {++id, row.first, row.second});
    }

    void addStaff(const QString &name, const QString &dutyFlag, int useflag = 0)
    {
        exec(QStringLiteral("insert into aa_staff (staffid,name,useflag,%1) values (?,?,?,1)").arg(dutyFlag),
             {++m_staffId, name, useflag});
    }

    TempProgramFolder folder;

private:
    int m_staffId = 100;
};

// Every field of the settings as one text, so two snapshots compare in one check.
inline QString Describe(const SystemSettings &s)
{
    return QStringList{QString::number(s.PageSize),
                       s.SoftTitle,
                       QString::number(s.AllowNegativeAmount),
                       s.AmountUnitText,
                       QString::number(s.PrintMergedFlag),
                       QString::number(s.RepeatPrintFlag),
                       QString::number(s.UpperCasePayeeNameFlag),
                       QString::number(s.EditBillCodeFlag),
                       QString::number(s.EditBillDateFlag),
                       QString::number(s.QtyDecimals),
                       QString::number(s.PriceDecimals),
                       QString::number(s.AmountDecimals),
                       QString::number(s.QtyThousandsFlag),
                       QString::number(s.PriceThousandsFlag),
                       QString::number(s.AmountThousandsFlag),
                       QString::number(s.KeepTypedBoxTextFlag),
                       QString::number(s.FreePayeeNameFlag),
                       QString::number(s.SyncPayeeDataFlag)}
        .join(QLatin1Char('|'));
}
