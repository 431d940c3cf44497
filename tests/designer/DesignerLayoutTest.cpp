/*
 * Drives a live designer window with mouse, keys and scripted dialogs, then checks that what it
 * shows in millimetres agrees with what the report engine prints. The usual path runs from a
 * gesture on the canvas to the document, through a save to the template file, and back through
 * Printed and PrintedBoxes to the boxes on the prepared pages. Objects are looked up again by name
 * after an edit, because a reference holds band and index, and both can change. A DialogScript has
 * to be given its answer before the action that opens the dialog.
 */
#include "DesignerFixture.h"

#include "platform/report/Export.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/designer/BackPicture.h"
#include "platform/report/designer/PropertyPanel.h"
#include "platform/ui/DialogScript.h"
#include "tests/support/ExternalTool.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QToolBar>

using namespace report;

namespace {

// The template of the window printed over a bill with lines lines, as printing does.
PreparedReport Printed(const ReportTemplate &templ, int lines)
{
    // Builds a fresh report for each call, so one test can print several templates without rows or
    // data sets carrying over. The result is the engine's prepared pages, whose items can be
    // measured without going through a printer or a PDF.
    Report report;
    report.setReportTemplate(templ);
    // The data set is taken by value because rows are added to it below; the loop works on its own
    // copy and hands that to the report.
    for (DataSet ds : PrintDesignerSources().dataSets) {
        // Only frxDBDataset2 repeats for the bill's lines. The other data set gets a single row,
        // so its fields have a value but add no further lines.
        const int rows = ds.name == QStringLiteral("frxDBDataset2") ? lines : 1;
        for (int r = 0; r < rows; ++r) {
            // A value is the field's name followed by the row number counted from 1, so a field 编号
            // yields 编号1 in the first row. A printed value therefore differs from a caption that
            // reads just 编号, and searching for the caption finds the caption alone.
            QVariantList row;
            for (const QString &f : ds.fields)
                row << QStringLiteral("%1%2").arg(f).arg(r + 1);
            ds.rows << row;
        }
        report.setDataSet(ds);
    }
    // EXPECT is used since a function that returns a value cannot contain ASSERT. prepare reports
    // success as an empty string, so a failure shows its message in the test output.
    EXPECT_EQ(report.prepare(), QString());
    return report.prepared();
}

// Boxes of the printed texts equal to text, page by page (the memo's box, its inner gap taken back).
QList<QList<QRectF>> PrintedBoxes(const PreparedReport &prepared, const QString &text, double gapXmm, double gapYmm)
{
    // The outer list gets one entry per printed page, an empty one where the text does not occur,
    // so an index into it is also the page's index.
    QList<QList<QRectF>> pages;
    for (const PreparedPage &page : prepared.pages) {
        QList<QRectF> boxes;
        for (const Item &item : page.items) {
            // Items of other kinds give a null pointer here and are passed over. The text must
            // match entirely; a longer text that merely contains it is not counted. The gaps are
            // added on all four sides because the printed rectangle is the text's, while the
            // designer measures the memo's: with a gap of 0.5 mm, a text at 10.5 mm belongs to a
            // memo at 10 mm.
            if (const auto *t = std::get_if<TextItem>(&item); t && t->text == text)
                boxes << t->rectMm.adjusted(-gapXmm, -gapYmm, gapXmm, gapYmm);
        }
        pages << boxes;
    }
    return pages;
}

// Top edges of the words of a PDF's first page, in millimetres from the paper's top.
QHash<QString, double> PdfWordTopsMm(const QString &pdf)
{
    // The option -l 1 stops after the first page and the final dash sends the result to standard
    // output, which is the text parsed below.
    const QString bbox = ExternalToolText(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    // The pattern relies on xMin and yMin being the first two attributes, in that order. It
    // captures the top edge first and the word second.
    static const QRegularExpression word(QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    QHash<QString, double> tops;
    for (auto it = word.globalMatch(bbox); it.hasNext();) {
        const auto m = it.next();
        // The first occurrence of a word wins, so a word repeated further on does not replace its
        // top. PDF points become millimetres by 25.4 / 72: a word at 72 points lies 25.4 mm down.
        if (!tops.contains(m.captured(2)))
            tops.insert(m.captured(2), m.captured(1).toDouble() * 25.4 / 72);
    }
    return tops;
}

// Adds the gestures and readings shared by the layout tests to the fixture that owns the window.
// Positions given to drag are widget pixels, whereas statusPositionMm returns millimetres on the
// paper, so tests convert with toWidget or dotsPerMm in between.
class DesignerLayoutTest : public DesignerFixture
{
protected:
    QString status() const { return m_window->findChild<QLabel *>(QStringLiteral("Status"))->text(); }
    // The status line's distances of the selection from the paper's left and top edges.
    QPointF statusPositionMm() const
    {
        // The pattern takes unsigned numbers only, so it fits a selection that lies on the paper.
        // The expression is static because it is compiled once and used for every reading.
        static const QRegularExpression re(QStringLiteral("左边 ([0-9.]+) mm，上边 ([0-9.]+) mm"));
        const auto m = re.match(status());
        // If the line does not match, the captures are empty and the point becomes 0, 0; the
        // failure prints the line itself so that the cause is visible.
        EXPECT_TRUE(m.hasMatch()) << status().toStdString();
        return QPointF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    void select(const QString &name)
    {
        // The name is turned into a reference at this moment. The size check catches a name that
        // the canvas could not select, before later lines read the status of something else.
        m_window->canvas()->setSelection({find(name)});
        ASSERT_EQ(canvas()->selection().size(), 1) << name.toStdString();
    }
    void drag(const QPoint &from, const QPoint &to)
    {
        // The pointer passes through the midpoint before reaching the end, so the canvas sees a
        // real movement with the button down and not a jump from press to release. The release is
        // sent at the same point as the last move.
        QTest::mousePress(canvas(), Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas(), (from + to) / 2);
        QTest::mouseMove(canvas(), to);
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, to);
    }
    // Searches the first tool bar found in the window by the action's visible text. It returns
    // null when nothing matches, so callers check the result before using it.
    QAction *toolAction(const QString &text) const
    {
        for (QAction *a : m_window->findChild<QToolBar *>()->actions()) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }
};

} // namespace

// Three witnesses must agree on one position: the status line, the prepared page and the words in
// an exported PDF. The three captions are looked up by their text, so the test does not depend on
// object names.
TEST_F(DesignerLayoutTest, TheStatusLineReadsWherePrintingPutsTheObject)
{
    // This copy is both what gets printed and the reference at the end, where it proves that
    // selecting and measuring left the template unchanged.
    const ReportTemplate templ = m_window->document()->reportTemplate();
    const PreparedReport printed = Printed(templ, 1);
    const QString pdf = m_dir.filePath(QStringLiteral("printed.pdf"));
    ASSERT_EQ(ExportPdf(printed, pdf), QString());
    const QHash<QString, double> pdfTops = PdfWordTopsMm(pdf);

    struct Case {
        QString text;
        QString pdfWord;
    };
    for (const Case &c : {Case{QStringLiteral("编号"), QStringLiteral("编号")}, Case{QStringLiteral("合　　计"), QStringLiteral("合")},
                          Case{QStringLiteral("付款单"), QStringLiteral("付款单")}}) {
        const QString name = nameOfText(c.text);
        ASSERT_FALSE(name.isEmpty()) << c.text.toStdString();
        select(name);
        const QPointF shown = statusPositionMm();
        const ReportObject *o = m_window->document()->object(find(name));
        // The gaps are stored in pixels on the object, while printed boxes are in millimetres,
        // hence the conversion before they are added back.
        const QList<QList<QRectF>> boxes = PrintedBoxes(printed, c.text, PxToMm(o->gapX), PxToMm(o->gapY));
        // value(0) gives an empty list if nothing was printed, so the check fails instead of
        // reading past the end. Exactly one box is required, or the comparison could be with the
        // wrong one.
        ASSERT_EQ(boxes.value(0).size(), 1) << c.text.toStdString();
        const QRectF box = boxes.at(0).at(0);
        // Half a tenth is the largest error that rounding to tenths can make: 12.34 is shown as
        // 12.3, which is 0.04 away. The extra 1e-9 covers floating point at the exact half.
        EXPECT_NEAR(shown.x(), box.left(), 0.05 + 1e-9) << c.text.toStdString(); // the status line shows tenths
        EXPECT_NEAR(shown.y(), box.top(), 0.05 + 1e-9) << c.text.toStdString();
        // The document's own rectangle is not rounded, so it is held to a far tighter tolerance
        // than the text of the status line.
        EXPECT_NEAR(m_window->document()->objectRectMm(find(name)).top(), box.top(), 1e-6);
        // In the PDF the word's ink lies within the memo the status line places.
        ASSERT_TRUE(pdfTops.contains(c.pdfWord)) << c.pdfWord.toStdString();
        // The word may start at most 0.1 mm above the shown top, which leaves room for the
        // rounding of the shown figure, and no lower than the memo's bottom edge.
        EXPECT_GE(pdfTops.value(c.pdfWord), shown.y() - 0.1) << c.text.toStdString();
        EXPECT_LE(pdfTops.value(c.pdfWord), shown.y() + PxToMm(o->geometry.height())) << c.text.toStdString();
    }
    // The rulers measure the same paper: the widget point of a millimetre is that far from the paper's edge.
    EXPECT_NEAR((canvas()->toWidget(QPointF(0, 45)) - canvas()->toWidget(QPointF(0, 0))).y(), 45 * canvas()->dotsPerMm(), 1e-9);
    // Only the band tops of the layout are shown; the file keeps its own.
    EXPECT_EQ(m_window->document()->reportTemplate(), templ);
}

// Follows one drag from the gesture to the print: the memo changes band, keeps its paper position,
// and then repeats with its new band's rows.
TEST_F(DesignerLayoutTest, AHeaderMemoDraggedIntoTheLineBandPrintsOncePerLine)
{
    // With a grid the drop would snap, and the exact comparison with the pointer's distance below
    // would not hold.
    canvas()->setGridMm(0);
    const QString name = nameOfText(QStringLiteral("编号"));
    const int master = bandIndex(QStringLiteral("MasterData1"));
    const QRectF before = m_window->document()->objectRectMm(find(name));
    const QRectF masterRect = m_window->document()->bandRectMm(master);
    const QPoint from = centreOf(name);
    // Aims the memo's top 1 mm below the top of the line band. With the band at 60 mm and the memo
    // at 40 mm the pointer travels 21 mm, rounded to whole pixels.
    const QPoint to = from + QPoint(0, qRound((masterRect.top() + 1 - before.top()) * canvas()->dotsPerMm()));
    drag(from, to);
    EXPECT_EQ(m_window->document()->undoStack().count(), 1);
    // The drag gives the memo a new band and index, so the earlier reference no longer names it;
    // the selection must have moved on to the new one as well.
    const ObjectRef moved = find(name);
    EXPECT_EQ(moved.band, master);
    EXPECT_EQ(canvas()->selection(), QList<ObjectRef>{moved});
    const QRectF after = m_window->document()->objectRectMm(moved);
    // The distance is worked back from the whole pixels really travelled, so the rounding in the
    // target point does not count as an error.
    const double dy = double(to.y() - from.y()) / canvas()->dotsPerMm();
    EXPECT_NEAR(after.top(), before.top() + dy, 1e-6) << "it keeps its place on the paper";
    EXPECT_NEAR(after.left(), before.left(), 1e-6);
    ASSERT_TRUE(m_window->save());

    // Prints what was written to disk, not the document in memory, so the change of band must also
    // survive saving and loading.
    const PreparedReport printed = Printed(loaded(m_path), 3);
    const ReportObject *o = m_window->document()->object(moved);
    const QList<QList<QRectF>> boxes = PrintedBoxes(printed, QStringLiteral("编号"), PxToMm(o->gapX), PxToMm(o->gapY));
    // Three rows in frxDBDataset2 give three copies on the first page. The first copy lies where
    // the designer shows the memo; the others follow further down with their rows.
    ASSERT_EQ(boxes.value(0).size(), 3);
    EXPECT_NEAR(boxes.at(0).at(0).top(), after.top(), 1e-6);

    // Undone, it is back in its band.
    m_window->undo();
    EXPECT_NE(find(name).band, master);
    // Undo changes the reference a second time, and the selection has to follow it back.
    EXPECT_EQ(canvas()->selection(), QList<ObjectRef>{find(name)});
}

// Covers both ways for an object to belong to the page: inserted while no band is current, or
// dragged clear of the bands. Either way its band is -1 and it prints once on each page.
TEST_F(DesignerLayoutTest, AnObjectOffEveryBandAndOneInsertedWithNoBandPrintOnEveryPageAtTheirPaperPosition)
{
    canvas()->setCurrentBand(-1);
    m_window->canvas()->insertObject(ObjectKind::Memo);
    ASSERT_EQ(canvas()->selection().size(), 1);
    const ObjectRef inserted = canvas()->selection().first();
    EXPECT_EQ(inserted.band, -1) << "no band chosen: the page takes it";
    // The name is kept because it stays valid through the later edits, unlike the reference.
    const QString insertedName = m_window->document()->object(inserted)->name;
    // The edit goes through the document's editPage, with the object found inside the page passed
    // to the callback. The text is unlike any caption, so it can be counted in the print.
    m_window->document()->editPage(QStringLiteral("文本"), [&](ReportPageSpec &p) { ObjectAt(p, inserted).text = QStringLiteral("页角标记"); });

    // The summary's total dragged below every band, onto the page.
    canvas()->setGridMm(0);
    const QString total = nameOfText(QStringLiteral("合　　计"));
    const QRectF before = m_window->document()->objectRectMm(find(total));
    // The bottoms of all bands are compared, since the lowest need not be the last in the list.
    // The drop then aims 2 mm below that, where there is no band left to take the object.
    double lowest = 0;
    for (int b = 0; b < m_window->document()->page().bands.size(); ++b)
        lowest = qMax(lowest, m_window->document()->bandRectMm(b).bottom());
    const QPoint from = centreOf(total);
    drag(from, from + QPoint(0, qRound((lowest + 2 - before.top()) * canvas()->dotsPerMm())));
    const ObjectRef moved = find(total);
    ASSERT_EQ(moved.band, -1);
    const QRectF onPaper = m_window->document()->objectRectMm(moved);
    ASSERT_TRUE(m_window->save());

    // Forty lines are meant to run over onto a second page; the next check makes sure that they
    // do, as a single page could not show repetition.
    const PreparedReport printed = Printed(loaded(m_path), 40);
    ASSERT_GE(printed.pages.size(), 2);
    const ReportPageSpec &page = m_window->document()->page();
    const ReportObject *marker = m_window->document()->object(find(insertedName));
    const QRectF markerOnPaper = m_window->document()->objectRectMm(find(insertedName));
    const QList<QList<QRectF>> markers = PrintedBoxes(printed, QStringLiteral("页角标记"), PxToMm(marker->gapX), PxToMm(marker->gapY));
    const QList<QList<QRectF>> totals = PrintedBoxes(printed, QStringLiteral("合　　计"), PxToMm(marker->gapX), PxToMm(marker->gapY));
    // One box per page is demanded, neither none nor two, and at the same paper position each
    // time, even though the number of lines differs between pages.
    for (qsizetype p = 0; p < printed.pages.size(); ++p) {
        ASSERT_EQ(markers.at(p).size(), 1) << "page " << p + 1;
        EXPECT_NEAR(markers.at(p).at(0).top(), markerOnPaper.top(), 1e-6);
        EXPECT_NEAR(markers.at(p).at(0).left(), markerOnPaper.left(), 1e-6);
        ASSERT_EQ(totals.at(p).size(), 1) << "page " << p + 1;
        EXPECT_NEAR(totals.at(p).at(0).top(), onPaper.top(), 1e-6);
    }
    EXPECT_GT(onPaper.top(), page.topMarginMm);
}

// Drags the lower edge of Header1 and measures both its height and the place of a band further
// down. The layout moves, while the stored top of the lower band does not.
TEST_F(DesignerLayoutTest, ABandsHeightIsDraggedAtItsLowerEdgeAndTheBandsBelowFollow)
{
    const int header = bandIndex(QStringLiteral("Header1"));
    const int summary = bandIndex(QStringLiteral("ReportSummary1"));
    const QRectF headerRect = m_window->document()->bandRectMm(header);
    const double summaryTop = m_window->document()->bandRectMm(summary).top();
    // The grip is taken 100 mm in from the band's left edge, exactly on its bottom line.
    const QPoint edge = canvas()->toWidget(QPointF(headerRect.left() + 100, headerRect.bottom())).toPoint();
    drag(edge, edge + QPoint(0, qRound(3 * canvas()->dotsPerMm())));
    EXPECT_EQ(m_window->document()->undoStack().count(), 1);
    // Snapping can pull the edge by up to half a millimetre from where the pointer let go, so the
    // tolerance is 0.5 with a little to spare.
    EXPECT_NEAR(m_window->document()->bandRectMm(header).height(), headerRect.height() + 3, 0.51); // on the 1 mm grid
    // The growth really reached is measured, so the band below is checked against it exactly,
    // whatever the snapping did.
    const double grown = m_window->document()->bandRectMm(header).height() - headerRect.height();
    EXPECT_NEAR(m_window->document()->bandRectMm(summary).top(), summaryTop + grown, 1e-6);
    // Nothing has been saved in this test, so the file still holds the tops from before the drag.
    EXPECT_EQ(m_window->document()->page().bands.at(summary).geometry.top(), loaded(m_path).pages[0].bands[summary].geometry.top())
        << "stored tops stay";
}

// Makes a scan with a mark at a known place, sets its placement through the property panel, then
// checks it twice: as numbers read back from the saved file and as pixels on the canvas.
TEST_F(DesignerLayoutTest, AScanPlacedByOffsetAndResolutionLiesUnderTheObjectsLaidOnItsMarks)
{
    // A 300 dpi scan of the form with a 3 mm scanner margin: its mark, a 4 mm black square, is 50 mm
    // right and 30 mm down from the scan's corner, so 53 mm and 33 mm from the paper's.
    const double dpm = 300 / 25.4;
    // At about 11.81 pixels per millimetre the scan is 1417 by 944 pixels, the fractions cut off.
    // Expected sizes below are therefore taken from the picture's real size and not from 120 by 80
    // mm.
    QImage scan(QSize(int(120 * dpm), int(80 * dpm)), QImage::Format_RGB32);
    scan.fill(Qt::white);
    scan.setDotsPerMeterX(0);
    scan.setDotsPerMeterY(0);
    // The mark covers columns 590 to 636 and rows 354 to 400, which is 4 mm each way to within a
    // pixel.
    for (int y = int(30 * dpm); y < int(34 * dpm); ++y) {
        for (int x = int(50 * dpm); x < int(54 * dpm); ++x)
            scan.setPixel(x, y, qRgb(0, 0, 0));
    }
    const QString scanPath = m_dir.filePath(QStringLiteral("scan.png"));
    ASSERT_TRUE(scan.save(scanPath));

    // With neither a band nor an object chosen, the panel shows the page's properties, where the
    // picture's editors are.
    canvas()->setCurrentBand(-1);
    canvas()->setSelection({});
    DialogScript script;
    // The answer is queued before the click, because the file dialog opens and must be answered
    // while the click is still being handled.
    script.answerFile(scanPath);
    QWidget *back = m_window->properties()->editor(QStringLiteral("BackPicture"));
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back->findChild<QPushButton *>(), Qt::LeftButton);
    // The editor is fetched anew for each attribute instead of keeping a pointer across edits.
    // Selecting everything first makes the typed number replace the old one, and Return commits
    // it.
    for (const auto &[attribute, value] : {std::pair{kBackPictureLeft, 3.0}, std::pair{kBackPictureTop, 3.0}, std::pair{kBackPictureDpi, 300.0}}) {
        auto *spin = qobject_cast<QDoubleSpinBox *>(m_window->properties()->editor(attribute));
        ASSERT_NE(spin, nullptr) << attribute.toStdString();
        spin->selectAll();
        QTest::keyClicks(spin, QString::number(value));
        QTest::keyClick(spin, Qt::Key_Return);
    }
    ASSERT_TRUE(m_window->save());
    const ReportTemplate saved = loaded(m_path);
    const BackPicturePlacement placement = BackPicturePlacementOf(saved.pages[0]);
    EXPECT_EQ(placement.offsetMm, QPointF(3, 3));
    EXPECT_EQ(placement.dpi, 300);
    // The last argument says that the picture records no resolution, so the typed 300 dpi alone
    // decides the size: 1417 pixels make about 119.97 mm.
    EXPECT_EQ(BackPictureRectMm(saved.pages[0], scan.size(), 0), QRectF(3, 3, scan.width() / dpm, scan.height() / dpm));

    // The designer's picture: the mark lies under a square laid at 53 mm, 33 mm, not stretched.
    canvas()->setZoom(1);
    const QImage shot = canvas()->grab().toImage();
    // Reads the brightness at a paper position, from 0 for black to 255 for white, by way of the
    // same conversion that places objects on the canvas.
    auto grey = [&](double xMm, double yMm) { return qGray(shot.pixel(canvas()->toWidget(QPointF(xMm, yMm)).toPoint())); };
    // The point 55, 35 is the centre of a mark that reaches from 53 to 57 mm across and from 33 to
    // 37 mm down. The four points after it lie 1.5 mm outside each side, so a shift or a stretch
    // beyond that would darken one of them.
    EXPECT_LT(grey(55, 35), 190) << "the mark, faded";
    EXPECT_GT(grey(53 - 1.5, 35), 225) << "left of the mark";
    EXPECT_GT(grey(57 + 1.5, 35), 225) << "right of the mark";
    EXPECT_GT(grey(55, 33 - 1.5), 225) << "above the mark";
    EXPECT_GT(grey(55, 37 + 1.5), 225) << "below the mark";
}

// Text still being typed has to take part in undo and redo, and a change of stacking order must
// not lose the selection when it is undone.
TEST_F(DesignerLayoutTest, UndoTakesOverTypedTextAsAStepAndKeepsTheSelection)
{
    const QString name = QStringLiteral("Memo11");
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, centreOf(name));
    const QString original = m_window->document()->object(find(name))->text;
    QPlainTextEdit *text = m_window->properties()->textEditor();
    ASSERT_NE(text, nullptr);
    text->setFocus();
    text->selectAll();
    // The text replaces the selected contents and is not confirmed by Return or by leaving the
    // editor, so undo meets it while it is still being typed.
    text->insertPlainText(QStringLiteral("收款人"));
    QAction *undo = toolAction(QStringLiteral("撤销"));
    QAction *redo = toolAction(QStringLiteral("重做"));
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    EXPECT_TRUE(undo->isEnabled()) << "typing can be undone";
    undo->trigger();
    EXPECT_EQ(m_window->document()->object(find(name))->text, original);
    // The editor has to follow the document back; if it kept the typed text, the panel and the
    // object would disagree.
    EXPECT_EQ(text->toPlainText(), original);
    redo->trigger();
    EXPECT_EQ(m_window->document()->object(find(name))->text, QStringLiteral("收款人")) << "the typed text is not lost";

    // Sent to the back and undone, the same object stays selected and the arrow key moves it.
    canvas()->setFocus();
    // Taken before the change of order, so the final check shows both that the memo is in its old
    // place and that the key moved this object.
    const QRectF before = m_window->document()->objectRectMm(find(name));
    QMenu *arrange = nullptr;
    // The menu belongs to a tool button and is found through the button's caption. The loop over
    // its actions then triggers the one that sends to the back.
    for (QToolButton *b : m_window->findChildren<QToolButton *>()) {
        if (b->text() == QStringLiteral("排列"))
            arrange = b->menu();
    }
    ASSERT_NE(arrange, nullptr);
    for (QAction *a : arrange->actions()) {
        if (a->text() == QStringLiteral("置于底层"))
            a->trigger();
    }
    // Index 0 is the first object of its band, which is the back of the stacking order.
    EXPECT_EQ(find(name).index, 0);
    undo->trigger();
    // Compared by name because undo changes the index again, so a kept reference could point to a
    // different object.
    EXPECT_EQ(canvas()->selectedNames(), QStringList{name});
    QTest::keyClick(canvas(), Qt::Key_Down);
    EXPECT_NEAR(m_window->document()->objectRectMm(find(name)).top(), before.top() + 1, 1e-9);
}

// Covers the Cancel answer: close is refused, the window stays visible, the document stays
// modified and the file keeps its bytes. The arrow key beforehand supplies the unsaved change,
// without which no question would come.
TEST_F(DesignerLayoutTest, ClosingWithChangesOffersSaveDiscardAndCancel)
{
    const QByteArray original = fileBytes(m_path);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, centreOf(QStringLiteral("Memo15")));
    QTest::keyClick(canvas(), Qt::Key_Down);
    DialogScript script;
    script.answerCancel();
    EXPECT_FALSE(m_window->close());
    EXPECT_EQ(script.kinds(), QList<DialogScript::Kind>{DialogScript::Kind::YesNoCancel});
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_TRUE(m_window->document()->isModified());
    EXPECT_EQ(fileBytes(m_path), original);
}

// Adds a second page, saves, reopens and edits it, with the first page's serialised form as the
// witness that editing one page leaves the other alone.
TEST_F(DesignerLayoutTest, EveryPageIsListedAndPageTwoIsEditedAndSaved)
{
    DialogScript script;
    m_window->addPage();
    EXPECT_EQ(m_window->document()->pageIndex(), 1);
    EXPECT_EQ(m_window->document()->page().paperMm(), QSizeF(241, 140)) << "the paper of the page on show";
    m_window->addBand(BandKind::MasterData);
    m_window->canvas()->insertObject(ObjectKind::Memo);
    const QString memo = m_window->document()->object(canvas()->selection().first())->name;
    ASSERT_TRUE(m_window->save());
    // Removing page 2 from the loaded copy leaves page 1 with the report's own attributes, and
    // serialising that gives bytes which can be compared after the next save.
    const QByteArray firstPage = TemplateToData([&] { ReportTemplate t = loaded(m_path); t.pages.removeAt(1); return t; }());

    // A new window reads the template from the file, so the page list and the memo found below
    // come from what was saved.
    m_window = openWindow(m_path);
    auto *pages = m_window->findChild<QComboBox *>(QStringLiteral("Pages"));
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->itemText(1), QStringLiteral("第 2 页 Page2"));
    // Pages are counted from 0 here, although the list shows this one as number 2.
    m_window->showPage(1);
    const ObjectRef ref = find(memo);
    ASSERT_EQ(ref.band, 0);
    const QRectF before = m_window->document()->objectRectMm(ref);
    m_window->canvas()->setSelection({ref});
    QTest::keyClick(canvas(), Qt::Key_Right);
    ASSERT_TRUE(m_window->save());

    const ReportTemplate saved = loaded(m_path);
    ASSERT_EQ(saved.pages.size(), 2);
    // The stored left counts from the margin, while the document's rectangle counts from the
    // paper's edge. A memo shown at 30 mm with a 10 mm margin is stored as 20 mm, and the arrow
    // key makes that 21.
    EXPECT_NEAR(PxToMm(saved.pages[1].bands[0].objects[0].geometry.left()), before.left() - saved.pages[1].leftMarginMm + 1, 1e-9);
    EXPECT_EQ(TemplateToData([&] { ReportTemplate t = saved; t.pages.removeAt(1); return t; }()), firstPage) << "page 1 untouched";

    // Deleting a page is a step that undo gives back; the last page stays.
    script.answerYes();
    m_window->removePage();
    EXPECT_EQ(m_window->document()->reportTemplate().pages.size(), 1);
    m_window->undo();
    EXPECT_EQ(m_window->document()->reportTemplate().pages.size(), 2);
    // Showing the first page means that this time the other page is the one to go. The second
    // removePage then meets a single page and is refused with a message, so the count stays at 1.
    m_window->showPage(0);
    script.answerYes();
    m_window->removePage();
    m_window->removePage();
    EXPECT_EQ(m_window->document()->reportTemplate().pages.size(), 1);
    EXPECT_EQ(script.lastText(), QStringLiteral("模板至少要有一页！"));
}

// Checks the panel's readable names for stored codes, the window's title and its size against the
// screen. Changing the orientation also shows that the panel is refreshed from the document.
TEST_F(DesignerLayoutTest, CodesShowByNameAndTheWindowFitsTheScreenUnderTheStylesName)
{
    m_window->setTemplateTitle(QStringLiteral("有明细默认样式"));
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("报表设计 - 有明细默认样式"));

    canvas()->setCurrentBand(-1);
    auto *paper = qobject_cast<QComboBox *>(m_window->properties()->editor(QStringLiteral("PaperSize")));
    auto *orientation = qobject_cast<QComboBox *>(m_window->properties()->editor(QStringLiteral("Orientation")));
    ASSERT_NE(paper, nullptr);
    ASSERT_NE(orientation, nullptr);
    EXPECT_EQ(paper->currentText(), QStringLiteral("自定义"));
    EXPECT_EQ(orientation->currentText(), QStringLiteral("横向")) << "241 × 140 mm lies wide";
    // Emitting the signal stands for the user's choice but does not itself change the entry shown.
    // That the box reads 纵向 afterwards shows that the panel was brought up to date.
    orientation->activated(orientation->findText(QStringLiteral("纵向")));
    // Turning the page swaps the two sides, from 241 by 140 to 140 by 241.
    EXPECT_EQ(m_window->document()->page().paperMm(), QSizeF(140, 241));
    EXPECT_EQ(orientation->currentText(), QStringLiteral("纵向"));

    // A click on a memo switches the panel from the page's properties to the object's, where the
    // font's editors are.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, centreOf(QStringLiteral("Memo11")));
    auto *charset = qobject_cast<QComboBox *>(m_window->properties()->editor(QStringLiteral("Font.Charset")));
    ASSERT_NE(charset, nullptr);
    EXPECT_EQ(charset->currentText(), QStringLiteral("中文 GB2312"));

    // The available area leaves out what the desktop reserves for itself, such as a task bar, so
    // the window must fit in what is really free.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(m_window->width(), screen.width());
    EXPECT_LE(m_window->height(), screen.height());
    EXPECT_LE(canvas()->width(), m_window->width()) << "the page is not clipped";
}

// Calls BackPictureRectMm directly with attribute texts and a recorded resolution. It shows the
// order of choice: the typed resolution if usable, then the picture's own, then a size that spans
// the paper's width.
TEST(BackPicture, AResolutionOrOffsetNoScanHasFallsBackInsteadOfMakingAHugePicture)
{
    struct Case {
        const char *dpi;
        const char *left;
        double recordedDpi;
        QRectF expected;
    };
    const QSize pixels(2410, 1400); // 241 × 140 mm at 254 dpi
    // With 508 dpi recorded, 2410 pixels give 2410 / 508 × 25.4 = 120.5 mm. In the last row both
    // resolutions are refused, since 1 dpi would make the picture 61214 mm wide, and it falls back
    // to the paper's 241 mm with the height in proportion.
    const Case cases[] = {
        {"254", "3", 0, QRectF(3, 0, 241, 140)},
        {"0.0001", "0", 0, QRectF(0, 0, 241, 140)},     // no scan's: spans the paper's width
        {"nan", "0", 508, QRectF(0, 0, 120.5, 70)},      // the picture's own record
        {"-300", "1e300", 0, QRectF(1000, 0, 241, 140)}, // off any paper, but bounded
        {"99999", "0", 1, QRectF(0, 0, 241, 140)},
    };
    for (const Case &c : cases) {
        ReportPageSpec page;
        page.paperWidthMm = 241;
        page.paperHeightMm = 140;
        page.attributes = {{kBackPictureDpi, QString::fromLatin1(c.dpi)}, {kBackPictureLeft, QString::fromLatin1(c.left)}};
        // The function takes dots per metre, so the table's dpi is divided by 0.0254: 508 dpi
        // becomes 20000, and 0 stays 0 for no record.
        const QRectF r = BackPictureRectMm(page, pixels, c.recordedDpi / 0.0254);
        EXPECT_NEAR(r.left(), c.expected.left(), 1e-6) << c.dpi;
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-6) << c.dpi;
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-6) << c.dpi;
    }
}
