/*
 * Adds a unit from inside a lookup list and follows the saved row to the place where the lookup
 * delivers it: a grid row in the first test, a PopupEdit in the second. A click on SpBtAdd opens
 * an editor made by the registered form factory, a ModalWatcher plays the operator inside it, and
 * Enter in the search box then takes the new entry. The factory and the watcher have to be in
 * place before the click, because the dialog opens and closes within it.
 */
#include "LookupFixture.h"

#include "core/common/TextHelpers.h"
#include "core/data/DataHelpers.h"
#include "core/kit/RecordDialog.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/Worker.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/ScopedFormFactory.h"

#include <QFormLayout>
#include <QPushButton>

namespace {

// A dictionary-entry editor as the base-data subsystem registers one: the table and its columns
// come from the lookup's handover.
class DictionaryEntryEditor : public RecordDialog
{
public:
    explicit DictionaryEntryEditor(QWidget *owner)
        : RecordDialog(QStringLiteral("计量单位"), owner)
    {
        Edit1 = new QLineEdit(Editors);
        auto *form = new QFormLayout(Editors);
        form->addRow(QStringLiteral("名称："), Edit1);
        setEnterOrder({Edit1});
    }

    QLineEdit *Edit1;

protected:
    // Read from the dynamic properties at each call and not stored by the constructor, since the
    // factory has to create the object before anyone can set properties on it.
    QString table() const { return property("TableName").toString(); }
    QString key() const { return property("KeyField").toString(); }
    // For aa_unit and unitid the parts read "aa_unit a", "a.*", "unitid" and "unitid=0". That
    // condition matches no unit in these tests, whose ids start at 1.
    RecordLoad Load() const override { return {table() + QStringLiteral(" a"), QStringLiteral("a.*"), key(), key() + QStringLiteral("=0")}; }
    void FillControls(int flag) override
    {
        // A nonzero flag takes the name from the loaded row; zero takes InitialName, which is how
        // the text typed into the search box gets here.
        Edit1->setText(flag ? FDM_Edit1.value(0, QStringLiteral("name")).toString() : InitialName);
    }
    RecordSave Save() override
    {
        // Escaped because the name is pasted between quotes twice below, once as a value and once
        // in the name condition; a quote in it would end the literal early.
        const QString name = EscapeSqlText(Edit1->text());
        // The name, table and key are captured as copies, so the function can run later without
        // touching the dialog or its widgets.
        return [name, table = table(), key = key()](db::MemTable &row) {
            return InsertRecord(1, &row, table, QStringLiteral("name,namecode,useflag"),
                                QStringLiteral("'%1','X',0").arg(name), QStringLiteral("name='") + name + u'\'',
                                QStringLiteral("名称"), key, 0, 0, table + QStringLiteral(" a"), QStringLiteral("a.*"));
        };
    }
};

class LookupAddTest : public LookupFixture
{
};

} // namespace

TEST_F(LookupAddTest, AUnitAddedFromTheListShowsThereAndReachesTheHostRowWithoutAReload)
{
    LogInAdministrator(folder);
    // With a single other unit left, the search for 箱 finds nothing and the row that appears later
    // can only be the saved one.
    exec(QStringLiteral("delete from aa_unit"));
    exec(QStringLiteral("insert into aa_unit(unitid,name,namecode,useflag) values(1,'个','G',0)"));
    const ScopedFormFactory editor(QStringLiteral("TFrm_AA_BaseEdit1"),
                                   [](QWidget *owner) -> QWidget * { return new DictionaryEntryEditor(owner); });
    // From here on the helpers and clicks act on this frame, created after the login and the
    // registration, and not on the one the fixture made.
    oneQuery = new TFrm_AA_OneQuery(oneQueryPanel);
    oneQueryPanel->layout()->addWidget(oneQuery);
    db::MemTable lines;
    lines.addField(QStringLiteral("unit_name"));
    lines.addField(QStringLiteral("qty"));
    grid::DataGrid grid(&host);
    grid.setTable(&lines);
    grid::GridColumn unit;
    unit.field = QStringLiteral("unit_name");
    unit.editor = grid::EditorKind::Popup;
    grid.setColumns({unit});
    grid.show();
    SetupOneQuery(oneQuery, 1, &lines, &grid, QStringLiteral("unit_name"), oneQueryPanel, nullptr,
                  QStringLiteral("aa_unit"), QStringLiteral("unitid"), QStringLiteral("*"), QStringLiteral("unitid"), QString());
    waitLoaded(oneQuery);
    search(oneQuery, QStringLiteral("箱"));
    ASSERT_TRUE(oneQuery->FDM_Pop.isEmpty());

    QString proposed;
    bool saved = false;
    const ModalWatcher<RecordDialog> answer([&](RecordDialog *dialog) {
        auto *editor = static_cast<DictionaryEntryEditor *>(dialog);
        proposed = editor->Edit1->text();
        QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
        // SavedFlag is read only after the save has finished. A failed ASSERT leaves just this
        // lambda, so saved stays false and the check after the click fails too.
        ASSERT_TRUE(workersDone());
        saved = editor->SavedFlag;
    }, &ModalWatcher<RecordDialog>::NoWorkerRuns);
    QTest::mouseClick(oneQuery->SpBtAdd, Qt::LeftButton);
    EXPECT_EQ(proposed, QStringLiteral("箱"));
    EXPECT_TRUE(saved);
    // Checked before anything waits, so a reload started by the add would still count as a running
    // worker.
    EXPECT_EQ(RunningWorkerCount(), 0) << "no reload of the list";
    EXPECT_EQ(names(oneQuery), QStringList{QStringLiteral("箱")});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_unit where name='箱'")).toInt(), 1);

    // The list holds just the new entry, so Enter takes it. The host table was empty and gets its
    // first row from the choice.
    QTest::keyClick(oneQuery->Edit1, Qt::Key_Return);
    ASSERT_EQ(lines.rowCount(), 1);
    EXPECT_EQ(lines.value(0, QStringLiteral("unit_name")).toString(), QStringLiteral("箱"));
    grid.setTable(nullptr);
}

// The lookup stays open over its editor: the saved row, past the first page, stands chosen, and
// Enter takes it into the box.
TEST_F(LookupAddTest, AnEntryAddedFromAnOpenLookupStandsChosenThereAndEnterTakesIt)
{
    LogInAdministrator(folder);
    exec(QStringLiteral("delete from aa_unit"));
    // Forty units are ten more than a page, so a new entry at the end of the key order would not
    // be on the first page by itself.
    for (int id = 1; id <= 40; ++id)
        exec(QStringLiteral("insert into aa_unit(unitid,name,namecode,useflag) values(?1,?2,'D',0)"),
             {id, QStringLiteral("单位%1").arg(id)});
    // The stored maximum is set to match the forty inserted rows, which makes 41 the id of the new
    // unit. The delete first makes sure that the table has one counter row.
    exec(QStringLiteral("delete from xt_tablekey where tablename='aa_unit'"));
    exec(QStringLiteral("insert into xt_tablekey(tablename,maxkey) values('aa_unit',40)"));
    const ScopedFormFactory editor(QStringLiteral("TFrm_AA_BaseEdit1"),
                                   [](QWidget *owner) -> QWidget * { return new DictionaryEntryEditor(owner); });
    // Set-up hangs on initPopup, so the connection has to exist before showPopup is called. With
    // oneQuery as context the connection ends with the frame.
    QObject::connect(box, &PopupEdit::initPopup, oneQuery, [this] {
        SetupOneQuery(oneQuery, 0, nullptr, nullptr, QString(), oneQueryPanel, box, QStringLiteral("aa_unit"),
                      QStringLiteral("unitid"), QStringLiteral("*"), QStringLiteral("unitid"), QString());
    });
    box->setFocus();
    box->showPopup();
    waitLoaded(oneQuery);
    ASSERT_TRUE(oneQueryPanel->isVisible());
    ASSERT_EQ(oneQuery->FDM_Pop.rowCount(), 30) << "one page";

    const ModalWatcher<RecordDialog> answer([&](RecordDialog *dialog) {
        static_cast<DictionaryEntryEditor *>(dialog)->Edit1->setText(QStringLiteral("托"));
        QTest::mouseClick(dialog->BitBtn2, Qt::LeftButton);
        // Waits inside the dialog's turn, so the save is over before the click on SpBtAdd returns
        // and the list is examined.
        ASSERT_TRUE(workersDone());
    }, &ModalWatcher<RecordDialog>::NoWorkerRuns);
    QTest::mouseClick(oneQuery->SpBtAdd, Qt::LeftButton);
    ASSERT_TRUE(answer.answered());
    EXPECT_TRUE(oneQueryPanel->isVisible()) << "the lookup is still open";
    // The thirty rows of the page stay and the saved one is appended, which puts it at index 30.
    ASSERT_EQ(oneQuery->FDM_Pop.rowCount(), 31);
    EXPECT_EQ(oneQuery->FDM_Pop.currentRow(), 30);
    EXPECT_EQ(oneQuery->FDM_Pop.fieldValue(QStringLiteral("name")).toString(), QStringLiteral("托"));

    QTest::keyClick(oneQuery->Edit1, Qt::Key_Return);
    EXPECT_FALSE(oneQueryPanel->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("托"));
    // The box gets the id together with the name: 41, the one after the stored maximum of 40.
    EXPECT_EQ(box->tag(), 41);
}
