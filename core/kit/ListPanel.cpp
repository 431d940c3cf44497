/*
 * Shows a database table page by page in a grid, with a search, an optional tree and optional
 * record commands. Showing the panel resets the search and starts the grid setup, whose job loads
 * the column layout and the tree rows; its completion builds the columns, fills the tree and
 * starts the first page load. Search, tree, state filter, pager and refresh end in that same page
 * load, which composes one condition from their current state. The Use... calls belong before the
 * panel is shown, because the setup reads what they store.
 */
#include "core/kit/ListPanel.h"

#include "core/common/TextHelpers.h"
#include "core/data/DataHelpers.h"
#include "core/grid/GridConfig.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridKit.h"
#include "core/kit/Pager.h"
#include "core/kit/RecordDialog.h"
#include "core/kit/RowAction.h"
#include "core/kit/RunJob.h"
#include "core/shell/FormHelpers.h"
#include "core/shell/Rights.h"
#include "core/session/Globals.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// RunSearch is not asked for this choice when it is picked in the box: the text is compared here
// and the list is reset at once.
const QString ShowAllChoice = QStringLiteral("显示全部");
// The condition of a list without a search.
const QString NoSearch = QStringLiteral("1=1");

// One page as the worker found it.
struct LoadedPage {
    db::MemTable rows;
    TableLoad counts;
};

// The rows of the list's tree, on the worker: the categories in code order, or the names.
db::MemTable LoadTreeRows(const std::optional<CategoryTree> &tree, const std::optional<NameTree> &names)
{
    // Stays empty for a list without a loaded tree, so the grid setup can call this in every case.
    db::MemTable rows;
    if (tree)
        LoadTableData(rows, 0, tree->typeTable, QStringLiteral("*"), QStringLiteral("tablecode asc"), 1, {});
    else if (names)
        LoadTableData(rows, 0, names->table, names->keyField + QStringLiteral(",name"), QStringLiteral("name asc"), 1,
                      names->condition);
    return rows;
}

} // namespace

// Keeps the pager's record total in step with rows that are added to or removed from the table
// between two page loads, so a deletion needs no reload to show the right count.
class ListPanel::RowCounter : public db::MemTableObserver
{
public:
    explicit RowCounter(Pager *pager) : m_pager(pager) {}
    // Both ends are included: first 3 and last 5 are three records.
    void rowsAboutToBeInserted(int first, int last) override { m_pager->addRecords(last - first + 1); }
    void rowsAboutToBeRemoved(int first, int last) override { m_pager->addRecords(-(last - first + 1)); }

private:
    Pager *m_pager;
};

ListPanel::ListPanel(const QString &caption, const QString &gridName, const QStringList &searchChoices,
                     QWidget *parent)
    : QWidget(parent)
    , m_gridName(gridName)
    , m_searchCondition(NoSearch)
{
    setWindowTitle(caption);
    cxGrid1 = new grid::DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    InitGridView(cxGrid1);
    cxGrid1->setTable(&FDM_Master1);
    cxGrid1->setCheckBoxesVisible(true);
    cxGrid1->setToolTip(QStringLiteral("单击右键更多操作......"));

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(searchChoices);
    ComboBox1->setMaxVisibleItems(qMax(1, int(searchChoices.size())));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    SpeedButton3 = new QToolButton(this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setText(QStringLiteral("查询"));
    SpeedButton3->setAutoRaise(true);

    pager = new Pager(this);
    m_rowCounter = std::make_unique<RowCounter>(pager);
    // The observer holds the pager's plain pointer, so the pager is created first.
    m_rowCounting = FDM_Master1.addObserver(m_rowCounter.get());

    ToolBar = new QHBoxLayout;
    ToolBar->addStretch();
    ToolBar->addWidget(ComboBox1);
    ToolBar->addWidget(Edit1);
    ToolBar->addWidget(SpeedButton3);
    Body = new QHBoxLayout;
    Body->addWidget(cxGrid1, 1);
    auto *statusRow = new QHBoxLayout;
    for (QLabel *panel : pager->StatusPanels)
        statusRow->addWidget(panel);
    statusRow->addStretch();
    for (QToolButton *button : {pager->SpBtFirst, pager->SpBtPrior, pager->SpBtNext, pager->SpBtLast, pager->SpBtAll})
        statusRow->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(ToolBar);
    layout->addLayout(Body, 1);
    layout->addLayout(statusRow);

    AutoResfreshPop1 = new QMenu(this);
    RefreshAction = AutoResfreshPop1->addAction(QStringLiteral("刷新"), this, &ListPanel::StartPageLoad);
    RefreshAction->setShortcut(QKeySequence(Qt::Key_F5));
    RefreshAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The action is added to the panel as well as to the menu, so F5 works while the focus is on
    // the panel or one of its children.
    addAction(RefreshAction);
    AutoResfreshPop1->addSeparator();
    ExportAction = AutoResfreshPop1->addAction(QStringLiteral("导出数据"), this, &ListPanel::ExportRows);
    AutoResfreshPop1->addSeparator();
    ConfigureAction = AutoResfreshPop1->addAction(QStringLiteral("表格列配置"), this, &ListPanel::ConfigureGrid);
    AttachGridPopupMenu(cxGrid1, AutoResfreshPop1);

    connect(pager, &Pager::loadRequested, this, &ListPanel::StartPageLoad);
    connect(SpeedButton3, &QToolButton::clicked, this, &ListPanel::RunSearch);
    connect(Edit1, &QLineEdit::returnPressed, this, &ListPanel::RunSearch);
    // The activated signal comes only from the operator's choice, so setting the index when the
    // panel is shown starts no load. A choice other than the show-all one just moves to the search
    // box and waits for a text.
    connect(ComboBox1, &QComboBox::activated, this, [this] {
        if (ComboBox1->currentText() == ShowAllChoice)
            ResetAndReload();
        else
            Edit1->setFocus();
    });

    // The first entry is picked before the setup starts, so its callback has run by the time the
    // page query is put together.
    OnFormShow(this, [this] {
        ComboBox1->setCurrentIndex(0);
        DropSearch();
        if (m_entryPicked)
            PickEntry(0);
        StartGridSetup();
    });
}

// Defined here because RowCounter is a complete type only in this source, and its owning pointer
// needs that to delete it.
ListPanel::~ListPanel() = default;

// A list that does not override this has no search: RunSearch stops on the missing condition and
// leaves the shown rows as they are.
std::optional<QString> ListPanel::SearchCondition(int) const
{
    return std::nullopt;
}

// The parameter ?1 is the pattern RunSearch makes from the typed text, and the backslash is its
// escape character. The column goes into the SQL as it is, so it must be a column name from the
// code and not typed text.
QString ContainsSearchText(const QString &column)
{
    return column + QStringLiteral(" like ?1 escape '\\'");
}

// Joins the columns with or, each testing the same ?1. For name and code it gives (name like ?1
// escape '\' or code like ?1 escape '\'); the brackets keep the alternatives together when further
// conditions are added with and.
QString AnyContainsSearchText(const QStringList &columns)
{
    QStringList parts;
    for (const QString &column : columns)
        parts.append(ContainsSearchText(column));
    return QStringLiteral(" (") + parts.join(QStringLiteral(" or ")) + u')';
}

// With fixed columns the grid setup loads no stored layout, so the command that configures one is
// hidden.
void ListPanel::UseFixedColumns(const QList<grid::GridColumn> &columns)
{
    m_fixedColumns = columns;
    ConfigureAction->setVisible(false);
}

// StartPageLoad then passes mode 0 in place of the pager's mode, which leaves the page buttons and
// counts without a use.
void ListPanel::UseAllRows()
{
    m_allRows = true;
    for (QLabel *panel : pager->StatusPanels)
        panel->hide();
    for (QToolButton *button : {pager->SpBtFirst, pager->SpBtPrior, pager->SpBtNext, pager->SpBtLast, pager->SpBtAll})
        button->hide();
}

// Only creates the empty tree; the rows come with the grid setup's job. A panel takes one of the
// three kinds of tree, since each of these calls puts a new widget in TreeView1.
void ListPanel::UseCategoryTree(const CategoryTree &tree)
{
    m_tree = tree;
    CreateTree();
    AddTreePopup();
}

void ListPanel::UseNameTree(const NameTree &tree)
{
    m_nameTree = tree;
    CreateTree();
    AddTreePopup();
}

// The entries are fixed and known by their position, so picked receives 0 for the first. They are
// not loaded, and the tree therefore gets no refresh menu.
void ListPanel::UseEntryTree(const QStringList &entries, std::function<void(int entry)> picked)
{
    m_entryPicked = std::move(picked);
    CreateTree();
    TreeView1->setRootIsDecorated(false);
    for (const QString &entry : entries)
        TreeView1->addTopLevelItem(new QTreeWidgetItem({entry}));
}

// Gives -1 when no entry is current. A list without entries also gets -1, and its tree, which may
// not exist, is not touched.
int ListPanel::CurrentEntry() const
{
    return m_entryPicked ? TreeView1->indexOfTopLevelItem(TreeView1->currentItem()) : -1;
}

// Selects the entry with the tree's signals blocked and calls the callback itself. It thus runs
// exactly once, even if the entry was already current, and no page load starts from here. Only
// valid after UseEntryTree.
void ListPanel::PickEntry(int entry)
{
    {
        const QSignalBlocker quiet(TreeView1);
        TreeView1->setCurrentItem(TreeView1->topLevelItem(entry));
    }
    m_entryPicked(entry);
}

void ListPanel::CreateTree()
{
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setMaximumWidth(220);
    Body->insertWidget(0, TreeView1);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] {
        // The callback runs before the reload, so the query can depend on the entry just picked. A
        // cleared selection changes nothing.
        if (m_entryPicked) {
            const int entry = CurrentEntry();
            if (entry < 0)
                return;
            m_entryPicked(entry);
        }
        ResetAndReload();
    });
}

void ListPanel::AddTreePopup()
{
    TreeView1->setToolTip(QStringLiteral("单击右键更多操作......"));
    TreePop1 = new QMenu(this);
    TreePop1->addAction(QStringLiteral("刷新"), this, &ListPanel::StartTreeLoad);
    TreePop1->addAction(QStringLiteral("展开"), TreeView1, &QTreeWidget::expandAll);
    TreePop1->addAction(QStringLiteral("收拢"), TreeView1, &QTreeWidget::collapseAll);
    AttachGridPopupMenu(TreeView1, TreePop1);
}

// An id of -1 tells the callers that no node applies: the list has no loaded tree, or nothing in
// it is current. StartPageLoad then leaves out the tree condition.
TypeNodeData ListPanel::CurrentCategory() const
{
    const bool nodes = m_tree || m_nameTree;
    TypeNodeData node = nodes ? TypeNodeOf(TreeView1->currentItem()) : TypeNodeData();
    if (!nodes || !TreeView1->currentItem())
        node.id = -1;
    return node;
}

void ListPanel::FillTree(const db::MemTable &rows)
{
    // Clearing and selecting would otherwise fire currentItemChanged and start page loads of their
    // own; the grid setup starts its load itself once the tree is filled.
    const QSignalBlocker quiet(TreeView1);
    if (m_tree)
        FillTypeTree(rows, 1, TreeView1, m_tree->typeKey);
    else
        FillNameTree(rows, TreeView1, m_nameTree->keyField);
    TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
}

void ListPanel::StartTreeLoad()
{
    RunJob(
        this, {WaitLoadingText, QStringLiteral("T_13004"), {}, cxGrid1},
        [tree = m_tree, names = m_nameTree] { return LoadTreeRows(tree, names); },
        [this](const db::MemTable &rows) { FillTree(rows); });
}

void ListPanel::UseRecordCommands(const RecordCommands &commands)
{
    // The handlers connected below read m_commands without a check, so it is stored first.
    m_commands = commands;
    SpBtAdd = CommandButton("SpBtAdd", QStringLiteral("新增"));
    SpBtEdit = CommandButton("SpBtEdit", QStringLiteral("修改"));
    SpBtDelete = CommandButton("SpBtDelete", QStringLiteral("删除"));
    SpBtClose = CommandButton("SpBtClose", QStringLiteral("退出"));
    // The three commands go to the front of the tool bar, before its stretch, and the close button
    // to its end behind the search.
    ToolBar->insertWidget(0, SpBtAdd);
    ToolBar->insertWidget(1, SpBtEdit);
    ToolBar->insertWidget(2, SpBtDelete);
    ToolBar->addWidget(SpBtClose);
    connect(SpBtAdd, &QToolButton::clicked, this, [this] {
        if (CheckRight(m_commands->addRight, m_commands->refusal(QStringLiteral("新增"))))
            m_commands->openEditor(0);
    });
    connect(SpBtEdit, &QToolButton::clicked, this, &ListPanel::EditRecord);
    connect(cxGrid1, &grid::DataGrid::cellDoubleClicked, this, &ListPanel::EditRecord);
    connect(SpBtDelete, &QToolButton::clicked, this, &ListPanel::DeleteSelectedRows);
    connect(SpBtClose, &QToolButton::clicked, this, &QWidget::close);
}

QString ListPanel::CommandRefusal(const QString &operation) const
{
    return m_commands ? m_commands->refusal(operation) : QString();
}

// Serves both the button and a double click on a cell. The right is checked before the list is
// looked at, and an empty list opens no editor.
void ListPanel::EditRecord()
{
    if (CheckRight(m_commands->editRight, m_commands->refusal(QStringLiteral("修改"))) && !FDM_Master1.isEmpty())
        m_commands->openEditor(1);
}

// A list without record commands names no right for deleting, so nothing is asked.
bool ListPanel::MayDelete()
{
    return !m_commands || CheckRight(m_commands->deleteRight, m_commands->refusal(QStringLiteral("删除")));
}

// Exporting is free both for a list without record commands and for one whose export right is left
// empty.
bool ListPanel::MayExport()
{
    return !m_commands || m_commands->exportRight.isEmpty()
           || CheckRight(m_commands->exportRight, m_commands->refusal(QStringLiteral("导出")));
}

// Every editor gets its flag and the calling grid. Defaults from the tree go only to a new record
// (flag 0) and only from a node with a positive id: the category's id and name from a category
// tree, the department name from a name tree.
void ListPanel::PrepareEditor(RecordDialog &editor, int editFlag) const
{
    editor.EditFlag = editFlag;
    editor.setCallerView(cxGrid1);
    const TypeNodeData node = CurrentCategory();
    if (editFlag != 0 || node.id <= 0)
        return;
    if (m_tree) {
        editor.DefaultTypeId = node.id;
        editor.DefaultTypeName = node.name;
    } else if (m_nameTree) {
        editor.DefaultDepartmentName = node.name;
    }
}

// The captions stand for no filter, state 0 and state 1, in that order, and the second is checked
// at the start. Changing the state drops the search as well. The returned row belongs to no layout
// yet; the caller has to place it.
QHBoxLayout *ListPanel::UseStateFilter(const QStringList &captions, const QString &stateField)
{
    m_stateField = stateField;
    RadioButton1 = new QRadioButton(captions.value(0), this);
    RadioButton2 = new QRadioButton(captions.value(1), this);
    RadioButton3 = new QRadioButton(captions.value(2), this);
    RadioButton2->setChecked(true);
    auto *row = new QHBoxLayout;
    for (QRadioButton *state : {RadioButton1, RadioButton2, RadioButton3}) {
        row->addWidget(state);
        connect(state, &QRadioButton::clicked, this, &ListPanel::ResetAndReload);
    }
    return row;
}

void ListPanel::HideSearch()
{
    for (QWidget *search : std::initializer_list<QWidget *>{ComboBox1, Edit1, SpeedButton3})
        search->hide();
}

// The refresh action also sits on the panel itself, so removing the menu alone would leave F5
// working.
void ListPanel::DropGridMenu()
{
    cxGrid1->setContextMenuPolicy(Qt::NoContextMenu);
    removeAction(RefreshAction);
}

QToolButton *ListPanel::CommandButton(const char *objectName, const QString &text)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QLatin1String(objectName));
    button->setText(text);
    button->setAutoRaise(true);
    return button;
}

// Also runs again after the layout has been reconfigured, and then brings the tree back to its
// first node.
void ListPanel::StartGridSetup()
{
    const QString gridName = m_gridName;
    const bool fixed = m_fixedColumns.has_value();
    struct Setup {
        GridLayout layout;
        db::MemTable treeRows;
    };
    // The job works on copies of the grid's name and the tree settings and touches no member;
    // widgets are handled only in the completion below.
    RunJob(
        this, {WaitGridCfgText, QStringLiteral("T_13001"), {}, cxGrid1},
        [gridName, fixed, tree = m_tree, names = m_nameTree] {
            Setup setup;
            if (!fixed)
                setup.layout = LoadGridConfig(gridName, 1);
            setup.treeRows = LoadTreeRows(tree, names);
            return setup;
        },
        [this](Setup setup) {
            if (m_fixedColumns)
                cxGrid1->setColumns(*m_fixedColumns);
            else
                BuildGridColumns(cxGrid1, setup.layout.rows, &FDM_Master1, ColumnOptions());
            // The tree is filled before the page load, because the page's condition depends on the
            // selected node.
            if (m_tree || m_nameTree)
                FillTree(setup.treeRows);
            StartPageLoad();
        });
}

// Reads the search, tree, state and pager here and hands the job copies, so what the operator
// changes while it runs cannot alter a query under way.
void ListPanel::StartPageLoad()
{
    const ListQuery query = Query();
    // The state filter is appended with a bare and, so a condition with an or at its top level has
    // to come in brackets already.
    QString condition = ListCondition();
    if (RadioButton2 && RadioButton2->isChecked())
        condition += QStringLiteral(" and ") + m_stateField + QStringLiteral("=0");
    else if (RadioButton3 && RadioButton3->isChecked())
        condition += QStringLiteral(" and ") + m_stateField + QStringLiteral("=1");
    // ?1 the search text's pattern (bound even when the condition does not use it, so that the
    // later values have their places), ?2 the tree node's level code or name, then the list's own.
    QVariantList params;
    if (m_searchCondition != NoSearch)
        params.append(m_searchPattern);
    QVariant treeValue;
    // The node and its sub-categories: level codes grow by two characters per level, so a
    // sub-category's code starts with its parent's.
    const TypeNodeData node = CurrentCategory();
    // With the node's code 01, the rows of categories 01 and 0102 match and those of 02 do not.
    // The condition so far is bracketed before the tree's part is joined to it.
    if (m_tree && node.id != -1) {
        condition = u'(' + condition + QStringLiteral(") and ") + m_tree->rowField + QStringLiteral(" in (select ")
                    + m_tree->typeKey + QStringLiteral(" from ") + m_tree->typeTable
                    + QStringLiteral(" where substr(levelcode,1,length(?2))=?2)");
        treeValue = node.levelcode;
    } else if (m_nameTree && node.id != -1) {
        condition = u'(' + condition + QStringLiteral(") and ") + m_nameTree->rowField + QStringLiteral("=?2");
        treeValue = node.name;
    }
    // The list's own values start at ?3, so the first two places are filled even when unused: two
    // own values without a tree node give four parameters, with ?2 null. Without own values, a
    // tree node alone still needs the pattern in front of it to be ?2.
    const QVariantList own = ListValues();
    if (!own.isEmpty())
        params = QVariantList{m_searchPattern, treeValue} + own;
    else if (treeValue.isValid())
        params = {m_searchPattern, treeValue};
    const int mode = m_allRows ? 0 : pager->pageMode();
    const int page = pager->page();
    JobOptions options{WaitLoadingText, QStringLiteral("T_13002"), {}, cxGrid1, true};
    options.sequence = &m_loads;
    RunJob(
        this, options,
        [query, condition, params, mode, page] {
            LoadedPage loaded;
            loaded.counts
                = LoadTableData(loaded.rows, mode, query.from, query.fields, query.order, page, condition, params);
            return loaded;
        },
        [this](const LoadedPage &loaded) {
            // The new rows arrive in the query's order, so an earlier sort in the grid is cleared.
            // The pager gets the loaded totals last, after the table has been replaced.
            FDM_Master1 = loaded.rows;
            ClearGridSort(cxGrid1);
            pager->showLoaded(loaded.counts.totalRecords, loaded.counts.pageCount);
        });
}

// Goes back to an unfiltered list and restarts the pager, since the page reached under the old
// condition means nothing under the new one. The text in the search box stays.
void ListPanel::DropSearch()
{
    m_searchCondition = NoSearch;
    m_searchPattern.clear();
    pager->restart();
}

void ListPanel::ResetAndReload()
{
    DropSearch();
    StartPageLoad();
}

// An empty text lifts the search; otherwise the list turns the chosen index into a condition. If
// it has none, this returns before the pattern and the pager are touched, so the shown page stays
// valid.
void ListPanel::RunSearch()
{
    const QString t = Edit1->text();
    if (t.isEmpty()) {
        m_searchCondition = NoSearch;
    } else if (ComboBox1->currentIndex() >= 0) {
        const std::optional<QString> condition = SearchCondition(ComboBox1->currentIndex());
        if (!condition)
            return;
        m_searchCondition = *condition;
    }
    m_searchPattern = LikeContainsPattern(t);
    pager->restart();
    StartPageLoad();
}

void ListPanel::DeleteSelectedRows()
{
    if (!MayDelete())
        return;
    // The right comes first, then the choice of rows, then the question, so nobody is asked to
    // confirm a deletion that cannot happen.
    const QList<int> rows = ChosenRowsOrTell(cxGrid1, QStringLiteral("请先勾选！"));
    if (rows.isEmpty() || !AskYesNo(QStringLiteral("是否确定删除？")))
        return;
    const ListQuery query = Query();
    RunRowAction(
        this, {WaitDeletingText, QStringLiteral("T_13003"), QStringLiteral("删除失败！"), cxGrid1}, cxGrid1, FDM_Master1,
        rows,
        {query.keyField,
         [query](const RowValues &row) {
             // The key is read as a whole number, so only digits and a sign can enter the
             // condition: key 7 on departmentid gives departmentid=7. A list with text keys cannot
             // use this path.
             const qint64 key = row.value(query.keyField).toLongLong();
             // A list's own deletion, where it has one, replaces the plain delete from one table.
             if (query.deleteRow)
                 return query.deleteRow(key);
             return DeleteRecords(query.deleteTable, query.deleteKey + u'=' + QString::number(key));
         }},
        [this, keyField = query.keyField](const RowActionResult &result) {
            // Only the rows reported as done leave the grid; those that could not be deleted stay
            // visible. The key field is the one the rows were identified by above.
            RemoveRowsByKey(cxGrid1, FDM_Master1, keyField, result.doneKeys);
        });
}

void ListPanel::ExportRows()
{
    if (MayExport())
        ExportGridToFile(this, cxGrid1);
}

void ListPanel::ConfigureGrid()
{
    // Any result other than 1 leaves the grid alone. With 1 the whole setup runs again, so the
    // tree and the page are reloaded along with the columns.
    if (OpenGridConfig(m_gridName) == 1)
        StartGridSetup();
}
