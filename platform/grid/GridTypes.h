#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QLineEdit;
class QPainter;

// The descriptions a DataGrid is built from: columns with their editors, formats and summaries,
// the styles of its parts and the hooks through which a window paints indicator and data cells.
namespace grid {

class DataGrid;

enum class EditorKind {
    Default,        // the grid's plain text editor
    Text,
    Image,          // a picture stored as image bytes; never edited in the cell
    CheckBox,
    ImageComboBox,  // picture and description per listed value
    Currency,       // number with decimals and display format
    Popup,          // text with a button that opens the window's lookup panel
    Date,
    Calc,           // number typed as an arithmetic expression
    ComboBox,       // drop-down list of texts, typing allowed
    ProgressBar,    // 0..100, never edited
};

enum class SummaryKind { None, Sum, Count, Average, Maximum, Minimum };
enum class SummaryPosition { Footer, GroupRow };

struct SummaryItem {
    SummaryKind kind = SummaryKind::None;
    SummaryPosition position = SummaryPosition::Footer;
    // The display format of the result; a format without digit placeholders ("合计") shows just
    // its text. Empty: the column's display format.
    QString format;
    bool isActive() const { return kind != SummaryKind::None; }
};

struct ImageComboItem {
    QVariant value;
    QString description;
    QIcon icon;
};

struct GridColumn {
    QString field;     // field of the table the column shows
    QString caption;
    int width = 80;
    bool visible = true;
    EditorKind editor = EditorKind::Default;
    bool readOnly = false;
    int decimals = -1;        // Currency/Calc: decimals of the editor; -1 leaves them free
    QString displayFormat;    // FormatFloat pattern of numbers; empty: the value as it is
    SummaryItem footerSummary;
    SummaryItem groupSummary;
    QList<ImageComboItem> imageItems;  // ImageComboBox
    QStringList comboItems;            // ComboBox
    int maxLength = 0;                 // Text/ComboBox: 0 = unlimited
    // Popup: called when the cell editor's button (or Alt+Down) asks for the lookup panel; the
    // window shows its panel below the editor and writes the chosen text into it.
    std::function<void(QLineEdit *editor, int sourceRow)> popupHandler;
};

// One look of a part of the grid; an invalid colour or an unset font leaves the default.
struct GridStyle {
    QColor background;
    QColor text;
    QFont font;
    bool hasFont = false;
};

struct GridStyles {
    GridStyle background;    // the area without rows
    GridStyle content;
    GridStyle contentEven;   // data rows 0, 2, 4... (over content)
    GridStyle contentOdd;    // data rows 1, 3, 5... (over content)
    GridStyle header;
    GridStyle selection;     // the focused row; without a background the palette's highlight
    GridStyle footer;
    GridStyle group;         // group rows
    GridStyle groupSummary;  // group footer rows
    GridStyle preview;
};

// A cell of the indicator column as it is about to be painted.
struct IndicatorCell {
    enum Kind { Header, Row, Footer } kind = Row;
    QRect rect;
    int viewRow = -1;           // Row: position in the view, group rows counted, from 0
    bool selected = false;      // Row: the focused row
    bool viewHasRecords = false;
};
// Paints an indicator cell; returns true when it painted it (the grid then paints nothing more).
using IndicatorPainter = std::function<bool(DataGrid *grid, QPainter *painter, const IndicatorCell &cell)>;

// A data cell as it is about to be painted; a hook may change its font, text colour and background.
struct CellAppearance {
    QString field;
    QVariant value;
    int row = -1;       // the table row of a data cell (rules may look at its other fields), else -1
    QString text;       // the text the cell shows
    QFont font;
    QColor textColor;
    QColor background;
    bool selected = false;
};
using CellPaintHook = std::function<void(CellAppearance &cell)>;

// A row of what the view shows, groups expanded, for writing the view elsewhere.
struct OutputRow {
    enum Kind { Group, Data, GroupFooter } kind = Data;
    int sourceRow = -1;  // Data: row of the table
    int group = -1;      // Group/GroupFooter: the group's index (for groupRowText/outputText)
};

} // namespace grid
