#include "core/kit/ListWindow.h"

#include "core/common/TextHelpers.h"
#include "core/data/DataHelpers.h"
#include "core/grid/GridConfig.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridKit.h"
#include "core/kit/Pager.h"
#include "core/kit/RunJob.h"
#include "core/shell/FormHelpers.h"
#include "core/start/Globals.h"
#include "core/work/Clt_ShowBillInfo.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString ShowAllChoice = QStringLiteral("显示全部");
// The condition of a list without a search.
const QString NoSearch = QStringLiteral("1=1");

// One page as the worker found it.
struct LoadedPage {
    db::MemTable rows;
    TableLoad counts;
};

// What a delete did: the keys it removed and the lines of the rows it could not.
struct DeleteOutcome {
    QVariantList deletedKeys;
    QString failures;
};

} // namespace

ListWindow::ListWindow(const QString &caption, const QString &gridName, const QStringList &searchChoices,
                       QWidget *parent)
    : ModuleWindow(caption, parent)
    , m_gridName(gridName)
    , m_searchCondition(NoSearch)
{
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
    QAction *refresh = AutoResfreshPop1->addAction(QStringLiteral("刷新"), this, &ListWindow::StartPageLoad);
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    refresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(refresh);
    AutoResfreshPop1->addSeparator();
    AutoResfreshPop1->addAction(QStringLiteral("导出数据"), this, &ListWindow::ExportRows);
    AutoResfreshPop1->addSeparator();
    AutoResfreshPop1->addAction(QStringLiteral("表格列配置"), this, &ListWindow::ConfigureGrid);
    AttachGridPopupMenu(cxGrid1, AutoResfreshPop1);

    connect(pager, &Pager::loadRequested, this, &ListWindow::StartPageLoad);
    connect(SpeedButton3, &QToolButton::clicked, this, &ListWindow::RunSearch);
    connect(Edit1, &QLineEdit::returnPressed, this, &ListWindow::RunSearch);
    connect(ComboBox1, &QComboBox::activated, this, [this] {
        if (ComboBox1->currentText() == ShowAllChoice)
            ResetAndReload();
        else
            Edit1->setFocus();
    });

    OnFormShow(this, [this] {
        ComboBox1->setCurrentIndex(0);
        DropSearch();
        StartGridSetup();
    });
}

ListWindow::~ListWindow() = default;

std::optional<QString> ListWindow::SearchCondition(int, const QString &) const
{
    return std::nullopt;
}

void ListWindow::StartGridSetup()
{
    const QString gridName = m_gridName;
    RunJob(
        this, {WaitGridCfgText, QStringLiteral("T_13001"), {}, cxGrid1}, [gridName] { return LoadGridConfig(gridName, 1); },
        [this](GridLayout layout) {
            BuildGridColumns(cxGrid1, layout.rows, &FDM_Master1, ColumnOptions());
            StartPageLoad();
        });
}

void ListWindow::StartPageLoad()
{
    const ListQuery query = Query();
    const QString condition = ListCondition();
    const int mode = pager->pageMode();
    const int page = pager->page();
    const quint64 request = ++m_loadRequest;
    RunJob(
        this, {WaitLoadingText, QStringLiteral("T_13002"), {}, cxGrid1, true},
        [query, condition, mode, page] {
            LoadedPage loaded;
            loaded.counts = LoadTableData(loaded.rows, mode, query.from, query.fields, query.order, page, condition);
            return loaded;
        },
        [this, request](const LoadedPage &loaded) {
            if (request != m_loadRequest)
                return;
            FDM_Master1 = loaded.rows;
            ClearGridSort(cxGrid1);
            pager->showLoaded(loaded.counts.totalRecords, loaded.counts.pageCount);
        });
}

void ListWindow::DropSearch()
{
    m_searchCondition = NoSearch;
    pager->restart();
}

void ListWindow::ResetAndReload()
{
    DropSearch();
    StartPageLoad();
}

void ListWindow::RunSearch()
{
    const QString t = EscapeSqlText(Edit1->text());
    if (t.isEmpty()) {
        m_searchCondition = NoSearch;
    } else if (ComboBox1->currentIndex() >= 0) {
        const std::optional<QString> condition = SearchCondition(ComboBox1->currentIndex(), t);
        if (!condition)
            return;
        m_searchCondition = *condition;
    }
    pager->restart();
    StartPageLoad();
}

void ListWindow::DeleteSelectedRows()
{
    if (!MayDelete())
        return;
    const QList<int> rows = cxGrid1->selectedRows();
    if (rows.isEmpty() || !AskYesNo(QStringLiteral("是否确定删除？")))
        return;
    const ListQuery query = Query();
    // Each row with its number as the operator sees it, the last one first.
    QList<QPair<qlonglong, int>> targets;
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        targets.append({FDM_Master1.value(*row, query.keyField).toLongLong(), cxGrid1->viewRowOfSourceRow(*row) + 1});
    RunJob(
        this, {WaitDeletingText, QStringLiteral("T_13003"), QStringLiteral("删除失败！"), cxGrid1},
        [query, targets] {
            DeleteOutcome outcome;
            for (const auto &[key, number] : targets) {
                try {
                    const QString failure
                        = DeleteRecords(query.deleteTable, query.deleteKey + u'=' + QString::number(key));
                    if (failure.isEmpty())
                        outcome.deletedKeys.append(key);
                    else
                        outcome.failures += FailureLine(number, failure);
                } catch (const std::exception &error) {
                    outcome.failures += FailureExceptionLine(QString::fromUtf8(error.what()));
                    break;
                }
            }
            return outcome;
        },
        [this, keyField = query.keyField](const DeleteOutcome &outcome) {
            for (const QVariant &key : outcome.deletedKeys) {
                const int row = FDM_Master1.find(keyField, key);
                if (row < 0)
                    continue;
                cxGrid1->setRowTicked(row, false);
                FDM_Master1.deleteRow(row);
            }
            ShowFailedRecords(this, outcome.failures);
        });
}

void ListWindow::ExportRows()
{
    if (MayExport())
        ExportGridToFile(this, cxGrid1);
}

void ListWindow::ConfigureGrid()
{
    if (OpenGridConfig(m_gridName) == 1)
        StartGridSetup();
}
