#pragma once

#include <QByteArray>
#include <QString>

// The text of a template file. Templates are UTF-8, but files made on other systems declare another
// code page, or were edited there and carry runs of that code page's bytes inside UTF-8 text.
namespace report {

// Decodes the file: by its declared encoding when that is not UTF-8; otherwise as UTF-8, each run
// of bytes that is not UTF-8 read as Windows code page 1251 (the one such runs come from). Returns
// an empty text and sets *error when the declared encoding is unknown here.
QString DecodeTemplateText(const QByteArray &data, QString *error);

} // namespace report
