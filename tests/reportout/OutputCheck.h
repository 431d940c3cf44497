#pragma once

#include "platform/db/MemTable.h"
#include "platform/report/PrintQueue.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportEngine.h"

#include <QImage>
#include <QPrinter>
#include <QRectF>
#include <QString>
#include <QStringList>

// Shared pieces of the report output tests: hand-made pages and independent readers of the files.
namespace reportout {

// A 241 mm x 140 mm page with a memo "HHHH" (Liberation Sans 14 pt) at 20 mm x 30 mm, a framed
// text and a line below it, and a page number text.
report::PreparedPage SamplePage(int pageNumber = 1);
report::PreparedReport SampleReport(int pages);
QFont MeasureFont();

// A shipped default template by file name ("Sample_Payment_Y.fr3").
QString TemplatePath(const char *file);
// The print tables of a slip of 12,345.60 to 上海浦江建材有限公司 (header empty but for its fields
// without withRow), and lines numbered from 1.
db::MemTable HeaderTable(bool withRow);
db::MemTable LineTable(int lines);
// That slip prepared through the shipped template file, titled "上海东方实业有限公司付款单".
report::PreparedReport PreparedShippedSlip(const char *file, int lines);

// The ink of the dark pixels inside searchPx, with sub-pixel left and top edges taken from the
// anti-aliased coverage of the first inked column and row; in pixels of the picture.
QRectF InkBox(const QImage &image, const QRect &searchPx);

// How far the ink of image inside area stands from the ink of reference there, in pixels: the
// sub-pixel shift (within 1.5 pixels each way) that lays the one best onto the other. Taken from
// all of the ink rather than its outermost pixels, it measures where text stands, whatever two
// rasterisers make of the edges of its glyphs.
QPointF InkOffset(const QImage &image, const QImage &reference, const QRect &area);

// Word boxes of a PDF page as pdftotext -bbox reports them, in mm from the paper's top-left corner.
struct PdfWord {
    QString text;
    QRectF boxMm;
};
QList<PdfWord> PdfWords(const QString &pdfPath, int page = 1);
// The box of the last word reading text on the page; a null rectangle when there is none.
QRectF PdfWordBox(const QString &pdfPath, const QString &text, int page = 1);
// Where a test leaves pictures of what it rendered: the folder PAYLUMO_KEEP_PICTURES names, so a
// developer can look at them, else the test's own temporary folder.
QString PictureFolder(const QString &temporaryFolder);

// Stands in for the printing service while it lives: keeps each job handed over with the document
// as it was then, and answers with refusal (empty: the job is taken).
class QueueRecorder
{
public:
    struct Taken {
        report::PrintQueueJob job;
        QByteArray document;
    };

    explicit QueueRecorder(const QString &refusal = QString());
    ~QueueRecorder();
    QueueRecorder(const QueueRecorder &) = delete;
    QueueRecorder &operator=(const QueueRecorder &) = delete;

    QList<Taken> jobs;
};

// Sets printer up as a printer of the printing system named name, with the settings of a fresh
// print dialog, whatever printers this machine has: its jobs go to the printing service (a
// QueueRecorder in tests) under that name.
void SetUpAsSystemPrinter(QPrinter &printer, const QString &name);

// A field of pdfinfo's report ("Author", "Pages"...).
QString PdfInfoField(const QString &pdfPath, const QString &field);

} // namespace reportout
