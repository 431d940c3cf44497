/*
 * Builds the designer dialog around one document that the canvas and the property panel share, and
 * turns the tool bar's commands into undo steps on it. The document's changed() signal brings the
 * status line and the page list up to date, and the undo stack's clean state drives the title.
 * Text still being typed in the panel is not in the document yet, so saving, previewing, undoing,
 * closing and changing pages call commitText() first. Selections are positions in the template's
 * lists, so commands that move or remove objects clear or set them anew. DesignTemplate() runs the
 * dialog modally and reports whether anything was saved.
 */
#include "platform/report/designer/DesignerWindow.h"

#include "platform/report/PreviewWindow.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/designer/Arrange.h"
#include "platform/report/designer/DesignerCanvas.h"
#include "platform/report/designer/DesignerDocument.h"
#include "platform/report/designer/ExpressionCheck.h"
#include "platform/report/designer/FieldTree.h"
#include "platform/report/designer/ObjectClipboard.h"
#include "platform/report/designer/PropertyPanel.h"
#include "platform/ui/MessageBoxes.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace report {

namespace {

constexpr double kNewBandGapPx = 20;    // bands are stacked with a gap, as the file keeps them
constexpr double kNewBandHeightMm = 10;
// The zoom box lists these after its two fit entries, so step i stands at index i + 2.
const QList<double> kZoomSteps = {0.5, 0.75, 1.0, 1.5, 2.0, 4.0};
// Must match the entries of m_gridBox one for one, as the box's index picks the step; 0 turns the
// grid off.
const QList<double> kGridSteps = {0, 0.5, 1, 2};

// The start of a new band's name, to which uniqueName() adds a number: the first master data band
// becomes MasterData1 if that name is free.
QString BandPrefix(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle: return QStringLiteral("ReportTitle");
    case BandKind::PageHeader: return QStringLiteral("PageHeader");
    case BandKind::MasterData: return QStringLiteral("MasterData");
    case BandKind::DetailData: return QStringLiteral("DetailData");
    case BandKind::ReportSummary: return QStringLiteral("ReportSummary");
    case BandKind::PageFooter: return QStringLiteral("PageFooter");
    default: return QStringLiteral("Band");
    }
}

// The button does not take ownership of the menu, so callers give the menu a parent. InstantPopup
// opens it on a plain click, as the button has no action of its own.
void AddMenuButton(QToolBar *bar, const QString &text, QMenu *menu)
{
    auto *button = new QToolButton(bar);
    button->setText(text);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(button);
}

} // namespace

DesignerWindow::DesignerWindow(const DesignerSources &sources, QWidget *parent)
    : QDialog(parent), m_sources(sources)
{
    // The document comes before buildUi(), since the canvas and the panel are built on it and its
    // undo stack is connected there.
    m_doc = new DesignerDocument(this);
    m_doc->setDataSets(m_sources.dataSets);
    buildUi();
    connect(m_doc, &DesignerDocument::changed, this, &DesignerWindow::updateStatus);
    connect(&m_doc->undoStack(), &QUndoStack::cleanChanged, this, &DesignerWindow::updateTitle);
    connect(m_canvas, &DesignerCanvas::selectionChanged, this, &DesignerWindow::updateStatus);
    // The page box is still empty at this point; it is filled by the first changed() signal, which
    // a successful open() brings.
    connect(m_doc, &DesignerDocument::changed, this, &DesignerWindow::updatePages);
    updateTitle();
    updateStatus();
}

DesignerWindow::~DesignerWindow()
{
    // The undo stack goes with the document, after this window; its last signals find no one here.
    m_doc->undoStack().disconnect(this);
    // This cuts the connections whose receiver is this window, including lambdas that have it as
    // their context, such as the one that reads m_panel.
    m_doc->disconnect(this);
}

QString DesignerWindow::open(const QString &path)
{
    const QString error = m_doc->open(path);
    // Selection and current band are positions in the former template's lists and mean nothing in
    // the one just loaded.
    m_canvas->setSelection({});
    m_canvas->setCurrentBand(-1);
    updateTitle();
    fitToScreen();
    return error;
}

void DesignerWindow::buildUi()
{
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);

    m_canvas = new DesignerCanvas(m_doc, this);
    m_tree = new FieldTree(m_sources, this);
    // The panel is handed the canvas as well as the document, so the canvas has to exist by now.
    m_panel = new PropertyPanel(m_doc, m_canvas, m_sources, this);
    m_scroll = new QScrollArea(this);
    // The scroll area leaves the canvas at the size the canvas gives itself; it does not stretch
    // it to the viewport.
    m_scroll->setWidget(m_canvas);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_split = new QSplitter(this);
    m_split->addWidget(m_tree);
    m_split->addWidget(m_scroll);
    m_split->addWidget(m_panel);
    // Extra width goes to the page in the middle, not to the tree or the panel.
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({220, 760, 300});
    layout->addWidget(m_split, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Status"));
    m_status->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(m_status);

    // Adds a tool bar button with its shortcut, shown in the tool tip where there is one, and runs
    // slot with this window as context.
    auto add = [this, bar](const QString &text, const QKeySequence &key, auto slot) {
        QAction *a = bar->addAction(text);
        a->setShortcut(key);
        a->setToolTip(key.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("保存"), QKeySequence::Save, [this] { save(); });
    add(QStringLiteral("另存为"), QKeySequence(), [this] { saveAs(); });
    add(QStringLiteral("预览"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { preview(); });
    bar->addSeparator();
    QAction *undoAction = add(QStringLiteral("撤销"), QKeySequence::Undo, [this] { undo(); });
    QAction *redoAction = add(QStringLiteral("重做"), QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { redo(); });
    // setShortcuts() replaces the key given by add(), so Ctrl+Y is listed again beside the
    // platform's own redo key.
    redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence::Redo});
    // Text being typed counts as a change that can be undone.
    auto canUndo = [this, undoAction] { undoAction->setEnabled(m_doc->undoStack().canUndo() || m_panel->hasUncommittedText()); };
    // The signal's own value is ignored, because it knows only the stack: with an empty history
    // but text being typed, undo must still be enabled.
    connect(&m_doc->undoStack(), &QUndoStack::canUndoChanged, this, canUndo);
    connect(m_panel, &PropertyPanel::textEdited, this, canUndo);
    connect(&m_doc->undoStack(), &QUndoStack::canRedoChanged, redoAction, &QAction::setEnabled);
    // Both signals fire on a change only, so the state at the start has to be set by hand.
    undoAction->setEnabled(false);
    redoAction->setEnabled(false);
    bar->addSeparator();

    bar->addWidget(new QLabel(QStringLiteral(" 页 "), bar));
    m_pageBox = new QComboBox(bar);
    m_pageBox->setObjectName(QStringLiteral("Pages"));
    // activated is sent for the user's choice only, so the setCurrentIndex() call in updatePages()
    // does not come back here as a page change.
    connect(m_pageBox, &QComboBox::activated, this, [this](int i) { showPage(i); });
    bar->addWidget(m_pageBox);
    add(QStringLiteral("添加页"), QKeySequence(), [this] { addPage(); });
    add(QStringLiteral("删除页"), QKeySequence(), [this] { removePage(); });
    bar->addSeparator();

    auto *insertMenu = new QMenu(this);
    const QList<QPair<QString, ObjectKind>> kinds = {
        {QStringLiteral("文本"), ObjectKind::Memo},   {QStringLiteral("线条"), ObjectKind::Line},
        {QStringLiteral("矩形"), ObjectKind::Shape},  {QStringLiteral("图片"), ObjectKind::Picture},
        {QStringLiteral("复选框"), ObjectKind::CheckBox}, {QStringLiteral("条码"), ObjectKind::Barcode}};
    for (const auto &k : kinds) {
        // Copied for the lambda, which runs long after the loop variable is gone.
        const ObjectKind kind = k.second;
        connect(insertMenu->addAction(k.first), &QAction::triggered, this, [this, kind] { m_canvas->insertObject(kind); });
    }
    AddMenuButton(bar, QStringLiteral("插入"), insertMenu);

    auto *bandMenu = new QMenu(this);
    // BandPrefix() has names for exactly these kinds; one added here needs a case there, or its
    // bands are named Band1, Band2 and so on.
    for (BandKind kind : {BandKind::ReportTitle, BandKind::PageHeader, BandKind::MasterData, BandKind::DetailData,
                          BandKind::ReportSummary, BandKind::PageFooter})
        connect(bandMenu->addAction(BandKindCaption(kind)), &QAction::triggered, this, [this, kind] { addBand(kind); });
    bandMenu->addSeparator();
    connect(bandMenu->addAction(QStringLiteral("删除当前带区")), &QAction::triggered, this, &DesignerWindow::removeBand);
    AddMenuButton(bar, QStringLiteral("带区"), bandMenu);

    auto *arrangeMenu = new QMenu(this);
    // Adds a menu entry that applies fn to the selection as one undo step named like the entry.
    // The selection is read when the entry is chosen, and an arrangement that moves nothing leaves
    // no step.
    auto arrange = [this, arrangeMenu](const QString &text, const std::function<void(ReportPageSpec &, const QList<ObjectRef> &)> &fn) {
        connect(arrangeMenu->addAction(text), &QAction::triggered, this, [this, text, fn] {
            const QList<ObjectRef> sel = m_canvas->selection();
            m_doc->editPage(text, [&](ReportPageSpec &page) { fn(page, sel); });
        });
    };
    const QList<QPair<QString, AlignEdge>> edges = {
        {QStringLiteral("左对齐"), AlignEdge::Left}, {QStringLiteral("右对齐"), AlignEdge::Right},
        {QStringLiteral("顶端对齐"), AlignEdge::Top}, {QStringLiteral("底端对齐"), AlignEdge::Bottom},
        {QStringLiteral("水平居中对齐"), AlignEdge::HorizontalCentre}, {QStringLiteral("垂直居中对齐"), AlignEdge::VerticalCentre}};
    for (const auto &e : edges) {
        const AlignEdge edge = e.second;
        // Object geometry is counted from its own band, so lining up objects of different bands
        // also takes the tops of those bands.
        arrange(e.first, [this, edge](ReportPageSpec &p, const QList<ObjectRef> &s) { AlignObjects(p, s, edge, m_doc->bandTopsPx()); });
    }
    arrangeMenu->addSeparator();
    arrange(QStringLiteral("同宽"), [](ReportPageSpec &p, const QList<ObjectRef> &s) { MatchSize(p, s, SizeMatch::Width); });
    arrange(QStringLiteral("同高"), [](ReportPageSpec &p, const QList<ObjectRef> &s) { MatchSize(p, s, SizeMatch::Height); });
    arrange(QStringLiteral("水平等距分布"),
            [this](ReportPageSpec &p, const QList<ObjectRef> &s) { DistributeObjects(p, s, Spread::Horizontal, m_doc->bandTopsPx()); });
    arrange(QStringLiteral("垂直等距分布"),
            [this](ReportPageSpec &p, const QList<ObjectRef> &s) { DistributeObjects(p, s, Spread::Vertical, m_doc->bandTopsPx()); });
    arrangeMenu->addSeparator();
    // Restacking changes positions within the lists, so the old references would name other
    // objects. RestackObjects() returns the new ones, which are selected once the edit has put the
    // new lists in place.
    auto restack = [this](bool front) {
        const QList<ObjectRef> sel = m_canvas->selection();
        QList<ObjectRef> placed;
        m_doc->editPage(front ? QStringLiteral("置于顶层") : QStringLiteral("置于底层"),
                        [&](ReportPageSpec &p) { placed = RestackObjects(p, sel, front); });
        m_canvas->setSelection(placed);
    };
    connect(arrangeMenu->addAction(QStringLiteral("置于顶层")), &QAction::triggered, this, [restack] { restack(true); });
    connect(arrangeMenu->addAction(QStringLiteral("置于底层")), &QAction::triggered, this, [restack] { restack(false); });
    AddMenuButton(bar, QStringLiteral("排列"), arrangeMenu);
    bar->addSeparator();

    // The clipboard keys belong to the canvas: in a text box they copy and paste text.
    auto canvasKey = [this](const QString &text, const QKeySequence &key, auto slot) {
        auto *a = new QAction(text, m_canvas);
        a->setShortcut(key);
        // The key works only while the canvas itself has the focus, and for that the action has to
        // be added to the canvas too, not just to the tool bar.
        a->setShortcutContext(Qt::WidgetShortcut);
        connect(a, &QAction::triggered, this, slot);
        m_canvas->addAction(a);
        return a;
    };
    bar->addAction(canvasKey(QStringLiteral("复制"), QKeySequence::Copy, [this] { copy(); }));
    bar->addAction(canvasKey(QStringLiteral("剪切"), QKeySequence::Cut, [this] { cut(); }));
    bar->addAction(canvasKey(QStringLiteral("粘贴"), QKeySequence::Paste, [this] { paste(); }));
    // Reached by its key alone; unlike the three above it gets no button.
    canvasKey(QStringLiteral("全选"), QKeySequence::SelectAll, [this] { selectAll(); });
    bar->addAction(QStringLiteral("删除"), this, [this] { m_canvas->deleteSelection(); });
    bar->addSeparator();

    bar->addWidget(new QLabel(QStringLiteral(" 缩放 "), bar));
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->addItems({QStringLiteral("适合宽度"), QStringLiteral("适合页面")});
    for (double z : kZoomSteps)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(int(z * 100)));
    // 1.0 is the third step, so this picks index 4. Setting it in code sends no activated signal;
    // it merely shows the zoom the canvas starts with.
    m_zoomBox->setCurrentIndex(2 + int(kZoomSteps.indexOf(1.0)));
    connect(m_zoomBox, &QComboBox::activated, this, &DesignerWindow::setZoomChoice);
    bar->addWidget(m_zoomBox);
    bar->addWidget(new QLabel(QStringLiteral(" 网格 "), bar));
    m_gridBox = new QComboBox(bar);
    m_gridBox->addItems({QStringLiteral("关"), QStringLiteral("0.5 mm"), QStringLiteral("1 mm"), QStringLiteral("2 mm")});
    // Index 2 is 1 mm, the step the canvas starts with.
    m_gridBox->setCurrentIndex(2);
    connect(m_gridBox, &QComboBox::activated, this, [this](int i) { m_canvas->setGridMm(kGridSteps.value(i)); });
    bar->addWidget(m_gridBox);

    connect(m_tree, &FieldTree::insertRequested, this, [this](const QString &text) { m_panel->insertIntoText(text); });
}

// Takes an index of the zoom box: 0 fits the width, 1 the whole page, and from 2 on it is a fixed
// step, so 5 gives kZoomSteps[3], or 150%.
void DesignerWindow::setZoomChoice(int index)
{
    // Needed for calls from code, such as fitToScreen(), which do not come from the box itself.
    m_zoomBox->setCurrentIndex(index);
    if (index < 2)
        m_canvas->setZoom(m_canvas->fitZoom(m_scroll->viewport()->size(), index == 1));
    else
        m_canvas->setZoom(kZoomSteps.value(index - 2, 1.0));
}

void DesignerWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The two fit choices depend on the viewport and are worked out again for its new size; a
    // fixed step keeps its zoom.
    if (m_zoomBox && m_zoomBox->currentIndex() < 2)
        setZoomChoice(m_zoomBox->currentIndex());
}

void DesignerWindow::setTemplateTitle(const QString &title)
{
    // A title set here takes the place of the file name in the window title; an empty one brings
    // the file name back.
    m_templateTitle = title;
    updateTitle();
}

void DesignerWindow::fitToScreen()
{
    // The whole page in view at true scale where the screen allows, else as much as fits.
    const QRect screen = (windowHandle() && windowHandle()->screen() ? windowHandle()->screen() : QGuiApplication::primaryScreen())
                             ->availableGeometry();
    // dotsPerMm() follows the current zoom; dividing it out gives the density at zoom 1.
    const double dpm = m_canvas->dotsPerMm() / m_canvas->zoom();
    // The paper with all that the canvas draws around it. At 4 dots per millimetre, paper 210 mm
    // wide takes 840 + 22 + 120 + 28 = 1010 pixels.
    const QSize page(int(m_doc->page().paperMm().width() * dpm) + DesignerCanvas::kRuler + DesignerCanvas::kCaptions + 2 * DesignerCanvas::kDesk,
                     int(m_doc->contentHeightMm() * dpm) + DesignerCanvas::kRuler + 2 * DesignerCanvas::kDesk);
    const QSize side(m_tree->sizeHint().width() + m_panel->sizeHint().width(), 0);
    const QSize chrome(40, 120); // tool bar, status line, frame and scroll bars
    // Width and height are capped separately, each at 95% of the free screen area.
    const QSize wanted = (page + side + chrome).boundedTo(screen.size() * 0.95);
    resize(wanted);
    // The page takes what the screen leaves; the data tree and the properties give way first.
    m_split->setSizes({qMin(220, wanted.width() / 5), qMax(page.width(), wanted.width() / 2), qMin(300, wanted.width() / 4)});
    const QSize viewport = m_scroll->viewport()->size();
    // The page size above is for zoom 1; when it exceeds the viewport either way, the whole page
    // is fitted, and later resizes keep it fitted.
    if (page.width() > viewport.width() || page.height() > viewport.height())
        setZoomChoice(1);
}

void DesignerWindow::updateTitle()
{
    // The given title comes first, then the file name without its last suffix, then a fixed text
    // for a template that has no file.
    const QString name = !m_templateTitle.isEmpty() ? m_templateTitle
                         : m_doc->path().isEmpty() ? QStringLiteral("新模板")
                                                   : QFileInfo(m_doc->path()).completeBaseName();
    // Both values go into one arg() call, so a percent sign with a digit in a file name is not
    // taken for a placeholder.
    setWindowTitle(QStringLiteral("报表设计 - %1%2").arg(name, m_doc->isModified() ? QStringLiteral(" *") : QString()));
}

void DesignerWindow::updateStatus()
{
    const QList<ObjectRef> &sel = m_canvas->selection();
    // With nothing selected the line describes the paper. With several objects selected it gives
    // the box of the first and adds how many there are.
    if (sel.isEmpty()) {
        const ReportPageSpec &p = m_doc->page();
        m_status->setText(QStringLiteral("纸张 %1 × %2 mm，边距 左 %3 上 %4 右 %5 下 %6 mm")
                              .arg(p.paperMm().width(), 0, 'f', 1)
                              .arg(p.paperMm().height(), 0, 'f', 1)
                              .arg(p.leftMarginMm, 0, 'f', 1).arg(p.topMarginMm, 0, 'f', 1)
                              .arg(p.rightMarginMm, 0, 'f', 1).arg(p.bottomMarginMm, 0, 'f', 1));
        return;
    }
    const ReportObject *o = m_doc->object(sel.first());
    // Positions as the operator measures them on the paper: from its top-left corner.
    const QRectF r = m_doc->objectRectMm(sel.first());
    m_status->setText(QStringLiteral("%1：距纸张左边 %2 mm，上边 %3 mm，宽 %4 mm，高 %5 mm%6")
                          .arg(o->name).arg(r.left(), 0, 'f', 1).arg(r.top(), 0, 'f', 1)
                          .arg(r.width(), 0, 'f', 1).arg(r.height(), 0, 'f', 1)
                          .arg(sel.size() > 1 ? QStringLiteral("（共选中 %1 个）").arg(sel.size()) : QString()));
}

// Checks the objects of all pages, not just the one on show, and returns one line for each faulty
// object, starting with its name.
QStringList DesignerWindow::expressionProblems() const
{
    QStringList problems;
    for (const ReportPageSpec &page : m_doc->reportTemplate().pages) {
        // -1 stands for the objects placed on the page itself, as in ObjectRef.
        for (int b = -1; b < page.bands.size(); ++b) {
            for (const ReportObject &o : b < 0 ? page.objects : page.bands.at(b).objects) {
                QString problem;
                // A memo's text mixes plain words with expressions between two marks, taken as the
                // first and last character of brackets: "[,]" gives [ and ]. Shorter values hold
                // no such pair and are skipped.
                if (o.kind == ObjectKind::Memo && o.allowExpressions && o.brackets.size() >= 3)
                    problem = CheckTemplateText(o.text, m_sources, o.brackets.front(), o.brackets.back());
                else if ((o.kind == ObjectKind::CheckBox || o.kind == ObjectKind::Barcode) && !o.expression.isEmpty())
                    problem = CheckExpression(o.expression, m_sources);
                if (!problem.isEmpty())
                    problems << QStringLiteral("%1：%2").arg(o.name, problem);
            }
        }
    }
    return problems;
}

bool DesignerWindow::save()
{
    if (m_doc->path().isEmpty())
        return saveAs();
    // Typed text enters the document before the check, so both the check and the file see it.
    m_panel->commitText();
    const QStringList problems = expressionProblems();
    // Faulty expressions do not forbid saving; the user is asked, and declining counts as not
    // saved, which keeps a closing window open.
    if (!problems.isEmpty()
        && !AskYesNo(QStringLiteral("下列对象的表达式有错误，打印时将显示“#错误”：\r\n%1\r\n仍要保存吗？").arg(problems.join(QStringLiteral("\r\n")))))
        return false;
    return writeTo(m_doc->path());
}

bool DesignerWindow::saveAs()
{
    QString path = ChooseSaveFile(this, QStringLiteral("另存为"), m_doc->path(), QStringLiteral("报表模板 (*.fr3)"));
    if (path.isEmpty())
        return false;
    // Another extension is kept and added to, so form.txt becomes form.txt.fr3, while FORM.FR3
    // stays as it is.
    if (QFileInfo(path).suffix().compare(QLatin1String("fr3"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".fr3");
    // Tested on the final path, which may have gained its extension after the dialog closed.
    // Writing to the document's own file needs no question.
    if (QFileInfo(path) != QFileInfo(m_doc->path()) && QFileInfo::exists(path)
        && !AskYesNo(QStringLiteral("文件“%1”已存在，要替换它吗？").arg(QDir::toNativeSeparators(path))))
        return false;
    m_panel->commitText();
    return writeTo(path);
}

bool DesignerWindow::writeTo(const QString &path)
{
    if (const QString error = m_doc->saveAs(path); !error.isEmpty()) {
        ShowInfoBox(error);
        return false;
    }
    // Stays set for the life of the window, even if later changes are discarded; DesignTemplate()
    // returns it.
    m_saved = true;
    // Called directly because the stack is silent when it was clean already, and saving under a
    // new name must still change the title.
    updateTitle();
    return true;
}

// Builds a new report from the template as it stands, saved or not, with the caller's data sets
// and functions. On an error out is left untouched.
QString DesignerWindow::prepare(PreparedReport &out) const
{
    Report report;
    report.setReportTemplate(m_doc->reportTemplate());
    for (const DataSet &ds : m_sources.dataSets)
        report.setDataSet(ds);
    for (const RegisteredFunction &f : m_sources.functions)
        report.registerFunction(f.declaration, f.category, f.description, f.callback);
    if (const QString error = report.prepare(); !error.isEmpty())
        return error;
    out = report.prepared();
    return QString();
}

void DesignerWindow::preview()
{
    // Brings text still being typed into the template, so the preview shows it.
    m_panel->commitText();
    PreparedReport prepared;
    if (const QString error = prepare(prepared); !error.isEmpty()) {
        ShowInfoBox(error);
        return;
    }
    ShowPreview(prepared, this);
}

void DesignerWindow::copy()
{
    QList<ReportObject> objects;
    for (const ObjectRef &ref : m_canvas->selection())
        objects << *m_doc->object(ref);
    // An empty selection leaves the clipboard as it was.
    if (!objects.isEmpty())
        CopyObjectsToClipboard(objects);
}

void DesignerWindow::cut()
{
    // Copying comes first, while the selection still names the objects.
    copy();
    m_canvas->deleteSelection();
}

void DesignerWindow::paste()
{
    QList<ReportObject> objects = ObjectsFromClipboard();
    if (objects.isEmpty())
        return;
    // With no band chosen this is -1, and the objects go onto the page itself.
    const int band = m_canvas->currentBand();
    // Pasted over itself, a copy is set off by a step so it can be seen and grabbed.
    const QList<ReportObject> &existing = m_doc->objectsOf(band);
    // One object with exactly the same box as an existing one is enough to shift the whole group,
    // which keeps its arrangement.
    const bool overlaps = std::any_of(objects.cbegin(), objects.cend(), [&](const ReportObject &o) {
        return std::any_of(existing.cbegin(), existing.cend(), [&](const ReportObject &e) { return e.geometry == o.geometry; });
    });
    // Two grid steps, so a grid of 0.5 mm shifts by 1 mm; with the grid off the shift is 2 mm.
    const double offset = overlaps ? MmToPx(m_canvas->gridMm() > 0 ? 2 * m_canvas->gridMm() : 2) : 0;
    QList<ObjectRef> placed;
    // Works on the whole template rather than the page, because UniqueName() has to look through
    // all pages. The change runs before edit() returns, so placed is filled by then.
    m_doc->edit(QStringLiteral("粘贴"), [&](ReportTemplate &t) {
        QList<ReportObject> &list = ObjectListOf(t.pages[m_doc->pageIndex()], band);
        for (ReportObject o : objects) {
            // Names are unique in a template; the check runs against what is being built.
            QString prefix = o.name;
            // Memo12 is cut to Memo and takes the lowest free number; a name made of digits alone
            // leaves nothing and falls back to Object.
            while (!prefix.isEmpty() && prefix.back().isDigit())
                prefix.chop(1);
            o.name = UniqueName(t, prefix.isEmpty() ? QStringLiteral("Object") : prefix);
            o.geometry.translate(offset, offset);
            list.append(o);
            placed.append({band, int(list.size()) - 1});
        }
    });
    // Only now are the new objects in the document, so the references can be selected.
    m_canvas->setSelection(placed);
}

void DesignerWindow::selectAll()
{
    QList<ObjectRef> all;
    for (int b = -1; b < m_doc->page().bands.size(); ++b) {
        for (int i = 0; i < m_doc->objectsOf(b).size(); ++i)
            all.append({b, i});
    }
    m_canvas->setSelection(all);
}

// Adds the band below all others in stored order. Where it shows on the page is decided by the
// document's layout, not by this top.
void DesignerWindow::addBand(BandKind kind)
{
    Band band;
    band.kind = kind;
    band.name = m_doc->uniqueName(BandPrefix(kind));
    double top = 0;
    // Without any band the top stays 0; if the lowest one ends at 100 px, the new one starts at
    // 120.
    for (const Band &b : m_doc->page().bands)
        top = qMax(top, b.geometry.bottom() + kNewBandGapPx);
    band.geometry = QRectF(0, top, MmToPx(m_doc->printableRectMm().width()), MmToPx(kNewBandHeightMm));
    // Master data takes the first data set and detail data the second. Where there is none the
    // band stays unbound and is laid out as one row.
    if (kind == BandKind::MasterData && !m_sources.dataSets.isEmpty())
        band.dataSetName = m_sources.dataSets.first().name;
    if (kind == BandKind::DetailData && m_sources.dataSets.size() > 1)
        band.dataSetName = m_sources.dataSets.at(1).name;
    int index = 0;
    m_doc->editPage(QStringLiteral("添加带区"), [&](ReportPageSpec &p) {
        p.bands.append(band);
        index = int(p.bands.size()) - 1;
    });
    // The band exists only after the edit, so it is made current last.
    m_canvas->setCurrentBand(index);
}

void DesignerWindow::removeBand()
{
    const int band = m_canvas->currentBand();
    if (band < 0) {
        ShowInfoBox(QStringLiteral("请先点击要删除的带区！"));
        return;
    }
    const Band &b = m_doc->page().bands.at(band);
    // An empty band goes without a question, as undo can bring it back.
    if (!b.objects.isEmpty()
        && !AskYesNo(QStringLiteral("删除带区“%1”及其中的 %2 个对象吗？").arg(b.name).arg(b.objects.size())))
        return;
    // Cleared before the removal, after which the index would name the next band or none at all.
    m_canvas->setCurrentBand(-1);
    m_doc->editPage(QStringLiteral("删除带区"), [&](ReportPageSpec &p) { p.bands.removeAt(band); });
}

void DesignerWindow::reject()
{
    // Escape arrives here. Going through close() makes it ask about unsaved changes, as the
    // window's close button does.
    close();
}

void DesignerWindow::closeEvent(QCloseEvent *event)
{
    m_panel->commitText();
    if (m_doc->isModified()) {
        const YesNoCancel answer = AskYesNoCancel(QStringLiteral("模板已修改，是否保存？"));
        // A save that fails or is called off counts like Cancel: the window stays open and the
        // changes are kept. Answering no lets it close and drops them.
        if (answer == YesNoCancel::Cancel || (answer == YesNoCancel::Yes && !save())) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // The base version is named because reject() of this class would call close() again; this call
    // ends exec().
    QDialog::reject();
}

void DesignerWindow::undo()
{
    // Text being typed becomes a step of its own first, so undo takes back that text, not an
    // earlier step with the typing lost.
    m_panel->commitText();
    // Taken before the step, while the references still match the lists they index.
    const QStringList names = m_canvas->selectedNames();
    m_doc->undoStack().undo();
    m_canvas->selectNames(names);
}

void DesignerWindow::redo()
{
    // If this records a typed change as a new step, the stack drops the undone ones, and the redo
    // below has nothing left to do.
    m_panel->commitText();
    const QStringList names = m_canvas->selectedNames();
    m_doc->undoStack().redo();
    m_canvas->selectNames(names);
}

void DesignerWindow::updatePages()
{
    const ReportTemplate &t = m_doc->reportTemplate();
    QStringList names;
    for (qsizetype i = 0; i < t.pages.size(); ++i)
        names << QStringLiteral("第 %1 页 %2").arg(i + 1).arg(t.pages.at(i).name);
    QStringList shown;
    for (int i = 0; i < m_pageBox->count(); ++i)
        shown << m_pageBox->itemText(i);
    // This runs on every change of the document, so the box is refilled only when a page was
    // added, removed, moved or renamed.
    if (shown != names) {
        m_pageBox->clear();
        m_pageBox->addItems(names);
    }
    // An undo may have switched to another page, so the index is set even if the list is
    // unchanged.
    m_pageBox->setCurrentIndex(m_doc->pageIndex());
}

void DesignerWindow::showPage(int page)
{
    // The typed text belongs to an object of the page being left, so it is stored before the
    // selection and the page change.
    m_panel->commitText();
    m_canvas->setSelection({});
    m_canvas->setCurrentBand(-1);
    m_doc->setPageIndex(page);
}

void DesignerWindow::addPage()
{
    m_panel->commitText();
    // The number of pages before the edit is the index of the page appended by it.
    const int index = int(m_doc->reportTemplate().pages.size());
    // A new page takes the paper and margins of the page on show.
    ReportPageSpec page = DesignerDocument::NewPage(m_doc->uniqueName(QStringLiteral("Page")));
    const ReportPageSpec &like = m_doc->page();
    page.paperWidthMm = like.paperWidthMm;
    page.paperHeightMm = like.paperHeightMm;
    page.paperSize = like.paperSize;
    page.landscape = like.landscape;
    page.leftMarginMm = like.leftMarginMm;
    page.topMarginMm = like.topMarginMm;
    page.rightMarginMm = like.rightMarginMm;
    page.bottomMarginMm = like.bottomMarginMm;
    m_doc->edit(QStringLiteral("添加页"), [&](ReportTemplate &t) { t.pages.append(page); });
    // The edit itself stays on the old page, whose index the step has kept; undoing it therefore
    // shows that page again.
    showPage(index);
}

void DesignerWindow::removePage()
{
    // The document reads its current page without a check, so the last page has to stay.
    if (m_doc->reportTemplate().pages.size() < 2) {
        ShowInfoBox(QStringLiteral("模板至少要有一页！"));
        return;
    }
    const int index = m_doc->pageIndex();
    if (!AskYesNo(QStringLiteral("删除第 %1 页及其中的全部带区和对象吗？").arg(index + 1)))
        return;
    m_panel->commitText();
    // Selection and band are cleared before the edit, because its changed() signal makes the
    // status line look up the selected object.
    m_canvas->setSelection({});
    m_canvas->setCurrentBand(-1);
    // The page index is kept within range afterwards: removing the last of three pages shows the
    // second, and removing the first shows the one that takes its place.
    m_doc->edit(QStringLiteral("删除页"), [&](ReportTemplate &t) { t.pages.removeAt(index); });
}

bool DesignTemplate(const QString &path, const QString &title, const DesignerSources &sources, QWidget *parent)
{
    DesignerWindow window(sources, parent);
    // If the file cannot be read, the user sees the reason and the window is not shown. A path
    // without a file is no error and starts a new template.
    if (const QString error = window.open(path); !error.isEmpty()) {
        ShowInfoBox(error);
        return false;
    }
    window.setTemplateTitle(title);
    window.exec();
    // True once any save succeeded, so the caller can tell that the file was written, even if the
    // user went on editing and dropped the rest.
    return window.saved();
}

} // namespace report
