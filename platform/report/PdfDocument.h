#pragma once

#include "platform/report/PreparedReport.h"

#include <QByteArray>
#include <QString>

namespace report {

// Every page of report as one PDF document: drawn as the printer draws it, each page on paper of
// its exact size, the text naming the characters drawn (so it can be searched and copied). An empty
// array when the document could not be made, with the reason in failure.
QByteArray PdfDocument(const PreparedReport &report, QString &failure);

} // namespace report
