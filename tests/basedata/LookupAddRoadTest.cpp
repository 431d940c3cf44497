/*
 * Checks that a record missing from a lookup can be added from it and then taken with Enter, for
 * four places on a slip: the item cell, the unit cell, the department box and the payee box. Each
 * place is an AddRoad, which knows how to open its lookup with a typed name, where the editor
 * keeps the name and what the slip should show in the end. One loop runs them all over the same
 * slip window. Two lookup frames serve the four places, so each road has to leave its lookup
 * closed for a later one.
 */
#include "DictionaryFixture.h"

#include "basedata/AA_BaseEdit1.h"
#include "basedata/AA_CompanyEdit1.h"
#include "basedata/AA_GoodsEdit1.h"
#include "basedata/Clt_DepartmentEdit1.h"
#include "core/kit/RecordDialog.h"
#include "core/lookup/AA_OneQuery.h"
#include "core/lookup/AA_TwoQuery.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/PopupEdit.h"
#include "slips/AA_ModalAdd1.h"
#include "slips/SS_SaleInfo1.h"
#include "tests/support/WaitTimes.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>

#include <functional>
#include <memory>

namespace {

// A new slip with lines in its own window, ready for typing.
class LookupAddRoadTest : public DictionaryFixture
{
protected:
    LookupAddRoadTest()
    {
        window = std::make_unique<TFrm_AA_ModalAdd1>(0);
        // The window is owned by the unique_ptr; if closing it also deleted it, it would be
        // destroyed twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        frame = qobject_cast<TFrm_SS_SaleInfo1 *>(window->Frame());
        EXPECT_TRUE(frame);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !frame->IsResetting() && !HasRunningWorkerWithin(frame); }, kSettleMs));
    }
    ~LookupAddRoadTest() override
    {
        // Workers may still be using the frame, which goes with the window, so they are waited for
        // first.
        WaitForAllWorkers();
        window.reset();
    }

    // The cell editor open in the line grid.
    QLineEdit *openCell() const
    {
        // The grid's cell editors are children of the view's viewport. Hidden ones are passed
        // over, and nullptr comes back when no cell is open.
        for (QLineEdit *editor : frame->cxGrid2->view()->viewport()->findChildren<QLineEdit *>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }
    QString lineValue(const char *field) const
    {
        return frame->FDM_Detail1.fieldValue(QString::fromLatin1(field)).toString();
    }

    std::unique_ptr<TFrm_AA_ModalAdd1> window;
    // Belongs to window and is valid only as long as that is.
    TFrm_SS_SaleInfo1 *frame = nullptr;
};

// The name box of an editor of Editor's class.
template <class Editor>
QLineEdit *NameBox(RecordDialog *editor)
{
    // The cast is not checked at run time, so Editor must be the class that the road's lookup
    // really opens.
    return static_cast<Editor *>(editor)->Edit1;
}

// Where the operator types the name before "新增": into the line's cell before dropping the list
// (Alt+Down), or into the list's search box of a header box (Down).
struct AddRoad {
    const char *what;
    QString typed;
    // Drops the list as the operator does, with the name typed; the lookup that shows.
    std::function<LookupFrame *(const QString &typed)> open;
    // The editor's name box.
    std::function<QLineEdit *(RecordDialog *)> nameBox;
    // What the box or the line shows after Enter, and what it should.
    std::function<QString()> taken;
    // Where several fields are compared, they are joined with '|' in the order taken reads them.
    QString taking;
    QString stored;  // select count(*) of the saved row
};

TEST_F(LookupAddRoadTest, NewFromEveryLookupLeavesTheSavedRowReadyForEnter)
{
    // A new line; Tab moves its open cell on to the column of the lookup.
    auto inCell = [this](int tabs, LookupFrame *lookup) {
        // The returned function keeps tabs and lookup by value, because it is called long after
        // inCell has returned.
        return [this, tabs, lookup](const QString &typed) -> LookupFrame * {
            QTest::mouseClick(frame->SpBtAdd, Qt::LeftButton);
            // openCell() is asked again for every Tab, since each Tab closes one cell's editor and
            // opens the next. Three Tabs lead from the item cell to the unit cell.
            for (int tab = 0; tab < tabs; ++tab)
                QTest::keyClick(openCell(), Qt::Key_Tab);
            QLineEdit *cell = openCell();
            // With no cell open, the nullptr makes the caller's ASSERT on the lookup fail instead
            // of typing into nothing.
            if (!cell)
                return nullptr;
            TypeText(cell, typed);
            QTest::keyClick(cell, Qt::Key_Down, Qt::AltModifier);
            return lookup;
        };
    };
    // Here the list is dropped first and the name goes into its own search box, the reverse of the
    // cell, where the name is typed before the list opens. The first load is waited for, so that
    // the typing starts on a settled list.
    auto inBox = [](PopupEdit *box, LookupFrame *lookup) {
        return [box, lookup](const QString &typed) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Down);
            EXPECT_TRUE(QTest::qWaitFor([lookup] { return !lookup->isLoading(); }, kSettleMs));
            TypeText(lookup->Edit1, typed);
            return lookup;
        };
    };
    const AddRoad roads[] = {
        {"the line's item cell", QStringLiteral("钢筋"), inCell(0, frame->Frm_AA_TwoQuery1),
         &NameBox<TFrm_AA_GoodsEdit1>,
         [this] { return lineValue("tablecode") + u'|' + lineValue("name") + u'|' + lineValue("qty"); },
         QStringLiteral("XM0001|钢筋|1"), QStringLiteral("select count(*) from aa_goods where name='钢筋'")},
        {"the line's unit cell", QStringLiteral("箱"), inCell(3, frame->Frm_AA_OneQuery1),
         &NameBox<TFrm_AA_BaseEdit1>, [this] { return lineValue("unit_name"); },
         QStringLiteral("箱"), QStringLiteral("select count(*) from aa_unit where name='箱'")},
        {"the department box", QStringLiteral("采购部"), inBox(frame->Box_Department, frame->Frm_AA_OneQuery1),
         &NameBox<TFrm_Clt_DepartmentEdit1>, [this] { return frame->Box_Department->text(); },
         QStringLiteral("采购部"), QStringLiteral("select count(*) from aa_department where name='采购部'")},
        {"the payee box", QStringLiteral("南方木业"), inBox(frame->Box_Company, frame->Frm_AA_TwoQuery1),
         &NameBox<TFrm_AA_CompanyEdit1>, [this] { return frame->Box_Company->text(); },
         QStringLiteral("南方木业"), QStringLiteral("select count(*) from aa_company where name='南方木业'")},
    };
    for (const AddRoad &road : roads) {
        SCOPED_TRACE(road.what);
        LookupFrame *lookup = road.open(road.typed);
        ASSERT_TRUE(lookup);
        ASSERT_TRUE(lookup->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([lookup] { return !lookup->isLoading(); }, kSettleMs));
        EXPECT_EQ(lookup->Edit1->text(), road.typed) << "the typed text searches the list";
        // The list must be empty, or the row found after the save would not prove that the new
        // record was added.
        ASSERT_TRUE(lookup->FDM_Pop.isEmpty());

        // Read while the editor is open and compared after it has closed.
        QString proposed;
        // Watching for the base class lets one watcher answer the four different editors.
        const ModalWatcher<RecordDialog> editor(
            [&](RecordDialog *dialog) {
                proposed = road.nameBox(dialog)->text();
                // Nothing is typed into the editor: the proposed name alone must be enough to
                // save, and an item gets its code XM0001 on the way.
                QTest::mouseClick(dialog->BitBtn2, Qt::LeftButton);
                ASSERT_TRUE(workersDone());
            },
            &ModalWatcher<RecordDialog>::NoWorkerRuns);
        QTest::mouseClick(lookup->SpBtAdd, Qt::LeftButton);
        ASSERT_TRUE(editor.answered());
        EXPECT_EQ(proposed, road.typed) << "the typed text proposes the name";
        EXPECT_EQ(scalar(road.stored).toInt(), 1);
        ASSERT_TRUE(lookup->isVisible()) << "the lookup stays open over its editor";
        ASSERT_EQ(lookup->FDM_Pop.rowCount(), 1);
        EXPECT_EQ(lookup->cxGrid1->currentSourceRow(), 0);
        EXPECT_TRUE(lookup->cxGrid1->view()->selectionModel()->isRowSelected(0)) << "the saved row stands chosen";

        QTest::keyClick(lookup->Edit1, Qt::Key_Return);
        EXPECT_FALSE(lookup->isVisible());
        // For the item cell this gives XM0001|钢筋|1, although neither the code nor the quantity 1
        // was typed.
        EXPECT_EQ(road.taken(), road.taking);
    }
    // Checked once after the loop, so it covers the messages of the four roads together.
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
}

} // namespace
