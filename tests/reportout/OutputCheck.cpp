/*
 * Builds the inputs of the report output tests and measures what comes out. One half makes
 * reports, either from items placed at fixed millimetres or from print tables fed through a
 * shipped template. The other half reads results back, from pixels, where ink is one minus grey so
 * that white paper counts as zero, or from what poppler's tools print about a PDF. Word boxes come
 * in millimetres and ink measurements in pixels, so callers convert before comparing them. Print
 * jobs can also be redirected to a recorder for as long as that object lives.
 */
#include "OutputCheck.h"
#include "core/print/PrintFields.h"
#include "core/print/ReportModule.h"
#include "tests/support/ExternalTool.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPrintEngine>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace reportout {

using namespace report;

// Digit boxes from 千亿 down to 分 of 12,345.60.
static const QStringList kDigits = {"", "", "", "", "", "", "¥", "1", "2", "3", "4", "5", "6", "0"};

QString TemplatePath(const char *file)
{
    return QDir(QStringLiteral(PAYLUMO_RESOURCES_DIR "/Print_bak")).filePath(QString::fromUtf8(file));
}

db::MemTable HeaderTable(bool withRow)
{
    db::MemTable table;
    // The row below is filled by position, so its values must stay in the order of these aliases:
    // 23 values, then the 14 digit boxes. A field added to the list needs a value at the same
    // place.
    for (const QString &field : PrintFieldAliases(PrintMasterFieldList()))
        table.addField(field, field == u"总金额" || field == u"总数量" ? db::FieldType::Float : db::FieldType::Text);
    if (!withRow)
        return table;
    QVariantList row = {QDate(2024, 5, 6), "FK20240506001", "王开单", "上海浦江建材有限公司", "中国工商银行上海分行",
                        "6222 0210 0102 3456 789", "91310000MA1234567X", "张主管", "李会计", "赵付款", "钱业务",
                        "采购部", "银行转账", "五月份材料款", 12345.6, 15.0, "壹万贰仟叁佰肆拾伍元陆角", "", "",
                        "2024", "05", "06", 0};
    for (const QString &digit : kDigits)
        row.append(digit);
    table.loadRows({row});
    return table;
}

db::MemTable LineTable(int lines)
{
    db::MemTable table;
    for (const QString &field : PrintFieldAliases(PrintDetailFieldList()))
        table.addField(field, field == u"数量" || field == u"单价" || field == u"金额" ? db::FieldType::Float
                                                                                  : db::FieldType::Text);
    QList<QVariantList> rows;
    for (int i = 1; i <= lines; ++i) {
        // Three at 823.04 make 2469.12. Five such lines add up to the 12345.6 and the quantity 15
        // in HeaderTable, so a slip of five lines agrees with its header and other counts do not.
        QVariantList row = {QStringLiteral("SP%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("付款项目%1").arg(i),
                            "标准", "批", 3.0, 823.04, 2469.12, QStringLiteral("说明%1").arg(i), "银行转账",
                            "", "", "", "", "", ""};
        for (int d = 0; d < 14; ++d)
            row.append(QString());
        rows.append(row);
    }
    table.loadRows(rows);
    return table;
}

PreparedReport PreparedShippedSlip(const char *file, int lines)
{
    // The template is loaded before its Title is replaced and the data bound, and prepare comes
    // last because it works on all of these. A failure is recorded but does not return early.
    Report report;
    RegisterReportFunctions(report);
    EXPECT_EQ(report.load(TemplatePath(file)), QString());
    report.setLiteralText(QStringLiteral("Title"), QStringLiteral("上海东方实业有限公司付款单"));
    SetPrintDataSets(report, HeaderTable(true), LineTable(lines));
    EXPECT_EQ(report.prepare(), QString());
    return report.prepared();
}


QFont MeasureFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(14);
    return font;
}

// The tests count on these positions: payee and amount share the top 60 mm and so one sheet row,
// memo and payee share the left 20 mm and so one column. Only the page number text differs from
// page to page.
report::PreparedPage SamplePage(int pageNumber)
{
    report::PreparedPage page;
    page.paperMm = QSizeF(241, 140);

    report::TextItem memo;
    memo.rectMm = QRectF(20, 30, 60, 10);
    memo.text = QStringLiteral("HHHH");
    memo.font = MeasureFont();
    memo.wordWrap = false;
    page.items.append(memo);

    report::TextItem payee;
    payee.rectMm = QRectF(20, 60, 100, 8);
    payee.text = QStringLiteral("收款单位：上海某某贸易有限公司");
    payee.font = QFont(QStringLiteral("AR PL UMing CN"));
    payee.font.setPointSizeF(10);
    page.items.append(payee);

    report::TextItem amount;
    amount.rectMm = QRectF(130, 60, 50, 8);
    amount.text = QStringLiteral("1,234.56");
    amount.font = QFont(QStringLiteral("Liberation Sans"));
    amount.font.setPointSizeF(10);
    amount.alignment = Qt::AlignRight | Qt::AlignVCenter;
    page.items.append(amount);

    report::RectItem frame;
    frame.rectMm = QRectF(18, 58, 164, 12);
    page.items.append(frame);

    report::LineItem line;
    line.fromMm = QPointF(20, 80);
    line.toMm = QPointF(220, 80);
    page.items.append(line);

    report::TextItem number;
    number.rectMm = QRectF(100, 120, 40, 8);
    number.text = QStringLiteral("第%1页").arg(pageNumber);
    number.font = QFont(QStringLiteral("AR PL UMing CN"));
    number.font.setPointSizeF(10);
    number.alignment = Qt::AlignHCenter | Qt::AlignTop;
    page.items.append(number);
    return page;
}

report::PreparedReport SampleReport(int pages)
{
    report::PreparedReport report;
    for (int i = 1; i <= pages; ++i)
        report.pages.append(SamplePage(i));
    return report;
}

// Reduces the area to the strongest ink of each column and row, then walks in from both ends to
// the first value above the trace. A maximum, unlike a sum, stays a coverage between 0 and 1 that
// can be read as part of a pixel. The result is in coordinates of the whole picture. Without ink
// both walks give -1, so the box has zero width and height.
QRectF InkBox(const QImage &image, const QRect &searchPx)
{
    const QRect area = searchPx.intersected(image.rect());
    QList<double> columnInk(area.width(), 0.0);
    QList<double> rowInk(area.height(), 0.0);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const double ink = 1.0 - qGray(image.pixel(x, y)) / 255.0;
            columnInk[x - area.left()] = std::max(columnInk[x - area.left()], ink);
            rowInk[y - area.top()] = std::max(rowInk[y - area.top()], ink);
        }
    }
    constexpr double kTrace = 0.05;
    auto leadingEdge = [](const QList<double> &ink) {
        for (int i = 0; i < ink.size(); ++i) {
            // If column 5 is the first inked one and has ink 0.25, the edge is at 5 + 1 - 0.25 =
            // 5.75, as the ink fills the right quarter of the pixel. Fainter ink than the trace
            // counts as paper.
            if (ink.at(i) > kTrace)
                return i + 1.0 - ink.at(i);  // a partly covered pixel: the edge lies inside it
        }
        return -1.0;
    };
    auto trailingEdge = [](const QList<double> &ink) {
        for (int i = int(ink.size()) - 1; i >= 0; --i) {
            if (ink.at(i) > kTrace)
                return i + ink.at(i);
        }
        return -1.0;
    };
    const double left = leadingEdge(columnInk);
    const double top = leadingEdge(rowInk);
    return QRectF(QPointF(area.left() + left, area.top() + top),
                  QPointF(area.left() + trailingEdge(columnInk), area.top() + trailingEdge(rowInk)));
}

// A CJK face draws a radical and its ideograph with one glyph, and the text layer of the PDF names
// that glyph by the radical's code point (the lower one). Words are compared as a reader sees them,
// so the radicals go back to their ideographs: the Kangxi ones by compatibility normalisation, the
// supplementary ones that print forms use through this table.
QString ReadableCjk(const QString &text)
{
    static const QHash<QChar, QChar> supplement{{QChar(0x2EA0), QChar(0x6C11)}, {QChar(0x2EC6), QChar(0x89D2)},
                                                {QChar(0x2ED3), QChar(0x957F)}, {QChar(0x2ED4), QChar(0x95E8)},
                                                {QChar(0x2EE2), QChar(0x9A6C)}, {QChar(0x2EC9), QChar(0x8D1D)},
                                                {QChar(0x2ECB), QChar(0x8F66)}, {QChar(0x2EDA), QChar(0x9875)}};
    // This normalisation also folds full-width forms, for instance ： to an ordinary colon and ￥ to
    // ¥, so a text compared with the result has to be written in the folded form.
    QString readable = text.normalized(QString::NormalizationForm_KC);
    for (QChar &c : readable)
        c = supplement.value(c, c);
    return readable;
}

// Samples image at each reference pixel plus a trial shift and keeps the shift with the smallest
// sum of squared differences. A positive x therefore means that the ink of image stands to the
// right of that of reference. If the area lies wholly outside reference, all shifts fit equally
// and the zero shift stays.
QPointF InkOffset(const QImage &image, const QImage &reference, const QRect &area)
{
    constexpr double kReach = 1.5;
    constexpr int kMargin = 3;
    // Three extra pixels on each side let a shift of 1.5, plus the neighbour read by the
    // interpolation, still meet real ink instead of the zero outside the copy.
    const QRect around = area.adjusted(-kMargin, -kMargin, kMargin, kMargin);
    const int width = around.width();
    std::vector<double> ink(size_t(width) * around.height(), 0.0);
    for (int y = 0; y < around.height(); ++y) {
        for (int x = 0; x < width; ++x) {
            const QPoint at = around.topLeft() + QPoint(x, y);
            if (image.rect().contains(at))
                ink[size_t(y) * width + x] = 1.0 - qGray(image.pixel(at)) / 255.0;
        }
    }
    auto inkAt = [&](double x, double y) {  // bilinear, in picture coordinates
        x -= around.left();
        y -= around.top();
        // floor and not a plain cast, which would turn -0.3 into 0 and make fx negative. At x =
        // 4.25 pixels 4 and 5 count with weights 0.75 and 0.25.
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        auto pixel = [&](int px, int py) {
            return px < 0 || py < 0 || px >= width || py >= around.height() ? 0.0 : ink[size_t(py) * width + px];
        };
        return (1 - fy) * ((1 - fx) * pixel(x0, y0) + fx * pixel(x0 + 1, y0))
            + fy * ((1 - fx) * pixel(x0, y0 + 1) + fx * pixel(x0 + 1, y0 + 1));
    };
    const QRect inside = area.intersected(reference.rect());
    std::vector<std::pair<QPoint, double>> wanted;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            wanted.push_back({QPoint(x, y), 1.0 - qGray(reference.pixel(x, y)) / 255.0});
    }
    auto misfit = [&](const QPointF &shift) {
        double sum = 0;
        for (const auto &[at, expected] : wanted) {
            const double d = inkAt(at.x() + shift.x(), at.y() + shift.y()) - expected;
            sum += d * d;
        }
        return sum;
    };
    // Every shift on a coarse grid, then finer round the best: glyph strokes a pixel wide leave
    // false minima that a descent from zero would stop in.
    QPointF best;
    double bestMisfit = misfit(best);
    auto search = [&](const QPointF &centre, double reach, double step) {
        // The small allowance keeps the last step, as adding 0.1 repeatedly may end a hair above
        // reach.
        for (double dy = -reach; dy <= reach + 1e-9; dy += step) {
            for (double dx = -reach; dx <= reach + 1e-9; dx += step) {
                const QPointF shift = centre + QPointF(dx, dy);
                const double m = misfit(shift);
                if (m < bestMisfit) {
                    bestMisfit = m;
                    best = shift;
                }
            }
        }
    };
    // Seven by seven shifts, from -1.5 to 1.5 in half pixels.
    search(QPointF(), kReach, 0.5);
    search(best, 0.4, 0.1);
    search(best, 0.05, 0.05);
    return best;
}

QList<PdfWord> PdfWords(const QString &pdfPath, int page)
{
    const QString xml = ExternalToolText(QStringLiteral("pdftotext"),
                                         {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                          QStringLiteral("-l"), QString::number(page), pdfPath, QStringLiteral("-")});
    QList<PdfWord> words;
    QXmlStreamReader reader(xml);
    constexpr double kMmPerPoint = 25.4 / 72;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"word") {
            // The attributes have to be taken before readElementText, which moves the reader on to
            // the end of the element.
            const auto a = reader.attributes();
            const QRectF box(QPointF(a.value(QLatin1String("xMin")).toDouble() * kMmPerPoint, a.value(QLatin1String("yMin")).toDouble() * kMmPerPoint),
                             QPointF(a.value(QLatin1String("xMax")).toDouble() * kMmPerPoint, a.value(QLatin1String("yMax")).toDouble() * kMmPerPoint));
            words.append({ReadableCjk(reader.readElementText()), box});
        }
    }
    return words;
}

QRectF PdfWordBox(const QString &pdfPath, const QString &text, int page)
{
    QRectF box;
    for (const PdfWord &w : PdfWords(pdfPath, page)) {
        if (w.text == text)
            box = w.boxMm;
    }
    return box;
}

QString PictureFolder(const QString &temporaryFolder)
{
    const QString keep = qEnvironmentVariable("PAYLUMO_KEEP_PICTURES");
    return keep.isEmpty() ? temporaryFolder : keep;
}

QueueRecorder::QueueRecorder(const QString &refusal)
{
    // The hook holds a pointer to this object, so the object must stay where it is and copying is
    // ruled out. The document is read during the call, before its file can change or go; a file
    // that cannot be opened leaves an empty document.
    report::SetPrintQueue([this, refusal](const report::PrintQueueJob &job) {
        QFile file(job.file);
        jobs.append({job, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()});
        return refusal;
    });
}

QueueRecorder::~QueueRecorder()
{
    // Sets an empty function, not a former one, so that no pointer to this object stays behind.
    // Two recorders must therefore not overlap.
    report::SetPrintQueue({});
}

void SetUpAsSystemPrinter(QPrinter &printer, const QString &name)
{
    // No file name turns the printer into one of this machine's printing system, which keeps only
    // names it knows and otherwise its default printer with that printer's papers; the engine that
    // holds any name keeps the test off the machine's printers.
    printer.setOutputFileName(QString());
    // Comes after clearing the file name, which switches the printer to its native engine. The
    // name goes last because changing the format changes the engine, and the property belongs to
    // the engine.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.printEngine()->setProperty(QPrintEngine::PPK_PrinterName, name);
}

QString PdfInfoField(const QString &pdfPath, const QString &field)
{
    const QString info = ExternalToolText(QStringLiteral("pdfinfo"), {pdfPath});
    // Anchored at the start of a line, so a field name that ends a longer one or occurs inside a
    // value does not match. A field that pdfinfo does not print gives a null string.
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(QRegularExpression::escape(field)),
                                  QRegularExpression::MultilineOption);
    const auto match = line.match(info);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

} // namespace reportout
