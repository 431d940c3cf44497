#pragma once

#include <QString>
#include <QVariant>

// The clock's moment as "yyyy-MM-dd hh:mm:ss" and its date as "yyyy-MM-dd", the forms the data
// files store.
QString NowText();
QString TodayText();

// The birthday in a Chinese resident ID-card number as "yyyy-MM-dd": positions 7-12 (yyMMdd, 19yy)
// of a 15-character number, positions 7-14 (yyyyMMdd) of an 18-character one. Empty text for any
// other length or when those positions are no valid date.
QString GetBirthdayFromIdCard(const QString &idCard);

// A cell value read by the spreadsheet import as date text: "yyyy-MM-dd" for modes 0, 2 and 3,
// "yyyy-MM-dd hh:mm:ss" for every other mode; empty text when the value is no date, except in mode
// 2, where it becomes today's date.
// Accepted values: QDate, QDateTime, spreadsheet serial numbers (days since 1899-12-30, the fraction
// being the time of day; as numbers or as number text), and texts such as "2023-07-27",
// "2023-07-27 10:15:02", "2023/7/27", "2023.7.27 10:15" or "2023年7月27日".
QString VariantToDateText(int mode, const QVariant &value);
