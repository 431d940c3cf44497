#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

// Changing a finished PDF file (one with a classic cross-reference table and trailer) by appending
// an incremental update: restated objects, a cross-reference section for them and a trailer that
// chains to the one before, so every offset already written stays valid.
namespace report {

struct PdfTrailer {
    qsizetype position = 0;     // where the file's last trailer starts
    QByteArray previousXref;    // the offset its startxref names
    qsizetype size = 0;         // its /Size: the first object number not in use
    QByteArray root;            // its /Root reference, "n g R"
};

// The last trailer of pdf; nothing when the file has none that can be read.
std::optional<PdfTrailer> ReadLastTrailer(const QByteArray &pdf);

struct PdfObjectOffset {
    qsizetype number = 0;
    qsizetype offset = 0;
};

// Appends to out the cross-reference section for objects (appended to out before) and a trailer
// with size, the previous trailer's root, the entries of extra (each line ending in a newline) and
// the link to the previous cross-reference table.
void AppendUpdateTrailer(QByteArray &out, const QList<PdfObjectOffset> &objects, const PdfTrailer &previous,
                         qsizetype size, const QByteArray &extra = QByteArray());

} // namespace report
