/*
 * Leads the operator through an import from an Excel sheet in three pages: choose the kind, file
 * and sheet, match the fields to columns, then watch the results. BitBtn2Click drives the steps
 * forward: it loads the sheet into m_sheet, proposes m_mapping from the column names, and after
 * the required fields are checked calls StartImport. The sheet is read and imported through
 * RunJob, and result lines return to the two lists on the last page. BitBtn1Click goes back a page
 * without discarding what was loaded. ImportKind has to be set before the dialog is shown, because
 * FormShow builds the choice of kinds from it.
 */
#include "basedata/AA_InputData1.h"

#include "basedata/import/ImportSheetRows.h"
#include "core/kit/RunJob.h"
#include "core/shell/FormHelpers.h"
#include "core/shell/ModuleRegistry.h"
#include "core/session/Globals.h"
#include "platform/sys/SaveFile.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/OpenOrTell.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Ends in a colon because the reader's own failure text is appended, both when the sheet names are
// listed and when a sheet is loaded.
const QString OpenFailure = QStringLiteral("您要导入的文件错误，请重新选择！详细信息：");
const QString MissingFile = QStringLiteral("您要导入的文件不存在，请重新选择！");

QLabel *Caption(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

QTreeWidget *ResultList(const QString &title, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setHeaderLabels({title});
    list->setColumnWidth(0, 270);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setToolTip(QStringLiteral("单击右键操作更多......"));
    return list;
}

// Reads column 0 of the top-level items, which is enough because ShowImportResultLine creates flat
// items with a single text.
QStringList ListTexts(const QTreeWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(0);
    return texts;
}

} // namespace

TFrm_AA_InputData1::TFrm_AA_InputData1(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("TFrm_AA_InputData1"));
    setWindowTitle(QStringLiteral("导入数据"));
    SetupGridDialog(this);

    PageControl1 = new QStackedWidget(this);

    // Step 1: kind, workbook, sheet.
    auto *page1 = new QWidget(PageControl1);
    Box_InputFlag = new QComboBox(page1);
    Edit1 = new QLineEdit(page1);
    // The path can only come from the file dialog, but the file may disappear afterwards, so
    // BitBtn2Click checks again that it exists.
    Edit1->setReadOnly(true);
    SpeedButton1 = new QToolButton(page1);
    SpeedButton1->setText(QStringLiteral("选择文件"));
    Box_Sheet = new QComboBox(page1);
    Label5 = new QLabel(QStringLiteral("<a href=\"template\" style=\"color:blue\">查看导入模板</a>"), page1);
    Label5->setObjectName(QStringLiteral("Label5"));
    {
        auto *layout = new QVBoxLayout(page1);
        layout->addWidget(Caption(QStringLiteral("    说明：通过Excel文件数据快速导入到系统中！"), page1));
        layout->addWidget(Caption(QStringLiteral("1、请选择导入类别："), page1));
        auto *kindRow = new QHBoxLayout;
        kindRow->addWidget(Box_InputFlag, 1);
        kindRow->addWidget(Label5);
        layout->addLayout(kindRow);
        layout->addWidget(Caption(QStringLiteral("2、请选择文件："), page1));
        auto *fileRow = new QHBoxLayout;
        fileRow->addWidget(Edit1, 1);
        fileRow->addWidget(SpeedButton1);
        layout->addLayout(fileRow);
        layout->addWidget(Caption(QStringLiteral("3、请选择工作表："), page1));
        layout->addWidget(Box_Sheet);
        layout->addStretch(1);
    }

    // Step 2: the mapping.
    auto *page2 = new QWidget(PageControl1);
    ValueListEditor1 = new QTableWidget(0, 2, page2);
    ValueListEditor1->setObjectName(QStringLiteral("ValueListEditor1"));
    ValueListEditor1->setHorizontalHeaderLabels({QStringLiteral("系统字段"), QStringLiteral("文件字段")});
    ValueListEditor1->setColumnWidth(0, 300);
    ValueListEditor1->setColumnWidth(1, 534);
    ValueListEditor1->verticalHeader()->setDefaultSectionSize(20);
    ValueListEditor1->verticalHeader()->hide();
    // The cells themselves cannot be edited; a mapping is changed through the combo box placed in
    // the second column of each row.
    ValueListEditor1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table needs the filter as well as the combo boxes, since it receives the keys itself
    // when it has the focus.
    ValueListEditor1->installEventFilter(this);
    {
        auto *layout = new QVBoxLayout(page2);
        auto *captions = new QHBoxLayout;
        captions->addWidget(Caption(QStringLiteral("请选择系统和文件字段进行匹配："), page2));
        QLabel *required = Caption(QStringLiteral("(带*号的为必选字段)"), page2);
        required->setStyleSheet(QStringLiteral("color:red"));
        captions->addWidget(required);
        captions->addStretch(1);
        layout->addLayout(captions);
        layout->addWidget(ValueListEditor1, 1);
    }

    // Step 3: the results.
    auto *page3 = new QWidget(PageControl1);
    ListView3 = ResultList(QStringLiteral("成功信息"), page3);
    ListView3->setObjectName(QStringLiteral("ListView3"));
    ListView2 = ResultList(QStringLiteral("错误信息"), page3);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    // Both lists share this menu, and each entry exports its own list whichever one was clicked.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(QStringLiteral("导出成功信息(Txt)"), this, [this] { N1Click(); })
        ->setObjectName(QStringLiteral("N1"));
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("导出错误信息(Txt)"), this, [this] { N2Click(); })
        ->setObjectName(QStringLiteral("N2"));
    AttachGridPopupMenu(ListView3, PopupMenu1);
    AttachGridPopupMenu(ListView2, PopupMenu1);
    {
        auto *layout = new QHBoxLayout(page3);
        auto *left = new QVBoxLayout;
        left->addWidget(Caption(QStringLiteral("以下成功导入的单据："), page3));
        left->addWidget(ListView3, 1);
        auto *right = new QVBoxLayout;
        right->addWidget(Caption(QStringLiteral("以下由于错误未成功导入的单据："), page3));
        right->addWidget(ListView2, 1);
        layout->addLayout(left, 1);
        layout->addLayout(right, 1);
    }

    // The order of adding fixes the page numbers 0, 1 and 2 that the two step buttons compare and
    // set.
    PageControl1->addWidget(page1);
    PageControl1->addWidget(page2);
    PageControl1->addWidget(page3);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->hide();
    LB_OfficialURL = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(MakerSiteUrl), this);
    BitBtn1 = new QPushButton(QStringLiteral("上一步(&P)"), this);
    BitBtn2 = new QPushButton(QStringLiteral("下一步(&N)"), this);
    BitBtn4 = new QPushButton(QStringLiteral("退出(&C)"), this);
    BitBtn1->setEnabled(false);
    BitBtn2->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(ProgressBar1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LB_OfficialURL);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn4);
    layout->addLayout(buttons);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(Label5, &QLabel::linkActivated, this, [this] { Label5Click(); });
    connect(LB_OfficialURL, &QLabel::linkActivated, this, [] { OpenWithShellOrTell(MakerSiteUrl); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::close);
    // The item data holds the import kind. An index of -1, which an emptied box reports, is
    // ignored so that the kind is not replaced by 0.
    connect(Box_InputFlag, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            ImportKind = Box_InputFlag->itemData(index).toInt();
    });
    // The kinds are filled in when the dialog is shown, not here: the registered factory passes
    // only an owner, so a caller can set ImportKind after construction.
    OnFormShow(this, [this] { FormShow(); });
}

void TFrm_AA_InputData1::FormShow()
{
    // Without the blocker, adding the first item would select it and fire currentIndexChanged. A
    // wanted ImportSlipColumns would then already be overwritten with ImportSlipLines before
    // findData looks for it.
    const QSignalBlocker blocker(Box_InputFlag);
    Box_InputFlag->clear();
    if (ImportKind == ImportItems) {
        Box_InputFlag->addItem(QStringLiteral("付款项目资料"), int(ImportItems));
        setWindowTitle(QStringLiteral("导入付款项目资料"));
    } else if (ImportKind == ImportPayees) {
        Box_InputFlag->addItem(QStringLiteral("收款单位资料"), int(ImportPayees));
        setWindowTitle(QStringLiteral("导入收款单位资料"));
    } else {
        Box_InputFlag->addItem(QStringLiteral("付款单资料1"), int(ImportSlipLines));
        Box_InputFlag->addItem(QStringLiteral("付款单资料2"), int(ImportSlipColumns));
        setWindowTitle(QStringLiteral("导入付款单资料"));
    }
    // findData gives -1 for a kind that is not in the box, and qMax turns that into the first
    // entry. As signals are blocked, ImportKind is then read back by hand, so it matches what the
    // box shows.
    Box_InputFlag->setCurrentIndex(qMax(0, Box_InputFlag->findData(ImportKind)));
    ImportKind = Box_InputFlag->currentData().toInt();
}

// A cancelled file dialog leaves the earlier path and sheets alone. If the names cannot be read,
// the new path stays in Edit1 but the sheet box is already empty, so BitBtn2Click stops at the
// missing sheet.
void TFrm_AA_InputData1::SpeedButton1Click()
{
    const QString path = ChooseOpenFile(this, QString(), QString(), QStringLiteral("Excel文件(*.xls *.xlsx *.XLS *.XLSX)"));
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        ShowInfoBox(MissingFile);
        Edit1->setFocus();
        return;
    }
    Edit1->setText(path);
    Box_Sheet->clear();
    QStringList names;
    const QString failure = sheet::ReadSheetNames(path, &names);
    if (!failure.isEmpty()) {
        ShowInfoBox(OpenFailure + failure);
        return;
    }
    // The box shows the name without backticks, while the unchanged name is kept as item data.
    // ReadSheet gets the data and not the visible text, so the two must not be swapped.
    for (const QString &name : std::as_const(names))
        Box_Sheet->addItem(QString(name).remove(QLatin1Char('`')), name);
    if (Box_Sheet->count() > 0)
        Box_Sheet->setCurrentIndex(0);
    Box_Sheet->setFocus();
}

void TFrm_AA_InputData1::Label5Click()
{
    // The template follows the kind selected at the time of the click, because ImportKind is
    // updated with the box.
    const QString file = QDir(AppPath).filePath(QStringLiteral("Template/") + ImportTemplateName(ImportKind));
    if (!QFileInfo::exists(file)) {
        ShowInfoBox(QStringLiteral("导入模板不存在！"));
        return;
    }
    OpenWithShellOrTell(file);
}

void TFrm_AA_InputData1::fillMappingEditor()
{
    ValueListEditor1->clearContents();
    ValueListEditor1->setRowCount(int(m_mapping.keys.size()));
    // An empty choice comes first, so the combo index is the column number plus one: column 2 is
    // index 3, and -1 for an unmapped field is index 0. readMappingEditor subtracts the one again.
    const QStringList choices = QStringList{QString()} + m_mapping.columnNames;
    for (int row = 0; row < m_mapping.keys.size(); ++row) {
        auto *key = new QTableWidgetItem(m_mapping.keys.at(row));
        ValueListEditor1->setItem(row, 0, key);
        auto *value = new QComboBox(ValueListEditor1);
        value->addItems(choices);
        value->setMaxVisibleItems(20);
        value->setCurrentIndex(m_mapping.columns.at(row) + 1);
        value->installEventFilter(this);
        // The table takes ownership of the box and deletes the one that was in the cell before, so
        // refilling the editor leaves no old boxes behind.
        ValueListEditor1->setCellWidget(row, 1, value);
    }
}

void TFrm_AA_InputData1::readMappingEditor()
{
    for (int row = 0; row < m_mapping.keys.size(); ++row) {
        const auto *value = qobject_cast<QComboBox *>(ValueListEditor1->cellWidget(row, 1));
        // The empty choice, index 0, becomes -1 again, and a row without a combo box also counts
        // as unmapped.
        m_mapping.columns[row] = value ? value->currentIndex() - 1 : -1;
    }
}

bool TFrm_AA_InputData1::eventFilter(QObject *watched, QEvent *event)
{
    // Backspace or Delete on a row of the mapping clears its sheet column.
    if (event->type() == QEvent::KeyPress) {
        // The key can arrive in two ways: at a combo box, which is then cleared directly, or at
        // the table, where the box of the current row is looked up. Index 0 is the empty choice.
        // The event is swallowed only if a box was found; with no current row it goes on to
        // QDialog.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            auto *value = qobject_cast<QComboBox *>(watched);
            if (!value && watched == ValueListEditor1 && ValueListEditor1->currentRow() >= 0)
                value = qobject_cast<QComboBox *>(ValueListEditor1->cellWidget(ValueListEditor1->currentRow(), 1));
            if (value) {
                value->setCurrentIndex(0);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_AA_InputData1::BitBtn2Click()
{
    if (PageControl1->currentIndex() == 0) {
        if (Edit1->text().isEmpty()) {
            ShowInfoBox(QStringLiteral("请选择您要导入的文件！"));
            Edit1->setFocus();
            return;
        }
        if (!QFileInfo::exists(Edit1->text())) {
            ShowInfoBox(MissingFile);
            Edit1->setFocus();
            return;
        }
        if (Box_Sheet->count() == 0 || Box_Sheet->currentIndex() < 0) {
            ShowInfoBox(QStringLiteral("请选择您要导入的工作表！"));
            Box_Sheet->setFocus();
            return;
        }
        // The path and the sheet name are copied out first, so the job does not have to read any
        // widget.
        const QString path = Edit1->text();
        const QString sheetName = Box_Sheet->currentData().toString();
        struct Loaded {
            QString failure;
            sheet::SheetCells sheet;
        };
        RunJob(this, {WaitLoadingText, QStringLiteral("C_10001"), QStringLiteral("读取工作表失败！")},
               [path, sheetName] {
                   Loaded loaded;
                   loaded.failure = sheet::ReadSheet(path, sheetName, &loaded.sheet);
                   return loaded;
               },
               [this](Loaded loaded) {
                   // On failure the dialog stays on the first page, and m_sheet and m_mapping keep
                   // their previous contents.
                   if (!loaded.failure.isEmpty()) {
                       ShowInfoBox(OpenFailure + loaded.failure);
                       return;
                   }
                   // The cells must be moved before the mapping is made, because the column names
                   // are taken from m_sheet. The operator's earlier choices are replaced by a
                   // fresh automatic match each time a sheet is loaded.
                   m_sheet = std::move(loaded.sheet);
                   m_mapping = AutoMatchedMapping(ImportKind, SheetColumnNames(m_sheet));
                   fillMappingEditor();
                   PageControl1->setCurrentIndex(1);
                   BitBtn1->setEnabled(true);
                   BitBtn2->setEnabled(true);
               });
        // Without this return, a job that had already moved on to page 1 would fall into the next
        // block and start the import before the operator had seen the mapping.
        return;
    }
    if (PageControl1->currentIndex() == 1) {
        // The combo boxes hold the operator's latest choices, so they must be copied into
        // m_mapping before the required fields are checked.
        readMappingEditor();
        if (!RequiredKeysMapped(m_mapping)) {
            ShowInfoBox(QStringLiteral("带*号的为必选字段，请重新选择！"));
            return;
        }
        // Both lists are emptied so that a second run does not mix its lines with those of the
        // first.
        ListView3->clear();
        ListView2->clear();
        PageControl1->setCurrentIndex(2);
        BitBtn1->setEnabled(true);
        // The button stays off on the result page, so the same import cannot be started again
        // without first going back to the mapping.
        BitBtn2->setEnabled(false);
        StartImport();
    }
}

// Going back from the results keeps the mapping as it was, ready for another run. Going back to
// the first page keeps the file and sheet, but the next step forward reads the sheet again and
// rebuilds the mapping.
void TFrm_AA_InputData1::BitBtn1Click()
{
    if (PageControl1->currentIndex() == 2) {
        PageControl1->setCurrentIndex(1);
        BitBtn2->setEnabled(true);
    } else if (PageControl1->currentIndex() == 1) {
        PageControl1->setCurrentIndex(0);
        BitBtn1->setEnabled(false);
        BitBtn2->setEnabled(true);
    }
}

void TFrm_AA_InputData1::StartImport()
{
    // The maximum is one less than the number of rows: 101 rows give a range of 0 to 100. qMax
    // keeps an empty sheet from giving -1; with no row or one row the range is 0 to 0, which Qt
    // draws as a busy bar.
    ProgressBar1->setRange(0, qMax(0, int(m_sheet.rows.size()) - 1));
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    // The job works on its own copies, so stepping back and changing the mapping or loading
    // another sheet does not alter an import under way. The shared pointer lets the function
    // objects be copied without copying the cells each time.
    const ImportMapping mapping = m_mapping;
    const auto sheet = std::make_shared<const sheet::SheetCells>(m_sheet);
    RunJob(this, {WaitSavingText, QStringLiteral("C_10000"), QStringLiteral("导入失败！")},
           [this, mapping, sheet](const JobProgress &progress) {
               ImportSheetRows(
                   mapping, *sheet,
                   [this, &progress](const ImportResultLine &line) {
                       // The line is captured by value in the inner function, because the
                       // reference may no longer be valid when progress.show gets round to running
                       // it. The row count below is copied for the same reason.
                       progress.show([this, line] { ShowImportResultLine(line.failed, line.text); });
                   },
                   [this, &progress](int rowsDone) { progress.show([this, rowsDone] { ProgressBar1->setValue(rowsDone); }); });
           },
           [this] {
               // Value and visibility are reset together, so that the next run does not start with
               // a full bar.
               ProgressBar1->setValue(0);
               ProgressBar1->hide();
               setFocus();
           });
}

void TFrm_AA_InputData1::ShowImportResultLine(bool failed, const QString &text)
{
    // N1Click exports the list of successes and N2Click the list of failures, so this choice also
    // decides which text file a line ends up in.
    QTreeWidget *list = failed ? ListView2 : ListView3;
    list->addTopLevelItem(new QTreeWidgetItem(list, {text}));
}

void TFrm_AA_InputData1::ExportResultList(QTreeWidget *list, const QString &fileName)
{
    // An empty list ends the export without a message and leaves an earlier file as it is.
    const QStringList lines = ListTexts(list);
    if (lines.isEmpty())
        return;
    const QString file = QDir(AppPath).filePath(fileName);
    // Each line ends in CR LF, the last one included: "a" and "b" become "a\r\nb\r\n", encoded as
    // UTF-8. The file name is fixed, so a new export takes the place of the previous one.
    const QString failure = SaveFileAtomically(file, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    if (!failure.isEmpty()) {
        ShowInfoBox(QStringLiteral("导出失败！") + failure);
        return;
    }
    OpenWithShellOrTell(file);
}

void TFrm_AA_InputData1::N1Click()
{
    ExportResultList(ListView3, QStringLiteral("InSuccessInfo.txt"));
}

void TFrm_AA_InputData1::N2Click()
{
    ExportResultList(ListView2, QStringLiteral("InErrorInfo.txt"));
}

// Must run before the form is requested by this name. The factory returns a new dialog that
// belongs to the given owner; with a null owner the caller has to delete it.
void RegisterImportForm()
{
    RegisterFormFactory(QStringLiteral("TFrm_AA_InputData1"),
                        [](QWidget *owner) -> QWidget * { return new TFrm_AA_InputData1(owner); });
}
