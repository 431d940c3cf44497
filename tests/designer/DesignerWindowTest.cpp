/*
 * Tests the designer window from the user's side: keys, mouse, drops, typed properties, closing,
 * copying and the modal opener. Most tests compare templates loaded from disk before and after an
 * action, so the whole way through document, undo stack and save is covered and not just the view.
 * DialogScript stands in for the user wherever a message or file dialog would wait, and is created
 * before the call that opens one. Later tests do without the fixture and build their own window or
 * template in a temporary folder.
 */
#include "DesignerFixture.h"

#include "platform/report/Export.h"
#include "platform/report/designer/FieldTree.h"
#include "platform/report/designer/PropertyPanel.h"
#include "platform/ui/DialogScript.h"
#include "tests/support/ExternalTool.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>

using namespace report;

namespace {

// Every attribute that differs between two templates of the same elements, as "Element.Attribute".
QStringList AttributeDifferences(const ReportTemplate &a, const ReportTemplate &b)
{
    // Walks both templates in step and collects the names that differ. A different number of
    // pages, bands or objects ends the walk at once, because the elements are paired by position
    // and would no longer correspond.
    QStringList out;
    auto compare = [&out](const QString &element, const AttributeList &x, const AttributeList &y) {
        // The names of both sides are put together, so an attribute present in only one template
        // is reported too. A set has no fixed order, so with several differences in one element
        // their order in the result is not fixed.
        QSet<QString> names;
        for (const auto &p : x)
            names.insert(p.first);
        for (const auto &p : y)
            names.insert(p.first);
        for (const QString &n : names) {
            // A null pointer means that the attribute is absent. It is tested before the values
            // are read, and absence on one side counts as a difference.
            const QString *vx = FindAttribute(x, n);
            const QString *vy = FindAttribute(y, n);
            if (!vx || !vy || *vx != *vy)
                out << element + QLatin1Char('.') + n;
        }
    };
    compare(QStringLiteral("Report"), a.attributes, b.attributes);
    if (a.pages.size() != b.pages.size())
        return out << QStringLiteral("pages");
    for (qsizetype p = 0; p < a.pages.size(); ++p) {
        const ReportPageSpec &pa = a.pages.at(p), &pb = b.pages.at(p);
        compare(pa.name, pa.attributes, pb.attributes);
        if (pa.bands.size() != pb.bands.size())
            return out << QStringLiteral("bands");
        for (qsizetype i = 0; i < pa.bands.size(); ++i) {
            const Band &ba = pa.bands.at(i), &bb = pb.bands.at(i);
            compare(ba.name, ba.attributes, bb.attributes);
            if (ba.objects.size() != bb.objects.size())
                return out << ba.name + QStringLiteral(".objects");
            // Objects are matched by index and reported under the name they have in the first
            // template.
            for (qsizetype o = 0; o < ba.objects.size(); ++o)
                compare(ba.objects.at(o).name, ba.objects.at(o).attributes, bb.objects.at(o).attributes);
        }
    }
    return out;
}

} // namespace

// Ten steps of 0.1 mm must add up to 1 mm without drift, and the comparison of all attributes must
// list the memo's left edge alone.
TEST_F(DesignerFixture, CtrlArrowTenTimesMovesTheMemoExactlyOneMillimetreAndNothingElse)
{
    const ReportTemplate before = loaded(m_path);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, centreOf(QStringLiteral("Memo11")));
    ASSERT_EQ(canvas()->selection().size(), 1);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(canvas(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(m_window->document()->undoStack().count(), 10); // one step per key press
    ASSERT_TRUE(m_window->save());

    const ReportTemplate after = loaded(m_path);
    EXPECT_EQ(AttributeDifferences(before, after), QStringList{QStringLiteral("Memo11.Left")});
    // The reference comes from the open document, yet fits both loaded templates, because moving
    // sideways changed neither the memo's band nor its index.
    const ObjectRef memo = find(QStringLiteral("Memo11"));
    // The difference is taken in stored pixels and converted once, so the margin and the band's
    // position drop out.
    const double movedMm = PxToMm(after.pages[0].bands[memo.band].objects[memo.index].geometry.left()
                                  - before.pages[0].bands[memo.band].objects[memo.index].geometry.left());
    EXPECT_NEAR(movedMm, 1.0, 1e-9);
}

// The rows run one after another on the same memo, so each starts where the last one left it. Only
// the change made by a single key press is checked.
TEST_F(DesignerFixture, ArrowKeysStepByTheGridAndShiftResizes)
{
    struct Case {
        double gridMm;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // The rectangle serves as four signed differences and not as an area, so negative widths
        // and heights are meaningful in it.
        QRectF expectedChangeMm; // left, top, width, height
    };
    // Plain arrows move by the grid and Shift changes the size instead. Control ignores the grid:
    // with 2 mm set, the step is still 0.1 mm.
    const Case cases[] = {
        {1.0, Qt::Key_Down, {}, QRectF(0, 1, 0, 0)},
        {2.0, Qt::Key_Left, {}, QRectF(-2, 0, 0, 0)},
        {0.5, Qt::Key_Right, Qt::ShiftModifier, QRectF(0, 0, 0.5, 0)},
        {0.0, Qt::Key_Up, Qt::ShiftModifier, QRectF(0, 0, 0, -1)}, // without a grid, a millimetre
        {2.0, Qt::Key_Up, Qt::ControlModifier, QRectF(0, -0.1, 0, 0)},
    };
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, centreOf(QStringLiteral("Memo13")));
    for (const Case &c : cases) {
        canvas()->setGridMm(c.gridMm);
        // Measured anew in each pass, since the memo has moved or changed size in the passes
        // before.
        const QRectF was = m_window->document()->objectRectMm(find(QStringLiteral("Memo13")));
        QTest::keyClick(canvas(), c.key, c.modifiers);
        const QRectF now = m_window->document()->objectRectMm(find(QStringLiteral("Memo13")));
        EXPECT_NEAR(now.left() - was.left(), c.expectedChangeMm.left(), 1e-9) << c.key;
        EXPECT_NEAR(now.top() - was.top(), c.expectedChangeMm.top(), 1e-9) << c.key;
        EXPECT_NEAR(now.width() - was.width(), c.expectedChangeMm.width(), 1e-9) << c.key;
        EXPECT_NEAR(now.height() - was.height(), c.expectedChangeMm.height(), 1e-9) << c.key;
    }
}

// Plays the drop with hand-made events and then reads the new memo from the saved file, checking
// its binding, text, place and font.
TEST_F(DesignerFixture, DroppingAFieldOnTheMasterBandMakesABoundMemo)
{
    const int master = bandIndex(QStringLiteral("MasterData1"));
    // A negative index would mean that the band is not there, and the index is used below to reach
    // into the saved page.
    ASSERT_GE(master, 0);
    const QRectF band = m_window->document()->bandRectMm(master);
    // The drop point is 150 mm right and 2 mm down from the band's corner, turned into widget
    // coordinates because that is what the events carry.
    const QPointF at = canvas()->toWidget(band.topLeft() + QPointF(150, 2));

    // What the data tree puts on the drag.
    QTreeWidgetItem *field = m_window->fieldTree()->findItems(QStringLiteral("收款单位"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(field, nullptr);
    QMimeData mime;
    // The payload is the data set's name and the field's name with a line break between them, in
    // UTF-8. The canvas builds the expression from these two parts.
    mime.setData(DesignerCanvas::kFieldMime, QStringLiteral("frxDBDataset1\n收款单位").toUtf8());
    EXPECT_EQ(FieldTree::ExpressionOf(field), QStringLiteral("[frxDBDataset1.\"收款单位\"]"));
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, {});
    // sendEvent delivers at once, so acceptance can be read on the next line. The enter event
    // comes first, as in a real drag, and the drop is sent only if it was accepted.
    QCoreApplication::sendEvent(canvas(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(canvas(), &drop);
    ASSERT_TRUE(drop.isAccepted());
    ASSERT_TRUE(m_window->save());

    const ReportTemplate saved = loaded(m_path);
    const QList<ReportObject> &objects = saved.pages[0].bands[master].objects;
    // The new memo is found by its field because its name was chosen by the designer and is not
    // known here.
    const auto memo = std::find_if(objects.cbegin(), objects.cend(), [](const ReportObject &o) { return o.dataField == QStringLiteral("收款单位"); });
    ASSERT_NE(memo, objects.cend());
    EXPECT_EQ(memo->dataSetName, QStringLiteral("frxDBDataset1"));
    EXPECT_EQ(memo->text, QStringLiteral("[frxDBDataset1.\"收款单位\"]"));
    EXPECT_NEAR(PxToMm(memo->geometry.left()), 150, 1e-9); // on the 1 mm grid, where it was dropped
    EXPECT_EQ(memo->font.family, QStringLiteral("Arial"));
}

// Equality of bytes is stricter than equality of templates: undo must leave no trace even in the
// order or the spelling of attributes.
TEST_F(DesignerFixture, UndoAfterADragGivesBackTheFileByteForByte)
{
    // Saving before anything is changed makes the reference bytes the designer's own output.
    // Otherwise a mere difference in how the file was first written would count as a change.
    ASSERT_TRUE(m_window->save());
    const QByteArray original = fileBytes(m_path);
    const QPoint from = centreOf(QStringLiteral("Memo9"));
    const QPoint to = from + QPoint(37, 19);
    QTest::mousePress(canvas(), Qt::LeftButton, {}, from);
    // A first short move starts the drag and a second one finishes it; both belong to the single
    // undo step checked below.
    QTest::mouseMove(canvas(), from + QPoint(10, 5));
    QTest::mouseMove(canvas(), to);
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, to);
    EXPECT_EQ(m_window->document()->undoStack().count(), 1); // the whole drag is one step
    ASSERT_TRUE(m_window->save());
    // Proves that the drag reached the file. Without this, the final comparison would also pass if
    // nothing had moved.
    EXPECT_NE(fileBytes(m_path), original);

    m_window->document()->undoStack().undo();
    ASSERT_TRUE(m_window->save());
    EXPECT_EQ(fileBytes(m_path), original);
}

TEST_F(DesignerFixture, ALeftMarginTwoMillimetresWiderMovesEveryObjectTwoMillimetresInThePdf)
{
    // Prepares the report from the open document, exports it and returns both the words with their
    // left edges and the prepared pages. It is run before and after the change, under different
    // file names.
    auto exportedWords = [this](const QString &name) {
        PreparedReport prepared;
        EXPECT_EQ(m_window->prepare(prepared), QString());
        const QString pdf = m_dir.filePath(name);
        EXPECT_EQ(ExportPdf(prepared, pdf), QString());
        // No page limit is given, so words from all pages are listed, in an order that the two
        // runs share.
        const QString bbox = ExternalToolText(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        QList<QPair<QString, double>> words;
        // The pattern captures the left edge first and the word second; the pair is stored the
        // other way round, with the word in front.
        static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
        for (auto it = word.globalMatch(bbox); it.hasNext();) {
            const auto m = it.next();
            words.append({m.captured(2), m.captured(1).toDouble()});
        }
        return std::make_pair(words, prepared);
    };
    const auto [before, preparedBefore] = exportedWords(QStringLiteral("before.pdf"));
    // Guards the loop below, which would pass without checking anything if the export had produced
    // no words.
    ASSERT_GT(before.size(), 5);

    canvas()->setCurrentBand(-1); // the page's properties
    auto *margin = qobject_cast<QDoubleSpinBox *>(m_window->properties()->editor(QStringLiteral("LeftMargin")));
    ASSERT_NE(margin, nullptr);
    margin->selectAll();
    // Types the present margin plus 2, so 10 would become 12. Return commits the number, and the
    // whole entry counts as one undo step.
    QTest::keyClicks(margin, QString::number(m_window->document()->page().leftMarginMm + 2));
    QTest::keyClick(margin, Qt::Key_Return);
    EXPECT_EQ(m_window->document()->undoStack().count(), 1);

    const auto [after, preparedAfter] = exportedWords(QStringLiteral("after.pdf"));
    // Words are compared by position in the list, so the two lists must be equally long before
    // they are indexed together.
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after.at(i).first, before.at(i).first);
        // PDF coordinates are in points, so 2 mm are 2 × 72 / 25.4 = 5.67. The tolerance of 0.02
        // points allows for the rounding in the listing.
        EXPECT_NEAR(after.at(i).second - before.at(i).second, 2 * 72 / 25.4, 0.02) << before.at(i).first.toStdString();
    }
    // Lines and boxes too, not only text.
    ASSERT_EQ(preparedAfter.pages.size(), preparedBefore.pages.size());
    const QList<Item> &itemsBefore = preparedBefore.pages[0].items;
    const QList<Item> &itemsAfter = preparedAfter.pages[0].items;
    ASSERT_EQ(itemsAfter.size(), itemsBefore.size());
    for (qsizetype i = 0; i < itemsBefore.size(); ++i) {
        const auto left = [](const Item &item) {
            // Items that have a rectangle give its left edge. The others are described by two end
            // points, and the smaller x is taken so that the direction of drawing does not matter.
            // The choice is made at compile time for each item type, as the branch that does not
            // fit would not compile.
            return std::visit([](const auto &x) {
                if constexpr (requires { x.rectMm; })
                    return x.rectMm.left();
                else
                    return qMin(x.fromMm.x(), x.toMm.x());
            }, item);
        };
        EXPECT_NEAR(left(itemsAfter.at(i)) - left(itemsBefore.at(i)), 2.0, 1e-9);
    }
}

// Covers the answers No and Yes to the question on closing, and then a window without changes. The
// window closes in all three cases, but only Yes writes the file.
TEST_F(DesignerFixture, ClosingWithChangesAsksAndSavesOnlyOnYes)
{
    struct Case {
        bool answerYes;
        bool fileChanged;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        // Each pass needs a new window, as the one before has been closed. The bytes are read
        // again here so that each pass has its own starting point.
        m_window = openWindow(m_path);
        const QByteArray original = fileBytes(m_path);
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, centreOf(QStringLiteral("Memo15")));
        QTest::keyClick(canvas(), Qt::Key_Down);
        // Created just before the close, so the texts it records belong to that close, and the
        // comparison with a list of one shows that the question came once.
        DialogScript script;
        c.answerYes ? script.answerYes() : script.answerNo();
        EXPECT_TRUE(m_window->close());
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("模板已修改，是否保存？")});
        EXPECT_FALSE(m_window->isVisible());
        // The comparison gives true when the file differs, which is expected for Yes and not for
        // No.
        EXPECT_EQ(fileBytes(m_path) != original, c.fileChanged);
    }
    // Without changes nothing is asked.
    m_window = openWindow(m_path);
    DialogScript quiet;
    EXPECT_TRUE(m_window->close());
    EXPECT_TRUE(quiet.texts().isEmpty());
}

// The same mistake is reported twice: by colour and text while typing, and by a question when
// saving. Putting it right clears the mark.
TEST_F(DesignerFixture, AnExpressionWithASyntaxErrorIsMarkedWhileTypingAndBeforeSaving)
{
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, centreOf(QStringLiteral("Memo11")));
    QPlainTextEdit *text = m_window->properties()->textEditor();
    ASSERT_NE(text, nullptr);
    text->selectAll();
    // The plus sign has nothing on its right, so the expression is incomplete although its
    // brackets are closed.
    text->insertPlainText(QStringLiteral("[frxDBDataset1.\"收款单位\" +]")); // typed: keyClicks knows only ASCII
    // The mark is a label under the same parent as the editor, so it is reached from there.
    auto *mark = text->parentWidget()->findChild<QLabel *>();
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(m_window->properties()->textProblem().isEmpty());
    EXPECT_NE(mark->styleSheet().indexOf(QStringLiteral("#c00000")), -1);
    EXPECT_NE(text->styleSheet().indexOf(QStringLiteral("#ffe6e6")), -1);

    const QByteArray original = fileBytes(m_path);
    DialogScript script;
    // Answering No to the question about the faulty expression gives up the save: save returns
    // false and the file keeps its bytes. The message names the memo, so the user can find it.
    script.answerNo();
    EXPECT_FALSE(m_window->save());
    ASSERT_EQ(script.texts().size(), 1);
    EXPECT_TRUE(script.lastText().contains(QStringLiteral("Memo11")));
    EXPECT_EQ(fileBytes(m_path), original);

    // Put right, the mark goes.
    text->selectAll();
    text->insertPlainText(QStringLiteral("[AmtToCN(<frxDBDataset1.\"收款单位\">)]"));
    // An empty problem means that the expression parses. The second check shows that the label now
    // says so, and does not just lose its colour.
    EXPECT_EQ(m_window->properties()->textProblem(), QString());
    EXPECT_EQ(mark->text(), QStringLiteral("表达式正确"));
}

// Typed millimetres must arrive as stored pixels, and the format's sample must follow the typing
// before the format itself is stored.
TEST_F(DesignerFixture, PositionTypedInMillimetresAndDisplayFormatSample)
{
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, centreOf(QStringLiteral("Memo17")));
    auto *left = qobject_cast<QDoubleSpinBox *>(m_window->properties()->editor(QStringLiteral("Left")));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->suffix(), QStringLiteral(" mm"));
    left->selectAll();
    QTest::keyClicks(left, QStringLiteral("25.4"));
    QTest::keyClick(left, Qt::Key_Return);
    // The editor takes millimetres and the object stores pixels at 96 to the inch, so 25.4 mm
    // become exactly 96.
    EXPECT_NEAR(m_window->document()->object(find(QStringLiteral("Memo17")))->geometry.left(), 96.0, 1e-9);

    auto *format = qobject_cast<QLineEdit *>(m_window->properties()->editor(QStringLiteral("DisplayFormat.FormatStr")));
    auto *sample = qobject_cast<QLabel *>(m_window->properties()->editor(QStringLiteral("DisplayFormat.FormatStr.Sample")));
    ASSERT_NE(format, nullptr);
    ASSERT_NE(sample, nullptr);
    QTest::keyClicks(format, QStringLiteral("#,##0.00"));
    // Return has not been pressed yet, so the sample reacts to the typing alone. The pattern
    // groups thousands and gives two decimals, hence 1,234,567.89.
    EXPECT_EQ(sample->text(), QStringLiteral("示例：1,234,567.89"));
    QTest::keyClick(format, Qt::Key_Return);
    // Only after Return is the format looked for on the object itself.
    EXPECT_EQ(m_window->document()->object(find(QStringLiteral("Memo17")))->displayFormat.formatStr, QStringLiteral("#,##0.00"));
}

// Copies two memos from one window and pastes them in another, which shows that the clipboard
// carries complete objects and not references into the first document.
TEST_F(DesignerFixture, CopyAndPasteBetweenTwoDesignerWindows)
{
    const QString otherPath = m_dir.filePath(QStringLiteral("other.fr3"));
    auto other = openWindow(otherPath); // a new template
    // The band gives the pasted memos somewhere to go; it is the one at index 0 that is read
    // below.
    other->addBand(BandKind::MasterData);

    QTest::mouseClick(canvas(), Qt::LeftButton, {}, centreOf(QStringLiteral("Memo11")));
    // Control adds to the selection, where a plain click would replace it.
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::ControlModifier, centreOf(QStringLiteral("Memo13")));
    ASSERT_EQ(canvas()->selection().size(), 2);
    m_window->copy();
    other->paste();

    // This is a copy of the list, so it keeps the first two memos as they were and can be compared
    // after the second paste.
    const QList<ReportObject> pasted = other->document()->page().bands.at(0).objects;
    ASSERT_EQ(pasted.size(), 2);
    const ReportObject *source = m_window->document()->object(find(QStringLiteral("Memo11")));
    EXPECT_EQ(pasted.at(0).text, source->text);
    EXPECT_EQ(pasted.at(0).font, source->font);
    EXPECT_EQ(pasted.at(0).geometry, source->geometry);
    // Names are given afresh in the receiving document, counting from 1, so Memo11 and Memo13
    // arrive as Memo1 and Memo2. Geometry, font and text stay as in the source.
    EXPECT_EQ(pasted.at(0).name, QStringLiteral("Memo1"));
    EXPECT_EQ(pasted.at(1).name, QStringLiteral("Memo2"));
    EXPECT_EQ(other->canvas()->selection().size(), 2);

    // Pasted again over themselves, the copies are set off and named apart.
    other->paste();
    ASSERT_EQ(other->document()->page().bands.at(0).objects.size(), 4);
    EXPECT_EQ(other->document()->page().bands.at(0).objects.at(2).name, QStringLiteral("Memo3"));
    // A copy lying exactly over the earlier one could not be seen, so the third memo must start
    // further right than the first.
    EXPECT_GT(other->document()->page().bands.at(0).objects.at(2).geometry.left(), pasted.at(0).geometry.left());
}

// Works without the fixture, as no template is loaded: the window begins a new one, gets a band
// and a memo, and is saved under a name chosen in the file dialog.
TEST(DesignerNewTemplate, StartsAsA4PortraitWithArialAndSavesAsFr3)
{
    QTemporaryDir dir;
    DesignerWindow window(PrintDesignerSources());
    ASSERT_EQ(window.open(QString()), QString());
    window.show();
    const ReportPageSpec &page = window.document()->page();
    EXPECT_EQ(page.paperWidthMm, 210);
    EXPECT_EQ(page.paperHeightMm, 297);
    EXPECT_FALSE(page.landscape);
    window.addBand(BandKind::MasterData);
    window.canvas()->insertObject(ObjectKind::Memo);
    // The new band is tied to the first of the data sets handed to the window, without any choice
    // by the user.
    EXPECT_EQ(window.document()->page().bands.at(0).dataSetName, QStringLiteral("frxDBDataset1"));

    DialogScript script;
    // The answer has no extension. The file is expected under the same name with .fr3 added, and
    // the document must take over that full path.
    script.answerFile(dir.filePath(QStringLiteral("新样式")));
    ASSERT_TRUE(window.save()); // no file yet: save asks where
    const QString saved = dir.filePath(QStringLiteral("新样式.fr3"));
    ReportTemplate t;
    ASSERT_EQ(LoadTemplate(saved, t), QString());
    EXPECT_EQ(t.pages.at(0).paperWidthMm, 210);
    EXPECT_FALSE(t.pages.at(0).landscape);
    EXPECT_EQ(t.pages.at(0).bands.at(0).objects.at(0).font.family, QStringLiteral("Arial"));
    EXPECT_EQ(window.document()->path(), saved);
}

// Fixes what the designer is given: names and fields to choose from, but no rows, since no bill is
// being printed while a template is designed.
TEST(DesignerOpener, PrintSourcesHoldBothDataSetsWithFieldsAndNoRowsAndTheFunctions)
{
    const DesignerSources sources = PrintDesignerSources();
    ASSERT_EQ(sources.dataSets.size(), 2);
    EXPECT_EQ(sources.dataSets.at(0).name, QStringLiteral("frxDBDataset1"));
    EXPECT_TRUE(sources.dataSets.at(0).fields.contains(QStringLiteral("收款单位")));
    EXPECT_EQ(sources.dataSets.at(1).name, QStringLiteral("frxDBDataset2"));
    EXPECT_TRUE(sources.dataSets.at(0).rows.isEmpty());
    EXPECT_TRUE(sources.dataSets.at(1).rows.isEmpty());
    QStringList names;
    // Category and description are required to be filled for each function. The names are
    // collected in order, so the final comparison fixes their sequence as well as their presence.
    for (const RegisteredFunction &f : sources.functions) {
        names << f.name;
        EXPECT_FALSE(f.category.isEmpty());
        EXPECT_FALSE(f.description.isEmpty());
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("AmtToCN"), QStringLiteral("NumToCN"), QStringLiteral("AmtToNum")}));
}

// A template that cannot be parsed must lead to one information message and a false result, with
// no window left waiting for the user.
TEST(DesignerOpener, AnUnreadableTemplateIsToldAndNothingOpens)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.fr3"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The second tag is never completed, so this is not well-formed XML. The file is closed before
    // the call so that the text is really on disk when it is read.
    f.write("<TfrxReport><unclosed");
    f.close();
    DialogScript script;
    EXPECT_FALSE(DesignPrintTemplate(path, QStringLiteral("有明细默认样式"), nullptr));
    EXPECT_EQ(script.kinds(), QList<DialogScript::Kind>{DialogScript::Kind::Information});
}

// Runs the opener as the program does, including its modal loop, and works the window from a timer
// while that loop is running.
TEST(DesignerOpener, OpensTheTemplateModallyAndItsSaveWritesThatFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sample_Payment_Y.fr3"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PAYLUMO_SOURCE_DIR "/resources/Print_bak/Sample_Payment_Y.fr3"), path));
    // QFile::copy takes over the permissions too. A read-only source would give a copy that the
    // designer could not save, so writing is switched on.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // Loaded inside a lambda that is called at once, which lets the result be const while the load
    // is still checked.
    const ReportTemplate before = [&] { ReportTemplate t; EXPECT_EQ(LoadTemplate(path, t), QString()); return t; }();

    QString openedOn;
    // The timer must be set before DesignPrintTemplate is called, because that call does not
    // return until the window closes. With a delay of 0 it fires as soon as the modal loop handles
    // events.
    QTimer::singleShot(0, [&] {
        DesignerWindow *window = nullptr;
        // The opener creates the window itself and does not hand it out, so it is looked for among
        // the visible top-level windows.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<DesignerWindow *>(w); d && d->isVisible())
                window = d;
        }
        ASSERT_NE(window, nullptr);
        openedOn = window->document()->path();
        // Selects the first object of the first band, which is the one compared at the end, and
        // moves it 1 mm to the right.
        window->canvas()->setSelection({{0, 0}});
        window->canvas()->nudge(1, 0, false);
        // Saving comes before closing, so the close has nothing to ask; the empty list of texts
        // below confirms it. Closing ends the modal loop and lets the opener return.
        window->save();
        window->close();
    });
    DialogScript script; // a question left unanswered would say No instead of blocking
    EXPECT_TRUE(DesignPrintTemplate(path, QStringLiteral("有明细默认样式"), nullptr));
    EXPECT_EQ(openedOn, path);
    EXPECT_TRUE(script.texts().isEmpty());
    ReportTemplate after;
    ASSERT_EQ(LoadTemplate(path, after), QString());
    // Both templates come from the same path, so the difference of 1 mm shows that the save went
    // to the file that was opened.
    EXPECT_NEAR(PxToMm(after.pages[0].bands[0].objects[0].geometry.left() - before.pages[0].bands[0].objects[0].geometry.left()), 1.0, 1e-9);
}
