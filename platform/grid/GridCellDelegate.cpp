/*
 * Paints the grid's cells and carries values between the view model and the editors. For painting,
 * paint collects colours, font and text in a CellAppearance, layer by layer, and then draws by
 * column kind. For editing, createEditor builds the widget, setEditorData fills it, and
 * setModelData reads it back, converts it with typedValue and stores it only if it differs. Check
 * boxes have no editor widget: editorEvent flips them in place through toggleCheckBox. eventFilter
 * gives Enter and Alt+Down their meaning inside an open editor.
 */
#include "platform/grid/GridCellDelegate.h"

#include "platform/db/MemTable.h"
#include "platform/grid/ArithmeticExpression.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/DisplayFormat.h"
#include "platform/grid/DrawCellText.h"
#include "platform/grid/GridViewModel.h"
#include "platform/sys/DateTexts.h"
#include "platform/sys/FloatFormat.h"
#include "platform/sys/VariantValues.h"
#include "platform/ui/DateEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace grid {
namespace {

// Stands for "no date" inside the date editor, which cannot be empty itself. setEditorData puts it
// in for a missing date, createEditor makes it the minimum so that it shows as blank, and
// setModelData turns it back into null. The three places must use the same value.
const QDate NullDate(1899, 12, 30);

// Overwrites only the parts that style sets, so several styles can be laid over each other: if one
// sets the background and the next only the text colour, the cell ends up with both.
void applyStyle(const GridStyle &style, CellAppearance &cell)
{
    if (style.background.isValid())
        cell.background = style.background;
    if (style.text.isValid())
        cell.textColor = style.text;
    if (style.hasFont)
        cell.font = style.font;
}

QRect shrunk(const QRect &r)
{
    return r.adjusted(2, 0, -2, 0);
}

} // namespace

GridCellDelegate::GridCellDelegate(DataGrid *grid, GridViewModel *model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_grid(grid)
    , m_model(model)
{
}

// The order of the layers decides who wins: palette, content, odd or even row, selection, then the
// paint hook. Group footer rows take only the content and group summary styles, and their field,
// value and row stay at the defaults of CellAppearance. Group rows leave at the top, before the
// column is looked up.
void GridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto kind = OutputRow::Kind(index.data(GridViewModel::RowKindRole).toInt());
    if (kind == OutputRow::Group) {
        paintGroupRow(painter, option, index);
        return;
    }
    const GridStyles &styles = m_grid->styles();
    CellAppearance cell;
    cell.font = option.font;
    cell.textColor = option.palette.color(QPalette::Text);
    cell.background = option.palette.color(QPalette::Base);
    cell.text = index.data(Qt::DisplayRole).toString();
    cell.selected = option.state & QStyle::State_Selected;
    const GridColumn &column = m_grid->column(index.column());
    if (kind == OutputRow::GroupFooter) {
        applyStyle(styles.content, cell);
        applyStyle(styles.groupSummary, cell);
    } else {
        cell.field = column.field;
        cell.value = index.data(GridViewModel::ValueRole);
        cell.row = index.data(GridViewModel::SourceRowRole).toInt();
        applyStyle(styles.content, cell);
        // Odd and even go by the position in the view, so group rows count too and the stripes
        // change when a group opens or closes.
        applyStyle(index.row() % 2 ? styles.contentOdd : styles.contentEven, cell);
        if (cell.selected) {
            // A grid without a look of its own for the focused row still shows which row it is,
            // also while the focus is in a box beside the grid (a lookup's search box).
            if (!styles.selection.background.isValid()) {
                cell.background = option.palette.color(QPalette::Active, QPalette::Highlight);
                cell.textColor = option.palette.color(QPalette::Active, QPalette::HighlightedText);
            }
            // Comes after the highlight colours, so a selection style that sets only a text colour
            // still gets that colour, on the highlight background.
            applyStyle(styles.selection, cell);
        }
        // Runs last and before any drawing, so no style can override the hook. The check box,
        // progress bar and picture below read cell.value, not the model, and so use the same cell
        // the hook was given.
        if (m_grid->cellPaintHook())
            m_grid->cellPaintHook()(cell);
    }

    // The painter is shared with the cells drawn after this one; without save and restore the font
    // and pen set here would carry over to them.
    painter->save();
    painter->fillRect(option.rect, cell.background);
    painter->setFont(cell.font);
    painter->setPen(cell.textColor);
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());

    if (kind == OutputRow::Data && column.editor == EditorKind::CheckBox) {
        QStyleOptionViewItem box(option);
        const int size = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget);
        box.rect = QRect(option.rect.center().x() - size / 2, option.rect.center().y() - size / 2, size, size);
        const bool on = IsFlagSet(cell.value);
        box.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, option.widget);
    } else if (kind == OutputRow::Data && column.editor == EditorKind::ProgressBar) {
        QStyleOptionProgressBar bar;
        bar.rect = option.rect.adjusted(1, 2, -1, -2);
        bar.minimum = 0;
        bar.maximum = 100;
        // The fraction is cut off before the limits apply: 99.9 shows as 99%, 130 as 100%, and -5
        // or null as 0%.
        bar.progress = qBound(0, int(cell.value.toDouble()), 100);
        bar.textVisible = true;
        bar.text = QString::number(bar.progress) + u'%';
        bar.state = QStyle::State_Enabled | QStyle::State_Horizontal;
        style->drawControl(QStyle::CE_ProgressBar, &bar, painter, option.widget);
    } else if (kind == OutputRow::Data && column.editor == EditorKind::Image) {
        QPixmap picture;
        // Null or bytes that are no readable picture leave just the background. Otherwise the
        // picture is scaled to fit with its proportions kept, small ones being enlarged: 200 x 100
        // in a cell of 102 x 32 has 100 x 30 to fill and becomes 60 x 30.
        if (!cell.value.isNull() && picture.loadFromData(cell.value.toByteArray())) {
            const QPixmap scaled = picture.scaled(option.rect.size() - QSize(2, 2), Qt::KeepAspectRatio,
                                                  Qt::SmoothTransformation);
            const QPoint at = option.rect.center() - QPoint(scaled.width() / 2, scaled.height() / 2);
            painter->drawPixmap(at, scaled);
        }
    } else {
        QRect textRect = shrunk(option.rect);
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull()) {
            const int size = qMin(16, textRect.height());
            icon.paint(painter, QRect(textRect.left(), textRect.center().y() - size / 2, size, size));
            // Moving the left edge also narrows the rectangle, so the text is cut at the right
            // place: a 16 pixel icon takes 19 pixels from the text.
            textRect.setLeft(textRect.left() + size + 3);
        }
        DrawCellText(painter, textRect, alignment, cell.text);
    }
    if ((option.state & QStyle::State_HasFocus) && kind == OutputRow::Data) {
        QStyleOptionFocusRect focus;
        focus.rect = option.rect.adjusted(0, 0, -1, -1);
        focus.state = QStyle::State_Enabled | QStyle::State_FocusAtBorder;
        focus.backgroundColor = cell.background;
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
    }
    painter->restore();
}

// Draws the arrow and the text of a group row in the space of the given cell. Unlike a data row, a
// selected group row gets no highlight when the selection style has no background.
void GridCellDelegate::paintGroupRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    CellAppearance cell;
    cell.font = option.font;
    cell.textColor = option.palette.color(QPalette::Text);
    cell.background = option.palette.color(QPalette::Base);
    applyStyle(m_grid->styles().group, cell);
    if (option.state & QStyle::State_Selected)
        applyStyle(m_grid->styles().selection, cell);
    painter->save();
    painter->fillRect(option.rect, cell.background);
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    // The arrow is at most 12 pixels and starts at 3, and the text starts at arrow + 8, thus at 20
    // at the latest. DataGridView::mousePressEvent takes the first 20 pixels as the arrow's click
    // area, so the two must change together.
    const int arrow = qMin(option.rect.height(), 12);
    QStyleOption arrowOption;
    arrowOption.initFrom(option.widget);
    arrowOption.rect = QRect(option.rect.left() + 3, option.rect.center().y() - arrow / 2, arrow, arrow);
    arrowOption.palette.setColor(QPalette::ButtonText, cell.textColor);
    const bool expanded = index.data(GridViewModel::GroupExpandedRole).toBool();
    style->drawPrimitive(expanded ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight, &arrowOption,
                         painter, option.widget);
    painter->setFont(cell.font);
    painter->setPen(cell.textColor);
    const QRect textRect = option.rect.adjusted(arrow + 8, 0, -2, 0);
    DrawCellText(painter, textRect, Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

// Returning null means that no editor opens for the cell. The editors are children of parent, and
// each kind made here must be one that setEditorData and setModelData recognise by its Qt class:
// combo box, date edit or line edit.
QWidget *GridCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const GridColumn &column = m_grid->column(index.column());
    QWidget *editor = nullptr;
    switch (column.editor) {
    case EditorKind::CheckBox:
    case EditorKind::Image:
    case EditorKind::ProgressBar:
        return nullptr;
    case EditorKind::ImageComboBox: {
        auto *box = new QComboBox(parent);
        for (const ImageComboItem &item : column.imageItems)
            box->addItem(item.icon, item.description, item.value);
        editor = box;
        break;
    }
    case EditorKind::ComboBox: {
        // The listed items are suggestions: any text may be typed, and NoInsert keeps typed text
        // from being added to the list.
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(column.comboItems);
        if (column.maxLength > 0)
            box->lineEdit()->setMaxLength(column.maxLength);
        editor = box;
        break;
    }
    case EditorKind::Date: {
        auto *date = new DateEdit(parent);
        date->setDisplayFormat(DateFormat);
        date->setMinimumDate(NullDate);
        date->setSpecialValueText(QStringLiteral(" "));
        editor = date;
        break;
    }
    case EditorKind::Currency: {
        auto *line = new QLineEdit(parent);
        // The validator belongs to the line edit and is deleted with it. Its C locale fixes the
        // point as decimal separator whatever the system uses; negative decimals leave the number
        // of places at Qt's default.
        auto *validator = new QDoubleValidator(line);
        validator->setNotation(QDoubleValidator::StandardNotation);
        validator->setLocale(QLocale::c());
        if (column.decimals >= 0)
            validator->setDecimals(column.decimals);
        line->setValidator(validator);
        line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        editor = line;
        break;
    }
    case EditorKind::Calc: {
        // There is no validator here, so that a sum such as 3*4 can be typed; setModelData
        // evaluates it on commit.
        auto *line = new QLineEdit(parent);
        line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        editor = line;
        break;
    }
    case EditorKind::Popup: {
        auto *line = new QLineEdit(parent);
        const int sourceRow = index.data(GridViewModel::SourceRowRole).toInt();
        QAction *open = line->addAction(line->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
        // The handler and the row are copied into the lambda, because column is only a reference
        // into the grid's columns. The row is the one the editor was opened on. With line as
        // context, the connection ends when the editor is deleted.
        const auto handler = column.popupHandler;
        QObject::connect(open, &QAction::triggered, line, [line, handler, sourceRow] {
            if (handler)
                handler(line, sourceRow);
        });
        editor = line;
        break;
    }
    case EditorKind::Default:
    case EditorKind::Text: {
        auto *line = new QLineEdit(parent);
        if (column.maxLength > 0)
            line->setMaxLength(column.maxLength);
        editor = line;
        break;
    }
    }
    editor->setFont(m_grid->view()->font());
    // The filter is what brings Enter and Alt+Down to eventFilter. The cast is needed because
    // createEditor is const while installEventFilter takes a non-const object.
    editor->installEventFilter(const_cast<GridCellDelegate *>(this));
    return editor;
}

// Picks the way to fill the editor by its widget class first and by the column kind second, since
// Currency, Calc, Popup and plain text columns all share QLineEdit.
void GridCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const GridColumn &column = m_grid->column(index.column());
    const QVariant value = index.data(GridViewModel::ValueRole);
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        if (column.editor == EditorKind::ImageComboBox) {
            // Values are compared as texts, so a stored 1 matches an item value "1"; with
            // duplicates the last one wins. Null or an unlisted value gives -1, which setModelData
            // takes as "nothing chosen" and leaves the stored value alone.
            int found = -1;
            for (int i = 0; i < box->count(); ++i)
                if (!value.isNull() && box->itemData(i).toString() == value.toString())
                    found = i;
            box->setCurrentIndex(found);
        } else {
            box->setEditText(value.toString());
        }
    } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
        QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        // A text that toDate cannot read gets a second try with its first ten characters, the
        // length of yyyy-MM-dd, so that a time after the date does not get in the way.
        if (!d.isValid() && value.typeId() == QMetaType::QString)
            d = QDate::fromString(value.toString().left(10), DateFormat);
        date->setDate(d.isValid() ? d : NullDate);
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        // Numbers are shown without the column's display format, because the text is read back on
        // commit and separators or captions would not evaluate.
        if (column.editor == EditorKind::Currency || column.editor == EditorKind::Calc)
            line->setText(value.isNull() ? QString() : PlainNumberText(value.toDouble()));
        else
            line->setText(FormatDisplayValue(value, QString()));
        line->selectAll();
    }
}

// Converts what an editor delivers to the type of the column's field, so that setModelData
// compares like with like. Null passes through, as does the value of a column without a field. For
// an Integer field "2.4" becomes 2 and 2.5 becomes 3; a text that is no number becomes null.
QVariant GridCellDelegate::typedValue(int column, const QVariant &value) const
{
    const db::MemTable *table = m_grid->table();
    const int field = m_model->fieldIndexOf(column);
    if (!table || field < 0 || value.isNull())
        return value;
    switch (table->fieldType(field)) {
    case db::FieldType::Integer: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok ? QVariant(qRound64(number)) : QVariant();
    }
    case db::FieldType::Float: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok ? QVariant(number) : QVariant();
    }
    case db::FieldType::Boolean:
        return value.toBool();
    case db::FieldType::Date:
        return value.typeId() == QMetaType::QDate ? value : QVariant(value.toDate());
    case db::FieldType::DateTime:
        // A plain date in a date-time field means the start of that day.
        return value.typeId() == QMetaType::QDate ? QVariant(value.toDate().startOfDay()) : value;
    case db::FieldType::Text:
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(DateFormat);
        if (value.typeId() == QMetaType::Double)
            return PlainNumberText(value.toDouble());
        return value.toString();
    case db::FieldType::Blob:
        return value;
    }
    return value;
}

// Leaves the stored value untouched in three cases: no item chosen in an image combo box, an
// expression that does not evaluate, and a value equal to the stored one. An emptied number or
// date is different: it is stored as null.
void GridCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const GridColumn &column = m_grid->column(index.column());
    QVariant value;
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        if (column.editor == EditorKind::ImageComboBox) {
            if (box->currentIndex() < 0)
                return;
            value = box->currentData();
        } else {
            value = box->currentText();
        }
    } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
        value = date->date() == NullDate ? QVariant() : QVariant(date->date());
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        const QString text = line->text().trimmed();
        if (column.editor == EditorKind::Currency || column.editor == EditorKind::Calc) {
            if (text.isEmpty()) {
                value = QVariant();
            } else {
                const std::optional<double> number = EvaluateArithmetic(text);
                if (!number)
                    return;  // an unfinished entry leaves the stored value alone
                double rounded = *number;
                // Rounds through the text form, so the stored number is the one that shows: with 2
                // decimals the picture is "0.00" and 10/3 is stored as 3.33. Negative decimals
                // mean no rounding.
                if (column.decimals >= 0)
                    rounded = FormatFloat(QStringLiteral("0.") + QString(column.decimals, u'0'), rounded).toDouble();
                value = rounded;
            }
        } else {
            // Plain text is taken as typed, with leading and trailing blanks; the trimmed copy
            // serves only the numbers.
            value = line->text();
        }
    }
    // Leaving a cell unchanged must not mark its row as modified.
    const QVariant typed = typedValue(index.column(), value);
    const QVariant stored = index.data(GridViewModel::ValueRole);
    // The values alone are not enough: a null number can compare equal to 0, and without the
    // isNull test a 0 entered into an empty cell would be lost.
    if (typed == stored && typed.isNull() == stored.isNull())
        return;
    model->setData(index, typed, Qt::EditRole);
}

void GridCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

// Writes true or false to a Boolean field and 1 or 0 to a field of another type, so a set flag in
// an Integer field becomes 0. The value goes to the model directly, without typedValue.
void GridCellDelegate::toggleCheckBox(const QModelIndex &index) const
{
    const bool on = IsFlagSet(index.data(GridViewModel::ValueRole));
    QVariant next = !on;
    const db::MemTable *table = m_grid->table();
    const int field = m_model->fieldIndexOf(index.column());
    if (table && field >= 0 && table->fieldType(field) != db::FieldType::Boolean)
        next = on ? 0 : 1;
    m_model->setData(index, next, Qt::EditRole);
}

// Flips a check box on release of the left button inside the cell or on the space bar. A column
// that is not editable falls through to the base class.
bool GridCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    const GridColumn &column = m_grid->column(index.column());
    if (column.editor == EditorKind::CheckBox && (index.flags() & Qt::ItemIsEditable)) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
            && option.rect.contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
            toggleCheckBox(index);
            return true;
        }
        // Reporting the double click as handled keeps it from changing the flag or starting an
        // edit by itself.
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
            toggleCheckBox(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool GridCellDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Enter || key->key() == Qt::Key_Return) {
            // While the list of a combo box is open, Enter chooses from it, so the key goes to the
            // base class and the cell is not closed here.
            if (auto *box = qobject_cast<QComboBox *>(editor); box && box->view()->isVisible())
                return QStyledItemDelegate::eventFilter(object, event);
            // The commit must come before the close, which gives up the editor and with it the
            // typed text. EditNextItem makes the view call moveCursor, so editing goes on in the
            // cell neighbourCell finds, or passedLastCell is emitted at the end.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
            return true;
        }
        if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
            // Of the editors made in createEditor only the Popup one is given an action, its arrow
            // button, so Alt+Down does the same as a click on it; elsewhere the key keeps its
            // usual effect.
            if (auto *line = qobject_cast<QLineEdit *>(editor); line && !line->actions().isEmpty()) {
                line->actions().constFirst()->trigger();
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace grid
