#pragma once

#include "platform/report/ReportTemplate.h"

// Attribute values as the file writes them: numbers with either decimal separator, Windows colours,
// enumerations by name. Shared by the reader and the writer of templates.
namespace report::xml {

double ParseNumber(const QString &text, double fallback = 0);
// A whole number; a fraction is cut off, a value beyond int's range is clamped to it and one that
// is no number at all (NaN included) gives fallback.
int ParseInteger(const QString &text, int fallback = 0);
QString FormatNumber(double value);
// Windows colours (0x00BBGGRR), the system colours (0xFF0000nn) and ARGB values with an opaque
// alpha byte (0xFFRRGGBB) as some designers write them; "none" gives an invalid colour.
QColor ParseColor(const QString &text, const QColor &fallback);
QString FormatColor(const QColor &color);
bool ParseBool(const QString &text, bool fallback);
QString FormatBool(bool value);
// Picture and rich-text payloads are kept as hexadecimal text.
QByteArray DecodePictureData(const QString &hex);
QString EncodePictureData(const QByteArray &imageFile);
QByteArray DecodeRichData(const QString &hex);
QString EncodeRichData(const QByteArray &rtf);

} // namespace report::xml
