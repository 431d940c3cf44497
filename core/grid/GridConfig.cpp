/*
 * Loads, applies and saves column and label layouts, which are rows found by a grid or form name.
 * A load asks for the operator's own rows first and turns to the shipped default rows when that
 * read fails or finds none, so an own layout replaces the default one as a whole and is not merged
 * with it. Saving swaps the operator's complete set in one transaction. Labels are matched by
 * their default caption plus a full-width colon, using the text they had before a layout first
 * touched them.
 */
#include "core/grid/GridConfig.h"

#include "core/grid/Clt_GridCfg.h"
#include "core/data/DataHelpers.h"
#include "core/common/ErrorLog.h"
#include "core/session/Globals.h"
#include "core/shell/Rights.h"
#include "core/common/TextHelpers.h"
#include "platform/db/Connection.h"
#include "platform/sys/VariantValues.h"
#include "platform/ui/MessageBoxes.h"

#include <QLabel>
#include <QSet>
#include <QVariant>

#include <exception>
#include <optional>

namespace {

const QString OwnRowsTable = QStringLiteral("aa_stafflvcfg");
// The caption a label had before any layout was applied to it.
const char OriginalCaptionProperty[] = "labelConfigOriginalCaption";
const QString LabelColon = QStringLiteral("：");

// Mode 0 lists hidden rows (flag 0) before shown ones (flag 1), each group by position. The other
// modes read only rows with flag 1, so position alone decides.
QString LayoutOrder(int mode)
{
    return mode != 0 ? QStringLiteral("m_colno asc") : QStringLiteral("m_showflag asc,m_colno asc");
}

// Opens its own connection for each call. A failed read and a name without rows look the same to
// the caller: no rows.
db::MemTable LoadDefaultRows(const QString &gridName, int mode)
{
    db::MemTable rows;
    const QString shownOnly = mode != 0 ? QStringLiteral(" and m_showflag=1") : QString();
    try {
        db::Connection connection(GridCfgConnDefName);
        db::Statement query = connection.prepare(QStringLiteral("select * from xt_gridcfg where gridname=?1")
                                                 + shownOnly + QStringLiteral(" order by ") + LayoutOrder(mode));
        query.bind(1, gridName);
        db::LoadQuery(query, rows);
    } catch (const std::exception &e) {
        // A grid without its layout shows no columns; the cause is kept for whoever looks.
        rows.clear();
        WriteErrorLog(0, -1, 0, QStringLiteral("A_12101"), QString::fromUtf8(e.what()));
    }
    return rows;
}

// Loads the operator's rows; false when the read failed (LoadTableData logged it).
bool LoadOwnRows(db::MemTable &rows, const QString &gridName, int mode)
{
    const QString shownOnly = mode != 0 ? QStringLiteral(" and m_showflag=1") : QString();
    // The question marks take the listed values in order, the operator first and then the grid
    // name.
    const TableLoad load = LoadTableData(rows, 0, OwnRowsTable, QStringLiteral("*"), LayoutOrder(mode), 1,
                                         QStringLiteral("staffid=? and gridname=?") + shownOnly,
                                         {CurrentSession().OperatorStaffId, gridName});
    return load.ok;
}

// The caption layout gives a label: the first matching row's, the empty text for a label the
// operator hid, nullopt when the layout says nothing about the label.
std::optional<QString> ConfiguredCaption(const LabelLayout &layout, const QString &caption)
{
    const db::MemTable &rows = layout.rows;
    const int defaultCaption = rows.fieldIndex(QStringLiteral("d_colcaption"));
    const int usedCaption = rows.fieldIndex(QStringLiteral("m_colcaption"));
    // Without both caption columns the layout can say nothing about a label, which then keeps its
    // text.
    if (defaultCaption < 0 || usedCaption < 0)
        return std::nullopt;
    // Rows hold captions without the colon, labels carry it: a row with default 客户 and used
    // caption 买方 turns "客户：" into "买方：".
    for (int row = 0; row < rows.rowCount(); ++row)
        if (rows.value(row, defaultCaption).toString() + LabelColon == caption)
            return rows.value(row, usedCaption).toString() + LabelColon;
    // Reached only when no loaded row matched, so a shown row wins over a hidden one with the same
    // default caption. "客户：" is looked up as 客户; the empty text returned here blanks the label,
    // whereas nullopt leaves it alone.
    if (caption.endsWith(LabelColon) && layout.hiddenCaptions.contains(caption.chopped(LabelColon.size())))
        return QString();
    return std::nullopt;
}

// The default captions of the operator's hidden rows of formName (empty when they cannot be read:
// the labels then keep their captions).
QSet<QString> HiddenOwnCaptions(const QString &formName)
{
    db::MemTable hidden;
    // A null flag counts as hidden, so these are exactly the rows that a load with "m_showflag=1"
    // leaves out.
    LoadTableData(hidden, 0, OwnRowsTable, QStringLiteral("d_colcaption"), QStringLiteral("m_colno asc"), 1,
                  QStringLiteral("staffid=? and gridname=? and ifnull(m_showflag,0)<>1"),
                  {CurrentSession().OperatorStaffId, formName});
    QSet<QString> captions;
    for (int row = 0; row < hidden.rowCount(); ++row)
        captions.insert(hidden.value(row, 0).toString());
    return captions;
}

// Labels that keep their text whatever the layout says: the four listed names, and names
// containing LB_Fixed, such as LB_Fixed3. Case matters in both tests.
bool IsFixedLabel(const QString &name)
{
    static const QSet<QString> fixed = {
        QStringLiteral("LB_UpdateLog"),
        QStringLiteral("LB_GoodsItem"),
        QStringLiteral("LB_BillTitle"),
        QStringLiteral("LB_RightMsg"),
    };
    return fixed.contains(name) || name.contains(QLatin1String("LB_Fixed"));
}

// The length includes the colon: "客户名称：" has 5 characters and gets 9 points, one more character
// gives 7, and anything longer 6.
int LabelFontSize(const QString &caption)
{
    const qsizetype length = caption.size();
    if (length <= 5)
        return 9;
    if (length == 6)
        return 7;
    return 6;
}

void ApplyToLabel(QLabel *label, const LabelLayout &layout)
{
    // The first caption is kept on the label because layouts are matched against it. Once "客户："
    // has become "买方：", a second layout would no longer find its row by the text on display.
    QVariant original = label->property(OriginalCaptionProperty);
    if (!original.isValid()) {
        original = label->text();
        label->setProperty(OriginalCaptionProperty, original);
    }
    const std::optional<QString> caption = ConfiguredCaption(layout, original.toString());
    // A label the layout does not mention keeps its present text and font size.
    if (!caption)
        return;
    label->setText(*caption);
    QFont font = label->font();
    font.setPointSize(LabelFontSize(*caption));
    label->setFont(font);
}

// The columns a layout row is copied with: every field but the keys, the owner and the grid name,
// which the statement sets itself.
QStringList CopiedColumns(const db::MemTable &rows)
{
    // Both key names are listed because the rows may come from the default table or from the
    // operator's own. The entries are in lower case, as the field names are lowered before the
    // lookup.
    static const QSet<QString> ownedBySave = {
        QStringLiteral("gridcfgid"),
        QStringLiteral("stafflvcfgid"),
        QStringLiteral("staffid"),
        QStringLiteral("gridname"),
    };
    QStringList columns;
    for (const db::Field &field : rows.fields())
        if (!ownedBySave.contains(field.name.toLower()))
            columns << field.name;
    return columns;
}

} // namespace

// Skips the operator's own layout even if there is one.
db::MemTable LoadDefaultGridConfig(const QString &gridName, int mode)
{
    return LoadDefaultRows(gridName, mode);
}

// With a nonzero mode only shown rows count, so an own layout whose rows are all hidden also gives
// way to the default rows.
GridLayout LoadGridConfig(const QString &gridName, int mode)
{
    GridLayout layout;
    if (LoadOwnRows(layout.rows, gridName, mode) && layout.rows.rowCount() > 0) {
        layout.kindText = GridCfgOwnKindText;
        return layout;
    }
    layout.rows = LoadDefaultRows(gridName, mode);
    layout.kindText = GridCfgDefaultKindText;
    return layout;
}

LabelLayout LoadDefaultLabelConfig(const QString &formName)
{
    // Mode 0 takes rows whatever their m_showflag, and hiddenCaptions stays empty, so a default
    // layout does not hide labels.
    LabelLayout layout;
    layout.rows = LoadDefaultRows(formName, 0);
    return layout;
}

LabelLayout LoadLabelConfig(const QString &formName)
{
    LabelLayout layout;
    // Only shown rows label: a hidden row must not take a caption from its shown twin.
    if (LoadOwnRows(layout.rows, formName, 1) && layout.rows.rowCount() > 0) {
        layout.own = true;
        layout.hiddenCaptions = HiddenOwnCaptions(formName);
        return layout;
    }
    return LoadDefaultLabelConfig(formName);
}

// Expects the caption with its colon. A hidden label and one the layout does not mention both give
// the empty text, so the caller cannot tell them apart.
QString LabelCaptionOf(const LabelLayout &layout, const QString &caption)
{
    return ConfiguredCaption(layout, caption).value_or(QString());
}

// Walks the widget tree downwards; a label is handled where it is met and its own children are not
// visited.
void ApplyLabelConfig(QWidget *container, const LabelLayout &layout)
{
    for (QObject *child : container->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget)
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            // isHidden() is true for a child only when it was hidden itself, so labels on a form
            // that is not on screen yet are still captioned.
            if (!label->isHidden() && !IsFixedLabel(label->objectName()))
                ApplyToLabel(label, layout);
            continue;
        }
        ApplyLabelConfig(widget, layout);
    }
}

// Replaces the operator's whole layout of the grid with the given rows. If they are none, the
// delete is still committed and later loads fall back to the default layout.
QString SaveGridConfig(const db::MemTable &rows, const QString &gridName, int staffId)
{
    const QStringList columns = CopiedColumns(rows);
    const QString failed = QStringLiteral("保存失败！");
    // Column names cannot be bound and go into the statement as text, so a name that is no SQL
    // name ends the save before the database is opened.
    for (const QString &column : columns)
        if (!IsSqlName(column))
            return failed;
    QStringList placeholders;
    // ?1 and ?2 are the staff id and the grid name, so the copied columns start at ?3. For m_colno
    // and m_colwidth the statement ends in values(?1,?2,?3,?4).
    for (int i = 0; i < columns.size(); ++i)
        placeholders << QStringLiteral("?%1").arg(i + 3);
    const QString insertSql = QStringLiteral("insert into aa_stafflvcfg (staffid,gridname,%1)values(?1,?2,%2)")
                                  .arg(columns.join(u','), placeholders.join(u','));
    try {
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        // Delete and inserts share one transaction: a failure before the commit leaves the earlier
        // layout in place.
        connection.exec(QStringLiteral("delete from aa_stafflvcfg where staffid=?1 and gridname=?2"),
                        {staffId, gridName});
        db::Statement insert = connection.prepare(insertSql);
        for (int row = 0; row < rows.rowCount(); ++row) {
            // SQLite takes new bindings only on a statement that was reset after its last run.
            insert.reset();
            insert.bind(1, staffId);
            insert.bind(2, gridName);
            for (int i = 0; i < columns.size(); ++i) {
                const int field = rows.fieldIndex(columns.at(i));
                QVariant value = rows.value(row, field);
                // Flags are stored as 1 or 0 because the loads compare with "m_showflag=1".
                if (rows.fieldType(field) == db::FieldType::Boolean)
                    value = IsFlagSet(value) ? 1 : 0;
                insert.bind(i + 3, value);
            }
            // A layout row without width or position would make a grid without that column's
            // place; such a set is refused as a whole.
            for (const char *required : {"m_colwidth", "m_colno"}) {
                bool ok = false;
                rows.value(row, QLatin1String(required)).toString().toInt(&ok);
                // Throwing here also undoes the delete and the rows inserted so far. The log
                // counts rows from 1, so index 0 is reported as row 1.
                if (!ok)
                    throw db::Error(QStringLiteral("layout row %1 of %2 has no %3")
                                        .arg(row + 1)
                                        .arg(gridName, QLatin1String(required)));
            }
            insert.exec();
        }
        transaction.commit();
    } catch (const std::exception &e) {
        WriteErrorLog(0, -1, 0, QStringLiteral("A_12102"), QString::fromUtf8(e.what()));
        // The user gets the general text; the cause is in the log entry alone.
        return failed;
    }
    return QString();
}

// Returns 0 when the right is refused or the dialog closes without a change, otherwise the
// dialog's GridCfgChanged, by which the caller can tell whether to load the layout again.
int OpenGridConfig(const QString &gridName)
{
    if (!CheckRight(QStringLiteral("0101903"), RightRefusalText(RefusalPathStaff, QStringLiteral("表格列配置"),
                                                                QStringLiteral("新增"))))
        return 0;
    TFrm_Clt_GridCfg dialog;
    dialog.GridCfgGridName = gridName;
    dialog.exec();
    return dialog.GridCfgChanged;
}
