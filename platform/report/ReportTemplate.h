#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>

// The in-memory model of a report template in the FastReport XML structure (.fr3). Geometry is kept
// in the file's own units: object and band positions in pixels at 96 per inch, paper size and
// margins in millimetres. Every element keeps the attributes it was read with and every child
// element the model does not know, so saving writes back what other tools put there.
namespace report {

using AttributeList = QList<QPair<QString, QString>>;

// A child element the model does not understand, kept as its XML text and written back in place:
// it stood before the known child with index `beforeIndex` (or after all of them).
struct RawElement {
    int beforeIndex = 0;
    QString xml;
    bool operator==(const RawElement &) const = default;
};

constexpr double kPixelsPerMm = 96.0 / 25.4;
inline double PxToMm(double px) { return px / kPixelsPerMm; }
inline double MmToPx(double mm) { return mm * kPixelsPerMm; }

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double height = -13;        // pixels at 96 per inch; negative: character height (the file's way)
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;
    int charset = 1;
    double pointSize() const { return (height < 0 ? -height : height) * 72.0 / 96.0; }
    bool operator==(const FontSpec &) const = default;
};

struct FrameSpec {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 1.0;         // pixels
    QColor color = Qt::black;
    Qt::PenStyle style = Qt::SolidLine;
    bool doubleLine = false;    // two parallel lines of the width ("fsDouble"); style stays solid
    bool any() const { return left || top || right || bottom; }
    bool operator==(const FrameSpec &) const = default;
};

struct DisplayFormat {
    enum class Kind { Text, Numeric, DateTime, Boolean };
    Kind kind = Kind::Text;
    QString formatStr;          // "%2.2f", "#,##0.00", "yyyy-mm-dd"...
    QString decimalSeparator;   // empty: "."
    bool operator==(const DisplayFormat &) const = default;
};

enum class ObjectKind { Memo, Line, Shape, Picture, CheckBox, Barcode, Rich };

enum class ShapeKind { Rectangle, RoundRectangle, Ellipse, Triangle, Diamond, Diagonal1, Diagonal2 };

enum class StretchMode { None, ActualHeight, MaxHeight };

struct ReportObject {
    ObjectKind kind = ObjectKind::Memo;
    QString className;          // e.g. "TfrxMemoView"
    QString name;
    QRectF geometry;            // pixels, relative to the band (or to the page's printable area)
    bool visible = true;

    // memo (and the text of barcode and check-box objects)
    QString text;
    bool textIsLiteral = false; // set at run time: the text is shown as it is, never evaluated
    QString dataSetName;
    QString dataField;
    FontSpec font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool justify = false;
    bool wordWrap = true;
    int rotation = 0;
    FrameSpec frame;
    QColor fill;                // invalid: transparent
    DisplayFormat displayFormat;
    double gapX = 2.0;          // inner padding, pixels
    double gapY = 1.0;
    StretchMode stretchMode = StretchMode::None;
    bool allowExpressions = true;
    QString brackets = QStringLiteral("[,]");
    double lineSpacing = 2.0;   // pixels added between lines

    // line: drawn from the top-left corner to the bottom-right one (a zero width or height makes it
    // straight), with the frame's width, colour and style
    bool diagonal = false;

    // shape
    ShapeKind shape = ShapeKind::Rectangle;

    // picture: the stored image file (PNG, JPEG or BMP bytes)
    QByteArray imageData;
    bool keepAspect = true;
    bool center = false;
    bool stretched = true;

    // check box
    bool checked = false;
    QString expression;         // check box and barcode: evaluated when not empty
    QColor checkColor = Qt::black;
    bool crossStyle = true;     // cross; otherwise a tick

    // barcode
    QString barType = QStringLiteral("bcCode128");
    bool showText = true;

    // rich text: the document as RTF
    QByteArray rtf;

    AttributeList attributes;   // as read; what the model does not use is written back unchanged
    QList<RawElement> extraElements;
    bool operator==(const ReportObject &) const = default;
};

enum class BandKind {
    ReportTitle, PageHeader, Header, MasterData, DetailData, Footer, ReportSummary, PageFooter,
    GroupHeader, GroupFooter, Child
};

struct Band {
    BandKind kind = BandKind::MasterData;
    QString className;
    QString name;
    QRectF geometry;            // pixels; the top orders bands of the same kind
    bool visible = true;
    bool stretched = false;
    QString dataSetName;
    int rowCount = 0;           // data band without data set: prints this many times
    bool printOnFirstPage = true;
    bool reprintOnNewPage = false;
    QString condition;          // group header: a new group starts when this expression's value changes
    QString childName;          // the child band printed right after this one
    QList<ReportObject> objects;
    AttributeList attributes;
    QList<RawElement> extraElements;
    bool operator==(const Band &) const = default;
};

struct ReportPageSpec {
    QString name;
    double paperWidthMm = 210;
    double paperHeightMm = 297;
    int paperSize = 9;
    bool landscape = false;
    double leftMarginMm = 10;
    double topMarginMm = 10;
    double rightMarginMm = 10;
    double bottomMarginMm = 10;
    QList<Band> bands;
    QList<ReportObject> objects; // placed on the page itself: drawn on every page it produces
    AttributeList attributes;
    QList<RawElement> extraElements;
    bool operator==(const ReportPageSpec &) const = default;

    // The paper in the page's orientation: a landscape page is the wider way round.
    QSizeF paperMm() const
    {
        return landscape ? QSizeF(qMax(paperWidthMm, paperHeightMm), qMin(paperWidthMm, paperHeightMm))
                         : QSizeF(paperWidthMm, paperHeightMm);
    }
};

struct ReportTemplate {
    QList<ReportPageSpec> pages;
    AttributeList attributes;
    QList<RawElement> extraElements;
    bool operator==(const ReportTemplate &) const = default;

    ReportObject *findObject(const QString &name);
    // Whether the template holds a dot-matrix page: kept when saving, but not printed here.
    bool hasDotMatrixPage() const;
};

// Why a template with a dot-matrix page does not print.
inline const QString kDotMatrixRefusal = QStringLiteral(
    "模板含有针式打印页（TfrxDMPPage）：它按打印机的字符格排版，本程序只能打印普通报表页（TfrxReportPage）。"
    "请在设计器中把它改为普通报表页后再打印。");

// Far above any template with its pictures, low enough that a wrong or hostile file can neither
// exhaust memory nor hold a window for long.
inline constexpr qint64 MaxTemplateFileBytes = 64 * 1024 * 1024;

// The bytes of the template file at path. Only a file is a template: the name is opened without
// following a link, and what was opened is checked (a regular file, at most MaxTemplateFileBytes,
// refused unread when larger). Returns an empty text, else the reason; bytes change only on success.
[[nodiscard]] QString ReadTemplateData(const QString &path, QByteArray &bytes);
// Reads a template through ReadTemplateData. Returns an empty text on success, else the reason it
// could not be read; on failure `out` is left as it was.
[[nodiscard]] QString LoadTemplate(const QString &path, ReportTemplate &out);
[[nodiscard]] QString LoadTemplateFromData(const QByteArray &xml, ReportTemplate &out);

// Writes template bytes to path through a new temporary file that takes the name only when complete,
// by a rename, so nothing is ever written through a link; a link at path is refused. Returns an
// empty text on success, else the reason.
[[nodiscard]] QString SaveTemplateData(const QString &path, const QByteArray &data);
// Writes a template in UTF-8 through SaveTemplateData.
[[nodiscard]] QString SaveTemplate(const QString &path, const ReportTemplate &templ);
QByteArray TemplateToData(const ReportTemplate &templ);

} // namespace report
