#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

// The condition of a statistics run over slip lines (a) and their headers (b), built from the
// ticked conditions of the statistics windows. Every value the operator typed or picked is bound,
// never pasted into the statement.

// One condition of the condition tabs as the operator left it.
struct StatsFilter {
    enum Kind {
        DateRange,  // column >= from and column < the day after to: a stamp late on the last day counts
        Contains,   // column like %text%, "%" and "_" of the text taken literally
        Equals,     // column = text
        BillState,  // state 0 "全部", 1 "未作废", 2 "已作废"
    };
    StatsFilter(Kind kind, const QString &column, bool ticked)
        : kind(kind)
        , column(column)
        , ticked(ticked)
    {
    }
    Kind kind;
    QString column;  // with its alias: "b.kh_name", "a.tablecode"
    bool ticked;
    QString text;
    QDate from;
    QDate to;
    int state = 0;
};

struct StatsCondition {
    QString sql = QStringLiteral("1=1");
    QVariantList params;
    // True when some piece tests a header column: lines without a header then never qualify, so
    // the statement may join the headers without keeping such lines (which lets it start from the
    // header's date index).
    bool onHeader = false;
    // True when some piece tests a line column: the sums kept per slip then cannot stand in for
    // the lines.
    bool onLines = false;
    // True when no piece tests anything but the bill date (one range) and the bill state: the sums
    // kept per month (ss_salemonthsum) can then stand in for the slips of whole months.
    bool onBillDateAndStateOnly = true;
    QDate billDateFrom;  // the range of the bill date, both null when it is not tested
    QDate billDateTo;
    int billState = -1;  // the bill state tested (0 or 2), -1 when it is not tested
};

// How the slips of a condition that tests only the bill date and state are added up from the sums
// kept per month: the kept rows of the months [firstMonth, endMonth), plus the sums of the slips of
// each added range of bill dates and minus those of each taken range. A month the range covers
// wholly comes from the kept rows; a month it covers in part comes from the slips of that part, or,
// when that part is the larger one, from the kept rows less the slips of the rest of the month.
struct StatsMonthSplit {
    struct Days {
        QDate from;  // both days included
        QDate to;
    };
    bool usesKeptRows = false;  // false: no month is read from kept rows, the slips serve alone
    bool allMonths = false;     // every kept row: the bill date is not tested
    QDate firstMonth;  // first days of months
    QDate endMonth;
    QList<Days> added;
    QList<Days> taken;
};

StatsMonthSplit SplitByMonths(const StatsCondition &condition);

// "1=1" plus the piece of every ticked filter, in the order given. A ticked text filter with an
// empty text, and the state "全部", add nothing.
StatsCondition BuildStatsCondition(const QList<StatsFilter> &filters);

// The condition the windows open with: slips of the month of today up to today, not voided.
StatsCondition OpeningStatsCondition(const QDate &today);

// The join of the lines with their headers for condition: lines without a header stay in only
// when no piece tests the header.
QString StatsLineSource(const StatsCondition &condition);

// The same join with the sums of each slip's lines (ss_salesum, by the same names saleid, qty and
// amt) in place of the lines: for totals by a header column under a condition that tests no line.
QString StatsSlipSumSource(const StatsCondition &condition);
