#pragma once

#include "tests/gridcfg/GridCfgFixture.h"
#include "tests/support/DataFileAccess.h"

#include "slips/SS_SaleQuery1.h"

#include <QPointer>
#include <functional>
#include <QStringList>

// A program folder with 300 slips of two lines each, and the bill query open on them:
//   slips 1..40 are dated today, slip n > 40 is dated n - 40 days ago;
//   slips 291..300 are voided;
//   payees: slip 7 "50%公司", 8 "500公司", 9 "A_B公司", 10 "AxB公司", 11 "O'Brien", else "收款单位n";
//   the lines of slip n are "项目n-1" and "项目n-2".
class SaleQueryFixture : public GridCfgFixture
{
protected:
    static constexpr int SlipCount = 300;

    SaleQueryFixture();
    ~SaleQueryFixture() override;

    // Opens the window as the ribbon does and waits for its first page.
    void openWindow();

    // saleid of the grid rows in the order shown.
    QList<qint64> shownIds() const;
    // Ticks the rows of these slips.
    void tick(const QList<qint64> &ids);
    // Chooses a date node and waits for the list.
    void clickDateNode(const QString &caption);
    // Chooses a search mode, types text and presses "查询".
    void search(const QString &mode, const QString &text);
    // The lines of the failure list shown during action (closed at once), empty when none came.
    QStringList failuresShownBy(const std::function<void()> &action);

    void setAdministrator(bool administrator, const QString &rights = {});

    QPointer<TFrm_SS_SaleQuery1> window;
};
