#pragma once

#include <QString>
#include <QVariant>

// Cell texts of grids: numbers through the shared number pictures (FormatFloat), dates in the
// program's one date format.
namespace grid {

// True when format shows only its literal text (a caption), never the number: not empty and
// without digit placeholders.
bool IsCaptionFormat(const QString &format);

// The text a cell shows for value under format: null → empty; numbers (or texts that read as
// numbers) through FormatFloat when the format is not empty, else their shortest decimal form;
// dates "yyyy-MM-dd", date-times "yyyy-MM-dd hh:mm:ss"; everything else as its text.
QString FormatDisplayValue(const QVariant &value, const QString &format);

} // namespace grid
