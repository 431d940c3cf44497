/*
 * Runs the part of a drop-down lookup that does not depend on the table: the search box, the list,
 * loading, choosing and closing. A subclass calls BeginSetup, prepares its columns and then calls
 * StartLoad; the job replaces FDM_Pop, which the grid shows, and SettleList finishes the display.
 * Typing changes the search condition and loads again. Enter or a double click reaches the
 * subclass through ChooseCurrent, which returns its result with WriteHostRow and MoveToNextColumn
 * for a grid, or FinishPopupChoice for a box.
 */
#include "core/lookup/LookupFrame.h"

#include "core/common/TextHelpers.h"
#include "core/data/DataHelpers.h"
#include "core/grid/GridKit.h"
#include "core/kit/RunJob.h"
#include "core/shell/FlatButton.h"
#include "core/shell/ModuleRegistry.h"
#include "core/shell/Rights.h"
#include "core/session/Globals.h"
#include "core/work/WorkerBody.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/PopupEdit.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

LookupFrame::LookupFrame(QWidget *parent)
    : QWidget(parent)
{
    resize(300, 260);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    Panel1 = new QWidget(this);
    auto *top = new QHBoxLayout(Panel1);
    top->setContentsMargins(0, 0, 0, 0);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("按回车(Enter)选择数据......"));
    Edit1->setPlaceholderText(QStringLiteral("请输入查询内容"));
    SpBtSearch = FlatButton(QStringLiteral("查询"), Panel1);
    SpBtSearch->hide();
    SpBtClear = FlatButton(QStringLiteral("清空数据"), Panel1);
    SpBtClear->setObjectName(QStringLiteral("SpBtClear"));
    SpBtClear->setToolTip(QStringLiteral("清空已选数据"));
    top->addWidget(Edit1, 1);
    top->addWidget(SpBtSearch);
    top->addWidget(SpBtClear);
    layout->addWidget(Panel1);

    cxGrid1 = new grid::DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setToolTip(QStringLiteral("双击选择数据......"));
    cxGrid1->setTable(&FDM_Pop);
    cxGrid1->setEditable(false);
    cxGrid1->setFooterVisible(false);
    cxGrid1->view()->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    cxGrid1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(cxGrid1, 1);

    AID_PopData = new ActivityIndicator(cxGrid1);
    AID_PopData->setColor(QColor(0x33, 0x66, 0xcc));
    AID_PopData->hide();

    Panel2 = new QWidget(this);
    auto *bottom = new QHBoxLayout(Panel2);
    bottom->setContentsMargins(0, 0, 0, 0);
    SpBtAdd = FlatButton(QStringLiteral("新增"), Panel2);
    SpBtAdd->setObjectName(QStringLiteral("SpBtAdd"));
    SpBtClose = FlatButton(QStringLiteral("退出"), Panel2);
    SpBtClose->setObjectName(QStringLiteral("SpBtClose"));
    bottom->addWidget(SpBtAdd);
    bottom->addStretch(1);
    bottom->addWidget(SpBtClose);
    layout->addWidget(Panel2);

    // Lets eventFilter take the arrow keys and double clicks before the line edit handles them.
    Edit1->installEventFilter(this);
    // textChanged also fires for texts set by code. ShowUnderCell relies on that to start a
    // search, and BeginSetup has to block it.
    connect(Edit1, &QLineEdit::textChanged, this, &LookupFrame::Search);
    connect(Edit1, &QLineEdit::returnPressed, this, &LookupFrame::LookupSelect);
    connect(SpBtSearch, &QPushButton::clicked, this, &LookupFrame::Search);
    connect(SpBtClear, &QPushButton::clicked, this, &LookupFrame::ClearChoice);
    connect(SpBtClose, &QPushButton::clicked, this, &LookupFrame::CloseLookup);
    connect(SpBtAdd, &QPushButton::clicked, this, &LookupFrame::AddEntry);
    connect(cxGrid1, &grid::DataGrid::enterPressed, this, &LookupFrame::LookupSelect);
    connect(cxGrid1, &grid::DataGrid::cellDoubleClicked, this, &LookupFrame::LookupSelect);
}

// Resets what the previous drop-down left behind: typed text, rows, search condition and a pending
// Enter. It loads nothing itself, so the caller can set up columns and buttons before StartLoad.
void LookupFrame::BeginSetup(int mode, db::MemTable *hostDataset, grid::DataGrid *hostGrid, const QString &gridField,
                             QWidget *hostPanel, PopupEdit *popupEdit, const QString &table, const QString &keyField,
                             const QString &fields, const QString &condition)
{
    {
        // Emptying the box is no search: the set-up loads the list itself.
        const QSignalBlocker quiet(Edit1);
        Edit1->clear();
    }
    FDM_Pop.clear();
    LookupMode = mode;
    HostPanel = hostPanel;
    LookupTable = table;
    LookupKeyField = keyField;
    LookupFields = fields;
    LookupExtraCondition = condition;
    HostDataset = hostDataset;
    HostGrid = hostGrid;
    LookupGridField = gridField;
    PopupBox = popupEdit;
    // Starts from the id the box already holds, kept in its tag by FinishPopupChoice.
    if (mode == 0 && popupEdit)
        SelectedId = popupEdit->tag();
    // A condition that is always true, so StartLoad can append its parts with "and" whether or not
    // there is a search.
    LookupCondition = QStringLiteral(" 1=1");
    LookupSearchPattern.clear();
    // An Enter still waiting for the previous list must not choose from the new one.
    m_selectWhenLoaded = false;
}

bool LookupFrame::AddAllowed() const
{
    const QString editor = AddEditorOf(LookupTable).className;
    return !editor.isEmpty() && HasFormFactory(editor);
}

void LookupFrame::StartLoad()
{
    // For a staff box without a search this becomes " 1=1 and a.useflag=0 and zg_flag=1". The
    // extra condition enters as SQL text, so it must come from code and not from typed input.
    QString condition = LookupCondition + QStringLiteral(" and a.useflag=0");
    if (!LookupExtraCondition.isEmpty())
        condition += QStringLiteral(" and ") + LookupExtraCondition;
    QVariantList params;
    // Bound only when Search has built a condition containing ?1; the pattern and the condition
    // are set and reset together.
    if (!LookupSearchPattern.isEmpty())
        params << LookupSearchPattern;
    const QString from = LookupTable + QStringLiteral(" a");
    const QString fields = LookupFields;
    const QString order = LookupKeyField + QStringLiteral(" asc");
    // Only plain names may stand in the statement; the values of the search are bound.
    const bool namesPlain = IsSqlName(LookupTable) && IsSqlName(LookupKeyField);

    // Fast typing starts several loads; only the newest search's rows are shown, and the list
    // settles when the last load is in.
    JobOptions options{{}, QStringLiteral("T_13020")};
    options.sequence = &m_loads;
    options.indicator = AID_PopData;
    options.settled = [this] { SettleList(); };
    // Holds back repainting while rows are replaced; SettleList switches it on again, so each path
    // out of a load has to end there.
    cxGrid1->setUpdatesEnabled(false);
    // The job works on copies of the names, condition and parameters, because further typing or a
    // new set-up can change the members before it ends.
    RunJob(
        this, options,
        [namesPlain, from, fields, order, condition, params] {
            db::MemTable rows;
            // A load that fails unexpectedly still hands over (an empty list): otherwise the list
            // would keep the rows of another search.
            if (namesPlain
                && !RunAndLogFailure([&] { LoadTableData(rows, 1, from, fields, order, 1, condition, params); },
                                     QStringLiteral("T_13020")))
                rows.clear();
            return rows;
        },
        [this](const db::MemTable &rows) { FDM_Pop = rows; });
}

// Runs once the loads are in: it repaints, selects the first row so that Enter has a choice, and
// carries out an Enter that LookupSelect put off.
void LookupFrame::SettleList()
{
    cxGrid1->setUpdatesEnabled(true);
    FitColumns();
    if (FDM_Pop.rowCount() > 0)
        cxGrid1->setCurrentSourceRow(0);
    if (m_selectWhenLoaded) {
        // Cleared before choosing, so that a load started by the choice does not choose a second
        // time.
        m_selectWhenLoaded = false;
        ChooseCurrent();
    }
}

// Works out a width for each visible column from the wider of content and header, plus an equal
// share of the free space. Columns needing 60 and 100 in a 300 pixel viewport leave 140, so 70 is
// added to each: 130 and 170.
void LookupFrame::FitColumns()
{
    QTableView *view = cxGrid1->view();
    QHeaderView *header = view->horizontalHeader();
    QList<QPair<int, int>> widths;
    int used = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (view->isColumnHidden(column))
            continue;
        // The cast is needed because sizeHintForColumn is public in QAbstractItemView but
        // protected in QTableView.
        const int width = qMax(static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column),
                               header->sectionSizeHint(column));
        widths.append({column, width});
        used += width;
    }
    if (widths.isEmpty())
        return;
    // If the columns need more than the viewport, the share is 0 and they keep their own widths.
    // The early return above prevents a division by zero.
    const int spare = qMax(0, view->viewport()->width() - used) / int(widths.size());
    for (const auto &[column, width] : widths)
        header->resizeSection(column, width + spare);
}

void LookupFrame::Search()
{
    const QString text = Edit1->text();
    if (text.isEmpty()) {
        LookupCondition = QStringLiteral(" 1=1");
        LookupSearchPattern.clear();
    } else {
        QStringList tests;
        // One numbered parameter serves every column, so a single pattern is bound however many
        // tests there are. The brackets around the joined tests keep "or" from bypassing the
        // useflag and extra conditions that StartLoad appends.
        for (const QString &column : SearchColumns())
            tests << QStringLiteral("a.%1 like ?1 escape '\\'").arg(column);
        LookupCondition = QStringLiteral(" (") + tests.join(QStringLiteral(" or ")) + QLatin1Char(')');
        LookupSearchPattern = LikeContainsPattern(text);
    }
    StartLoad();
}

void LookupFrame::LookupSelect()
{
    // Enter typed right after the search text chooses from the list that text gives.
    if (isLoading()) {
        m_selectWhenLoaded = true;
        return;
    }
    ChooseCurrent();
}

void LookupFrame::ClearChoice()
{
    ClearTarget();
    CloseLookup();
}

// Leaving a grid lookup also moves the host grid on, just as a choice does. In popup mode the box
// closes its own panel, and the panel is hidden directly only when there is no box.
void LookupFrame::CloseLookup()
{
    if (LookupMode == 1) {
        if (HostPanel)
            HostPanel->hide();
        MoveToNextColumn();
    } else if (PopupBox) {
        PopupBox->closePopup();
    } else if (HostPanel) {
        HostPanel->hide();
    }
}

// Opens the table's editor on top of the lookup and then restores the lookup. It returns without a
// trace if the table has no editor or the form cannot be created, and with the refusal text passed
// to CheckRight if the right is missing.
void LookupFrame::AddEntry()
{
    const AddEditor add = AddEditorOf(LookupTable);
    if (add.className.isEmpty())
        return;
    if (!CheckRight(add.rightCode, RightRefusalText(RefusalPathBaseData, add.moduleWord, QStringLiteral("新增"))))
        return;
    QWidget *editor = CreateRegisteredForm(add.className, this);
    if (!editor)
        return;
    // The editor receives its input as dynamic properties, which must be set before exec shows it.
    // The searched text becomes the proposed name, and CallerView gives it the grid to report to.
    editor->setProperty("EditFlag", 0);
    editor->setProperty("CallerView", QVariant::fromValue<QObject *>(cxGrid1));
    editor->setProperty("InitialName", Edit1->text());
    PrepareAddEditor(editor);
    // The editor's window takes the lookup's pop-up down as it shows; the lookup comes back where
    // it was, with the last saved row (appended to the list by the editor) as its choice, so that
    // Enter takes it. A grid cell's editor closes as the focus leaves it, so the cell opens again.
    const int listed = FDM_Pop.rowCount();
    QPointer<QWidget> popup = HostPanel && HostPanel->isWindow() && HostPanel->isVisible() ? HostPanel.data() : nullptr;
    // Guarded pointers, since the cell editor or the panel may be destroyed while the dialog runs
    // its own event loop.
    QPointer<QWidget> anchor = popup ? PopupPanelAnchor(popup) : nullptr;
    if (auto *dialog = qobject_cast<QDialog *>(editor))
        dialog->exec();
    delete editor;
    // A higher row count is the sign that something was saved; after a cancelled dialog the
    // selection stays where it was.
    if (FDM_Pop.rowCount() > listed)
        cxGrid1->setCurrentSourceRow(FDM_Pop.rowCount() - 1);
    if (popup && LookupMode == 1 && (!anchor || !anchor->isVisible()))
        anchor = ReopenHostCell();
    if (popup && anchor && anchor->isVisible() && !popup->isVisible())
        ShowPopupPanel(popup, anchor);
}

void LookupFrame::ShowUnderCell(QLineEdit *cellEditor)
{
    // The editor shows a stored value as it opens; only a text typed since then is a search. It is
    // read first: the cell takes the text as the focus leaves it for the panel, and shows it again
    // as stored.
    const QString typed = cellEditor->isModified() ? cellEditor->text() : QString();
    ShowPopupPanel(HostPanel, cellEditor);
    // Changes Edit1 and thereby starts a search. The load begun by the set-up may still be
    // running, but the shared sequence lets the newer one win.
    if (!typed.isEmpty())
        Edit1->setText(typed);
}

// Opens the editor of the lookup column again in the host's current row and returns it as the new
// anchor. The result is null without a host, if the row or column is not in the view, or if the
// cell's editor is not a line edit.
QLineEdit *LookupFrame::ReopenHostCell()
{
    if (!HostGrid || !HostDataset)
        return nullptr;
    // Grid rows and table rows are numbered separately, so the table's current row has to be
    // translated before it can address a cell.
    const int row = HostGrid->viewRowOfSourceRow(HostDataset->currentRow());
    const int column = HostGrid->columnOfField(LookupGridField);
    if (row < 0 || column < 0)
        return nullptr;
    HostGrid->setCurrentCell(row, column);
    QTableView *view = HostGrid->view();
    view->edit(view->currentIndex());
    return qobject_cast<QLineEdit *>(view->indexWidget(view->currentIndex()));
}

// Writes the values into the host's current row as one edit, closed by post. An empty table gets a
// new row first, so callers that only clear must test for rows themselves.
void LookupFrame::WriteHostRow(const QList<QPair<QString, QVariant>> &values)
{
    if (!HostDataset)
        return;
    if (HostDataset->isEmpty())
        HostDataset->append();
    else
        HostDataset->edit();
    for (const auto &value : values)
        if (HostDataset->hasField(value.first))
            HostDataset->setFieldValue(value.first, value.second);
    HostDataset->post();
    // The cell editor the panel opened from writes its text back when it closes.
    if (HostPanel) {
        auto *cellEditor = qobject_cast<QLineEdit *>(PopupPanelAnchor(HostPanel));
        // The anchor may also be a box outside the grid; only an editor inside the host grid is
        // given the stored value.
        if (cellEditor && HostGrid && HostGrid->isAncestorOf(cellEditor))
            cellEditor->setText(HostDataset->fieldValue(LookupGridField).toString());
    }
}

// Without a box only the panel is hidden, and the text and id remain available in SelectedText and
// SelectedId.
void LookupFrame::FinishPopupChoice(const QString &text, int id)
{
    if (!PopupBox) {
        if (HostPanel)
            HostPanel->hide();
        return;
    }
    PopupBox->setText(text);
    PopupBox->setTag(id);
    PopupBox->closePopup();
}

// Hides the panel and puts the host grid on the next cell to fill in. With visible columns 2, 0,
// 3, a choice in column 0 opens the editor of column 3; a choice in column 3 goes to column 2 of
// the next row without opening it. After the last cell of the last row the position stays.
void LookupFrame::MoveToNextColumn()
{
    if (HostPanel)
        HostPanel->hide();
    if (!HostGrid)
        return;
    HostGrid->setFocus(Qt::OtherFocusReason);
    const int row = HostGrid->viewRowOfSourceRow(HostDataset ? HostDataset->currentRow() : HostGrid->currentSourceRow());
    const QList<int> columns = HostGrid->visibleColumns();
    // Gives -1 if the lookup field has no visible column; the next row's first column is then
    // used.
    const int position = columns.indexOf(HostGrid->columnOfField(LookupGridField));
    if (row < 0 || columns.isEmpty())
        return;
    if (position >= 0 && position + 1 < columns.size()) {
        HostGrid->setCurrentCell(row, columns.at(position + 1));
        QTableView *view = HostGrid->view();
        view->edit(view->currentIndex());
    } else if (row + 1 < HostGrid->viewRowCount()) {
        HostGrid->setCurrentCell(row + 1, columns.first());
    }
}

bool LookupFrame::KeepTypedText()
{
    return CurrentSettings().KeepTypedBoxTextFlag;
}

// Steps beyond either end are ignored, so the selection does not wrap, and an empty list is left
// alone.
void LookupFrame::MoveCurrentRow(int step)
{
    const int row = FDM_Pop.currentRow() + step;
    if (row >= 0 && row < FDM_Pop.rowCount())
        cxGrid1->setCurrentSourceRow(row);
}

bool LookupFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Down || key == Qt::Key_Up) {
                // The arrows move the selection in the list while the focus stays in the search
                // box, so typing and Enter go on working there.
                MoveCurrentRow(key == Qt::Key_Down ? 1 : -1);
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // Emptying the box triggers Search, which brings back the unfiltered list.
            Edit1->clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LookupFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize size = AID_PopData->sizeHint();
    // The indicator lies over the grid without a layout, so it has to be centred by hand at each
    // resize.
    AID_PopData->setGeometry(QRect(QPoint((cxGrid1->width() - size.width()) / 2, (cxGrid1->height() - size.height()) / 2), size));
    FitColumns();
}

void LookupFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The panel is reused, so the focus is put back on the search box each time it appears and
    // typing can start at once.
    Edit1->setFocus(Qt::PopupFocusReason);
}
