#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// How a slip reaches a print template: the columns of its header (ss_sale) and of its lines
// (ss_saledetail) under the Chinese names templates know them by ("收款单位", "金额", "分"...).
// Templates made by users depend on these names, so they never change.

struct PrintField {
    QString column;  // column or SQL expression
    QString alias;   // the name the template sees
};

// Header fields and line fields in the order the print tables hold them.
const QList<PrintField> &PrintMasterFieldList();
const QList<PrintField> &PrintDetailFieldList();

// The select lists "column as alias,...", for loading a slip's header and lines into the print tables.
QString PrintMasterFields();
QString PrintDetailFields();

// The names of the digit boxes of an amount, from its lowest place (分, place 0) up to the highest
// (千亿, place 13): place p holds AmountDigitAtWide(p, amount).
const QStringList &DigitBoxAliasesFromLowest();

// Just the names templates see.
QStringList PrintFieldAliases(const QList<PrintField> &fields);
