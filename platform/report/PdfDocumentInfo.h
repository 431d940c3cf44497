#pragma once

#include <QByteArray>
#include <QString>

namespace report {

struct PdfDocumentInfo {
    QString author;
    QString creator;
    QString producer;
    QString subject;
};

// Gives a finished PDF file new document information (the Info dictionary) by appending an
// incremental update, and raises its header version to 1.7. QPdfWriter always names itself as
// producer and has no author or subject, so this is the only way to set them. Returns an empty
// array when pdf is not a PDF with a classic cross-reference table and trailer.
QByteArray WithDocumentInfo(const QByteArray &pdf, const PdfDocumentInfo &info);

} // namespace report
