/*
 * Turns the rows of a table model into the rows a view shows: sorted, grouped under group rows and
 * closed by group footers where a column asks for them. Sort column, group column and collapsed
 * keys are the inputs from which rebuild() derives the row list, the groups and the map back from
 * source rows; when isIdentity() holds these stay empty and a view row is its source row. Changes
 * of the inputs run through relayout() or reorder(), which tell the views. Ticks are kept by
 * source row, and summaries are computed when first read and kept until invalidated.
 */
#include "platform/grid/GridViewModel.h"

#include "platform/db/MemTable.h"
#include "platform/db/MemTableModel.h"
#include "platform/grid/DisplayFormat.h"
#include "platform/grid/SummaryPass.h"
#include "platform/sys/FloatFormat.h"
#include "platform/sys/VariantValues.h"

#include <QCollator>
#include <QHash>

#include <algorithm>
#include <numeric>

namespace grid {
namespace {

// Texts sort the way a Chinese reader expects (pinyin), whatever the process locale.
const QCollator &textCollator()
{
    static const QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    return collator;
}

// Nulls first, numbers by value, texts by collation, everything else by its natural order.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool nullA = a.isNull();
    const bool nullB = b.isNull();
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    if (IsNumericValue(a) && IsNumericValue(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return textCollator().compare(a.toString(), b.toString());
    // Values of the same or convertible types get an order here; for a pair QVariant cannot order,
    // the texts below decide.
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    if (order == QPartialOrdering::Equivalent)
        return 0;
    return a.toString().compare(b.toString());
}

bool sameKey(const QVariant &a, const QVariant &b)
{
    return compareValues(a, b) == 0;
}

// Each key's place in the order of compareValues, equal keys sharing one: a sort over the places
// compares integers, and a text is collated once for each distinct text, not at every comparison
// (a month of lines holds a few hundred payees among a hundred thousand rows).
std::vector<int> keyRanks(const std::vector<QVariant> &keys)
{
    // An entry stands for one key to be sorted: all nulls share one, identical texts share one,
    // and a key of another type gets its own. For the keys b, null, a, b the rows map to entries
    // 0, 1, 2, 0; the entries sort as 1, 2, 0, and the rows get the ranks 2, 0, 1, 2.
    std::vector<size_t> firstRowOfEntry;
    std::vector<int> entryOfRow(keys.size());
    QHash<QString, int> textEntries;
    int nullEntry = -1;
    for (size_t row = 0; row < keys.size(); ++row) {
        const QVariant &key = keys[row];
        const int next = int(firstRowOfEntry.size());
        int entry = next;
        if (key.isNull()) {
            if (nullEntry < 0)
                nullEntry = next;
            entry = nullEntry;
        } else if (key.typeId() == QMetaType::QString) {
            // Reads the string in place to avoid a copy for each row; the cast is valid only
            // because the type was tested just before.
            const QString &text = *static_cast<const QString *>(key.constData());
            const auto found = textEntries.constFind(text);
            entry = found != textEntries.constEnd() ? found.value() : *textEntries.insert(text, next);
        }
        // Holds only when this row opened a new entry, so firstRowOfEntry keeps exactly one row
        // for each entry.
        if (entry == next)
            firstRowOfEntry.push_back(row);
        entryOfRow[row] = entry;
    }
    std::vector<int> sortedEntries(firstRowOfEntry.size());
    std::iota(sortedEntries.begin(), sortedEntries.end(), 0);
    auto keyOf = [&](int entry) -> const QVariant & { return keys[firstRowOfEntry[size_t(entry)]]; };
    std::stable_sort(sortedEntries.begin(), sortedEntries.end(),
                     [&](int a, int b) { return compareValues(keyOf(a), keyOf(b)) < 0; });
    std::vector<int> rankOfEntry(sortedEntries.size());
    int rank = 0;
    for (size_t i = 0; i < sortedEntries.size(); ++i) {
        // Entries can still be equal, since numbers get one per row and the collator may equate
        // different texts. Sorted neighbours 5, 5, 7 get the ranks 0, 0, 1, which is what lets
        // grouping compare ranks instead of values.
        if (i > 0 && !sameKey(keyOf(sortedEntries[i - 1]), keyOf(sortedEntries[i])))
            ++rank;
        rankOfEntry[size_t(sortedEntries[i])] = rank;
    }
    std::vector<int> ranks(keys.size());
    for (size_t row = 0; row < keys.size(); ++row)
        ranks[row] = rankOfEntry[size_t(entryOfRow[row])];
    return ranks;
}

} // namespace

GridViewModel::GridViewModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

GridViewModel::~GridViewModel() = default;

void GridViewModel::setSource(db::MemTableModel *source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    beginResetModel();
    m_source = source;
    if (m_source) {
        connect(m_source, &QAbstractItemModel::rowsAboutToBeInserted, this, &GridViewModel::onAboutToInsert);
        connect(m_source, &QAbstractItemModel::rowsInserted, this, &GridViewModel::onInserted);
        connect(m_source, &QAbstractItemModel::rowsAboutToBeRemoved, this, &GridViewModel::onAboutToRemove);
        connect(m_source, &QAbstractItemModel::rowsRemoved, this, &GridViewModel::onRemoved);
        connect(m_source, &QAbstractItemModel::dataChanged, this, &GridViewModel::onDataChanged);
        connect(m_source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(m_source, &QAbstractItemModel::modelReset, this, &GridViewModel::onReset);
        // A layout change has no matching reset start, so it is made here before onReset() ends
        // it. For a source reset the two halves come from its two signals.
        connect(m_source, &QAbstractItemModel::layoutChanged, this, [this] {
            beginResetModel();
            onReset();
        });
    }
    // One tick per source row; isTicked() and setTicked() take their bounds from this size.
    m_ticks.assign(size_t(sourceRowCount()), 0);
    m_tickedCount = 0;
    resolveFields();
    rebuild();
    invalidateSummaries();
    endResetModel();
    emit ticksChanged();
    emit rowsRelaidOut();
}

db::MemTable *GridViewModel::table() const
{
    return m_source ? m_source->table() : nullptr;
}

int GridViewModel::sourceRowCount() const
{
    const db::MemTable *t = table();
    return t ? t->rowCount() : 0;
}

void GridViewModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    // Both are positions, not fields: one past the new list is dropped, one still inside it now
    // means whatever column stands there.
    if (m_sortColumn >= m_columns.size())
        m_sortColumn = -1;
    if (m_groupColumn >= m_columns.size())
        m_groupColumn = -1;
    // Must come before rebuild(), which reads sort and group values through these field indexes.
    resolveFields();
    rebuild();
    invalidateSummaries();
    endResetModel();
    emit rowsRelaidOut();
}

void GridViewModel::resolveFields()
{
    m_fieldIndexes.clear();
    const db::MemTable *t = table();
    // Without a table each column gets -1. A negative index makes cellValue() return null and
    // flags() refuse editing.
    for (const GridColumn &c : m_columns)
        m_fieldIndexes << (t ? t->fieldIndex(c.field) : -1);
}

int GridViewModel::fieldIndexOf(int column) const
{
    return column >= 0 && column < m_fieldIndexes.size() ? m_fieldIndexes.at(column) : -1;
}

int GridViewModel::columnOfField(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void GridViewModel::rememberWidth(int column, int width)
{
    // Ignores widths of 0, which Qt reports for a hidden section, so hiding a column does not lose
    // its width. No signal is sent.
    if (column >= 0 && column < m_columns.size() && width > 0)
        m_columns[column].width = width;
}

void GridViewModel::setEditable(bool editable)
{
    m_editable = editable;
    // Makes the views ask again for the cells. An empty model has no valid corner indexes to name,
    // hence the test.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// The change runs inside the reset, so a view cannot read old rows with new inputs. A reset
// invalidates persistent indexes and with them selection and current cell; rowsRelaidOut comes
// after the end, when the new rows can be read.
void GridViewModel::relayout(const std::function<void()> &change)
{
    beginResetModel();
    if (change)
        change();
    rebuild();
    endResetModel();
    emit rowsRelaidOut();
}

void GridViewModel::reorder(const std::function<void()> &change)
{
    // Group rows come and go with the order of their members: grouped views are laid out anew.
    if (m_groupColumn >= 0) {
        relayout(change);
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // View rows lose their meaning in rebuild(), so each persistent index is remembered by its
    // source row and looked up again afterwards. If source row 7 moves from view row 2 to 0, its
    // index moves along, and selection and current cell stay on the same record.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> sourceRows;
    sourceRows.reserve(size_t(before.size()));
    for (const QModelIndex &index : before)
        sourceRows.push_back(sourceRowOfViewRow(index.row()));
    // Called without a test for an empty function, unlike in relayout(), so callers have to pass
    // one.
    change();
    rebuild();
    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i) {
        const int viewRow = viewRowOfSourceRow(sourceRows[size_t(i)]);
        after.append(viewRow >= 0 ? index(viewRow, before[i].column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emit rowsRelaidOut();
}

void GridViewModel::sortBy(int column, Qt::SortOrder order)
{
    reorder([&] {
        // An invalid column switches sorting off and brings back source order.
        m_sortColumn = column >= 0 && column < m_columns.size() ? column : -1;
        m_sortOrder = order;
    });
}

void GridViewModel::clearSort()
{
    // The rows already stand in their own order: laying a large grouped view out again for nothing
    // would cost as much as its load.
    if (m_sortColumn < 0)
        return;
    reorder([this] { m_sortColumn = -1; });
}

void GridViewModel::setGroupColumn(int column)
{
    relayout([&] {
        m_groupColumn = column >= 0 && column < m_columns.size() ? column : -1;
        // The keys are values of the former group column; in the new one they could match by
        // chance, so the groups start expanded.
        m_collapsedKeys.clear();
    });
}

bool GridViewModel::isGroupExpanded(int group) const
{
    return group >= 0 && group < groupCount() && m_groups[size_t(group)].expanded;
}

void GridViewModel::setGroupExpanded(int group, bool expanded)
{
    if (group < 0 || group >= groupCount() || m_groups[size_t(group)].expanded == expanded)
        return;
    // Collapsing is remembered by key because rebuild() throws the groups away and numbers them
    // anew. Removing the key before adding it keeps the list free of duplicates.
    const QVariant key = m_groups[size_t(group)].key;
    relayout([&] {
        m_collapsedKeys.erase(std::remove_if(m_collapsedKeys.begin(), m_collapsedKeys.end(),
                                             [&key](const QVariant &k) { return sameKey(k, key); }),
                              m_collapsedKeys.end());
        if (!expanded)
            m_collapsedKeys << key;
    });
}

void GridViewModel::rebuild()
{
    m_rows.clear();
    m_viewOfSource.clear();
    m_groups.clear();
    // With identity the empty lists are the result; readers have to test isIdentity() before using
    // them.
    if (isIdentity())
        return;
    const int n = sourceRowCount();
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    const db::MemTable *t = table();
    auto valueOf = [this, t](int row, int column) {
        const int field = fieldIndexOf(column);
        return field >= 0 && t ? t->value(row, field) : QVariant();
    };
    if (m_sortColumn >= 0) {
        std::vector<QVariant> keys(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r)
            keys[size_t(r)] = valueOf(r, m_sortColumn);
        const std::vector<int> ranks = keyRanks(keys);
        const bool descending = m_sortOrder == Qt::DescendingOrder;
        // Descending swaps the comparison instead of reversing the result, so rows with equal
        // values keep their source order in both directions.
        std::stable_sort(order.begin(), order.end(), [&ranks, descending](int a, int b) {
            return descending ? ranks[size_t(a)] > ranks[size_t(b)] : ranks[size_t(a)] < ranks[size_t(b)];
        });
    }
    // Rows that get no place, those in collapsed groups, keep -1, and viewRowOfSourceRow() passes
    // that on as not shown.
    m_viewOfSource.assign(size_t(n), -1);
    if (m_groupColumn < 0) {
        m_rows.reserve(size_t(n));
        for (int r : order) {
            m_viewOfSource[size_t(r)] = int(m_rows.size());
            m_rows.push_back({OutputRow::Data, r});
        }
        return;
    }
    std::vector<QVariant> keys(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        keys[size_t(r)] = valueOf(r, m_groupColumn);
    const std::vector<int> ranks = keyRanks(keys);
    // Groups stand in ascending order whatever the sort order, and the stable sort keeps the order
    // made above inside each group. Source rows 0 to 3 with groups B, A, B, A and amounts 1 to 4,
    // sorted descending, give 3, 2, 1, 0 and then 3, 1 for A and 2, 0 for B.
    std::stable_sort(order.begin(), order.end(), [&ranks](int a, int b) { return ranks[size_t(a)] < ranks[size_t(b)]; });
    for (size_t i = 0; i < order.size(); ++i) {
        const int r = order[i];
        // Equal ranks are neighbours after the sort, so a change of rank is enough to start a
        // group.
        if (i == 0 || ranks[size_t(r)] != ranks[size_t(order[i - 1])]) {
            Group g;
            g.key = keys[size_t(r)];
            for (const QVariant &k : m_collapsedKeys)
                if (sameKey(k, g.key))
                    g.expanded = false;
            m_groups.push_back(std::move(g));
        }
        m_groups.back().rows.push_back(r);
    }
    const bool footers = hasGroupFooters();
    // A collapsed group contributes its group row alone, without data rows or footer. Two groups
    // of two rows with footers, the second collapsed, give five view rows: group, data, data,
    // footer, group.
    for (int g = 0; g < int(m_groups.size()); ++g) {
        m_rows.push_back({OutputRow::Group, g});
        if (!m_groups[size_t(g)].expanded)
            continue;
        for (int r : m_groups[size_t(g)].rows) {
            m_viewOfSource[size_t(r)] = int(m_rows.size());
            m_rows.push_back({OutputRow::Data, r});
        }
        if (footers)
            m_rows.push_back({OutputRow::GroupFooter, g});
    }
}

bool GridViewModel::hasGroupFooters() const
{
    for (const GridColumn &c : m_columns)
        if (c.groupSummary.isActive() && c.groupSummary.position == SummaryPosition::Footer)
            return true;
    return false;
}

int GridViewModel::viewRowCount() const
{
    return isIdentity() ? sourceRowCount() : int(m_rows.size());
}

OutputRow GridViewModel::viewRow(int row) const
{
    OutputRow out;
    // A row out of range comes back as a data row with source row -1, so callers must test
    // sourceRow and not just the kind.
    if (row < 0 || row >= viewRowCount())
        return OutputRow{OutputRow::Data, -1, -1};
    if (isIdentity()) {
        out.sourceRow = row;
        return out;
    }
    // The entry's index means a source row for data and a group number for the other two kinds.
    const ViewEntry &e = m_rows[size_t(row)];
    out.kind = e.kind;
    if (e.kind == OutputRow::Data)
        out.sourceRow = e.index;
    else
        out.group = e.index;
    return out;
}

int GridViewModel::sourceRowOfViewRow(int row) const
{
    return viewRow(row).sourceRow;
}

int GridViewModel::viewRowOfSourceRow(int sourceRow) const
{
    if (sourceRow < 0 || sourceRow >= sourceRowCount())
        return -1;
    if (isIdentity())
        return sourceRow;
    // The map keeps its old size until rebuild() runs, so a row just added to the source may have
    // no entry yet.
    return sourceRow < int(m_viewOfSource.size()) ? m_viewOfSource[size_t(sourceRow)] : -1;
}

QList<OutputRow> GridViewModel::expandedRows() const
{
    QList<OutputRow> out;
    if (isIdentity()) {
        const int n = sourceRowCount();
        out.reserve(n);
        for (int r = 0; r < n; ++r)
            out.append(OutputRow{OutputRow::Data, r, -1});
        return out;
    }
    if (m_groupColumn < 0) {
        for (const ViewEntry &e : m_rows)
            out.append(OutputRow{OutputRow::Data, e.index, -1});
        return out;
    }
    // Goes through the groups instead of the view's row list, so rows of collapsed groups are
    // included. Data rows carry their group here, whereas viewRow() leaves it at -1 for them.
    const bool footers = hasGroupFooters();
    for (int g = 0; g < int(m_groups.size()); ++g) {
        out.append(OutputRow{OutputRow::Group, -1, g});
        for (int r : m_groups[size_t(g)].rows)
            out.append(OutputRow{OutputRow::Data, r, g});
        if (footers)
            out.append(OutputRow{OutputRow::GroupFooter, -1, g});
    }
    return out;
}

QList<int> GridViewModel::groupSourceRows(int group) const
{
    QList<int> rows;
    if (group >= 0 && group < groupCount())
        for (int r : m_groups[size_t(group)].rows)
            rows << r;
    return rows;
}

QVariant GridViewModel::cellValue(int sourceRow, int column) const
{
    const int field = fieldIndexOf(column);
    const db::MemTable *t = table();
    if (!t || field < 0 || sourceRow < 0 || sourceRow >= t->rowCount())
        return QVariant();
    return t->value(sourceRow, field);
}

QString GridViewModel::displayText(const QVariant &value, int column) const
{
    const GridColumn &c = m_columns.at(column);
    // Kinds that show a picture, box or bar have no text, and a listed kind shows nothing for a
    // null or unlisted value. The column is not checked, so callers must pass a valid one.
    switch (c.editor) {
    case EditorKind::CheckBox:
    case EditorKind::Image:
    case EditorKind::ProgressBar:
        return QString();
    case EditorKind::ImageComboBox:
        for (const ImageComboItem &item : c.imageItems)
            if (!value.isNull() && sameKey(item.value, value))
                return item.description;
        return QString();
    default:
        return FormatDisplayValue(value, c.displayFormat);
    }
}

QString GridViewModel::cellText(int sourceRow, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return QString();
    return displayText(cellValue(sourceRow, column), column);
}

// Just drops the flags; the next read recomputes, so a run of changes between two reads costs one
// pass over the rows.
void GridViewModel::invalidateSummaries()
{
    m_footerValid = false;
    for (const Group &g : m_groups)
        g.summariesValid = false;
}

std::vector<QVariant> GridViewModel::summarize(SummaryItem GridColumn::*item, const std::vector<int> *rows) const
{
    std::vector<SummaryRequest> requests;
    requests.reserve(size_t(m_columns.size()));
    // Each column gets a request, even one without a summary, so that the results can be indexed
    // by column number. Null rows stand for the footer, which is not limited to one group.
    for (int c = 0; c < m_columns.size(); ++c)
        requests.push_back({fieldIndexOf(c), (m_columns.at(c).*item).kind});
    return Summarize(table(), requests, rows);
}

QString GridViewModel::summaryText(const SummaryItem &item, int column, const QVariant &value) const
{
    if (!item.isActive())
        return QString();
    const QString format = item.format.isEmpty() ? m_columns.at(column).displayFormat : item.format;
    if (value.isNull()) {
        // A caption-only format shows even without a value.
        return IsCaptionFormat(format) ? FormatFloat(format, 0) : QString();
    }
    return FormatDisplayValue(value, format);
}

QVariant GridViewModel::footerValue(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return QVariant();
    // The first column read after an invalidation computes the values for all columns at once; the
    // others take them from the cache.
    if (!m_footerValid) {
        m_footerValues = summarize(&GridColumn::footerSummary, nullptr);
        m_footerValid = true;
    }
    return m_footerValues[size_t(column)];
}

QString GridViewModel::footerText(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return QString();
    return summaryText(m_columns.at(column).footerSummary, column, footerValue(column));
}

void GridViewModel::ensureGroupSummaries(const Group &group) const
{
    if (group.summariesValid)
        return;
    group.summaries = summarize(&GridColumn::groupSummary, &group.rows);
    group.summariesValid = true;
}

QString GridViewModel::groupFooterText(int group, int column) const
{
    if (group < 0 || group >= groupCount() || column < 0 || column >= m_columns.size())
        return QString();
    const SummaryItem &item = m_columns.at(column).groupSummary;
    // Summaries placed in the group row are left out here and picked up by groupRowText().
    if (!item.isActive() || item.position != SummaryPosition::Footer)
        return QString();
    const Group &g = m_groups[size_t(group)];
    ensureGroupSummaries(g);
    return summaryText(item, column, g.summaries[size_t(column)]);
}

QString GridViewModel::groupRowText(int group) const
{
    if (group < 0 || group >= groupCount() || m_groupColumn < 0)
        return QString();
    const Group &g = m_groups[size_t(group)];
    ensureGroupSummaries(g);
    QString text = m_columns.at(m_groupColumn).caption + QStringLiteral(" : ") + displayText(g.key, m_groupColumn);
    QStringList parts;
    for (int c = 0; c < m_columns.size(); ++c) {
        const SummaryItem &item = m_columns.at(c).groupSummary;
        if (item.isActive() && item.position == SummaryPosition::GroupRow)
            parts << summaryText(item, c, g.summaries[size_t(c)]);
    }
    // Summaries without a value must not leave stray commas. Caption Payee, key text Cash and
    // summaries 120.00 and 3 give "Payee : Cash  (120.00, 3)"; with no summary left the brackets
    // go too.
    parts.removeAll(QString());
    if (!parts.isEmpty())
        text += QStringLiteral("  (") + parts.join(QStringLiteral(", ")) + u')';
    return text;
}

bool GridViewModel::isTicked(int sourceRow) const
{
    return sourceRow >= 0 && sourceRow < int(m_ticks.size()) && m_ticks[size_t(sourceRow)];
}

void GridViewModel::setTicked(int sourceRow, bool ticked)
{
    // Leaving when nothing changes keeps the counter exact and avoids a needless signal.
    if (sourceRow < 0 || sourceRow >= int(m_ticks.size()) || bool(m_ticks[size_t(sourceRow)]) == ticked)
        return;
    m_ticks[size_t(sourceRow)] = ticked;
    m_tickedCount += ticked ? 1 : -1;
    emit ticksChanged();
}

void GridViewModel::setAllTicked(bool ticked)
{
    // Works on the source rows, so rows hidden in collapsed groups are ticked or cleared as well.
    std::fill(m_ticks.begin(), m_ticks.end(), char(ticked));
    m_tickedCount = ticked ? int(m_ticks.size()) : 0;
    emit ticksChanged();
}

bool GridViewModel::allTicked() const
{
    // An empty table does not count as all ticked.
    return !m_ticks.empty() && m_tickedCount == int(m_ticks.size());
}

int GridViewModel::tickedCount() const
{
    return m_tickedCount;
}

int GridViewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : viewRowCount();
}

int GridViewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const OutputRow row = viewRow(index.row());
    const int column = index.column();
    // These roles are answered first because they apply to each kind of row, and they tell the
    // caller which kind it has.
    switch (role) {
    case RowKindRole:
        return int(row.kind);
    case SourceRowRole:
        return row.sourceRow;
    case GroupRole:
        return row.group;
    case GroupExpandedRole:
        return isGroupExpanded(row.group);
    default:
        break;
    }
    if (row.kind == OutputRow::Group) {
        if (role == Qt::DisplayRole)
            return column == 0 ? groupRowText(row.group) : QString();
        return QVariant();
    }
    if (row.kind == OutputRow::GroupFooter) {
        if (role == Qt::DisplayRole)
            return groupFooterText(row.group, column);
        if (role == Qt::TextAlignmentRole) {
            const GridColumn &c = m_columns.at(column);
            const QString format = c.groupSummary.format.isEmpty() ? c.displayFormat : c.groupSummary.format;
            return QVariant::fromValue((IsCaptionFormat(format) ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        }
        return QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row.sourceRow, column);
    case Qt::EditRole:
    case ValueRole:
        return cellValue(row.sourceRow, column);
    case Qt::TextAlignmentRole: {
        const GridColumn &c = m_columns.at(column);
        if (c.editor == EditorKind::CheckBox)
            return QVariant::fromValue(Qt::AlignCenter);
        // Currency and Calc columns align right even where the cell is empty; in other columns the
        // value of the single cell decides.
        const bool numeric = c.editor == EditorKind::Currency || c.editor == EditorKind::Calc
                             || IsNumericValue(cellValue(row.sourceRow, column));
        return QVariant::fromValue((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::DecorationRole: {
        const GridColumn &c = m_columns.at(column);
        if (c.editor != EditorKind::ImageComboBox)
            return QVariant();
        const QVariant v = cellValue(row.sourceRow, column);
        for (const ImageComboItem &item : c.imageItems)
            if (!v.isNull() && sameKey(item.value, v))
                return item.icon;
        return QVariant();
    }
    default:
        return QVariant();
    }
}

bool GridViewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !m_source)
        return false;
    const int sourceRow = sourceRowOfViewRow(index.row());
    const int field = fieldIndexOf(index.column());
    if (sourceRow < 0 || field < 0)
        return false;
    // Writes to the source alone and sends no signal itself: by Qt's model contract the source
    // announces the change, which returns through onDataChanged() to refresh summaries and views.
    return m_source->setData(m_source->index(sourceRow, field), value, Qt::EditRole);
}

QVariant GridViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_columns.at(section).caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    return QVariant();
}

Qt::ItemFlags GridViewModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const OutputRow row = viewRow(index.row());
    if (row.kind != OutputRow::Data || !m_editable)
        return f;
    const GridColumn &c = m_columns.at(index.column());
    if (!c.readOnly && c.editor != EditorKind::Image && c.editor != EditorKind::ProgressBar
        && fieldIndexOf(index.column()) >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

void GridViewModel::onAboutToInsert(const QModelIndex &, int first, int last)
{
    // With identity an insertion maps one to one and can be passed on, which keeps selection and
    // scroll position. The answer is stored so that onInserted() ends exactly what was begun here;
    // otherwise it lays the view out anew.
    m_passThrough = isIdentity();
    if (m_passThrough)
        beginInsertRows({}, first, last);
}

void GridViewModel::onInserted(const QModelIndex &, int first, int last)
{
    // Opens untick places at the insertion point so that ticks stay with their rows: 1, 0, 1 with
    // one row inserted at 1 becomes 1, 0, 0, 1. This precedes endInsertRows(), after which views
    // may read the new rows.
    m_ticks.insert(m_ticks.begin() + std::min<size_t>(size_t(first), m_ticks.size()), size_t(last - first + 1), 0);
    invalidateSummaries();
    if (m_passThrough) {
        endInsertRows();
        m_passThrough = false;
    } else {
        relayout();
    }
    emit summariesChanged();
}

void GridViewModel::onAboutToRemove(const QModelIndex &, int first, int last)
{
    m_passThrough = isIdentity();
    if (m_passThrough)
        beginRemoveRows({}, first, last);
}

void GridViewModel::onRemoved(const QModelIndex &, int first, int last)
{
    const size_t from = std::min<size_t>(size_t(first), m_ticks.size());
    const size_t to = std::min<size_t>(size_t(last) + 1, m_ticks.size());
    // Counted before the erase, while the ticks are still there. Removing rows 1 to 2 from 1, 0,
    // 1, 1 gives the range 1 up to 3, takes one tick out and lowers the count from 3 to 2.
    const int removedTicks = int(std::count(m_ticks.begin() + from, m_ticks.begin() + to, 1));
    m_ticks.erase(m_ticks.begin() + from, m_ticks.begin() + to);
    m_tickedCount -= removedTicks;
    invalidateSummaries();
    if (m_passThrough) {
        endRemoveRows();
        m_passThrough = false;
    } else {
        relayout();
    }
    if (removedTicks)
        emit ticksChanged();
    emit summariesChanged();
}

void GridViewModel::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    invalidateSummaries();
    const int groupField = fieldIndexOf(m_groupColumn);
    // A new value in the group column can move a row to another group, so the layout is redone. A
    // new value in the sort column leaves the row in place until the next rebuild.
    if (groupField >= 0 && groupField >= topLeft.column() && groupField <= bottomRight.column()) {
        relayout();
        emit summariesChanged();
        return;
    }
    if (columnCount() > 0) {
        // One range spans the changed rows in the view: source rows 4 and 5 at view rows 9 and 2
        // are announced as 2 to 9. Rows in collapsed groups are skipped, and all columns are
        // included because cell rules may look at other fields of the row.
        int firstView = INT_MAX;
        int lastView = -1;
        for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
            const int v = viewRowOfSourceRow(r);
            if (v < 0)
                continue;
            firstView = std::min(firstView, v);
            lastView = std::max(lastView, v);
        }
        if (lastView >= 0)
            emit dataChanged(index(firstView, 0), index(lastView, columnCount() - 1));
    }
    emit summariesChanged();
}

void GridViewModel::onReset()
{
    // Runs inside a reset begun by the caller and ends it. Old ticks are dropped because row
    // numbers need not mean the same records any more.
    m_ticks.assign(size_t(sourceRowCount()), 0);
    const bool hadTicks = m_tickedCount > 0;
    m_tickedCount = 0;
    resolveFields();
    rebuild();
    invalidateSummaries();
    endResetModel();
    if (hadTicks)
        emit ticksChanged();
    emit summariesChanged();
    emit rowsRelaidOut();
}

} // namespace grid
