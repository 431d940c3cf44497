#pragma once

#include "platform/report/ReportTemplate.h"

// Attribute values as the file writes them: numbers with either decimal separator, Windows colours,
// enumerations by name. Shared by the reader and the writer of templates.
namespace report::xml {

double ParseNumber(const QString &text, double fallback = 0);
QString FormatNumber(double value);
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
