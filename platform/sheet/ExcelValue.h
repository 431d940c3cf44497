#pragma once

#include "platform/sheet/Workbook.h"

// How a cell goes into a spreadsheet: the kind Excel stores, the stored value and the format code.
namespace sheet {

struct ExcelValue {
    enum class Kind { Empty, Number, Text, Boolean } kind = Kind::Empty;
    double number = 0;       // Number; dates and times as serial days since 1899-12-30
    QString text;            // Text
    bool boolean = false;    // Boolean
    QString format;          // Excel format code; empty: general
};

ExcelValue ToExcelValue(const Cell &cell);

// Excel's limit on the characters of one cell.
inline constexpr int ExcelMaxTextLength = 32767;

} // namespace sheet
