/*
 * Exercises the lookup that fills more than one place from a chosen row: a payee with its bank
 * boxes, an item with a whole grid line or a price box, and a staff list. The constructor inserts
 * the shared rows and builds the target boxes; each test then runs a set-up helper, searches, and
 * presses Enter or clicks a button. Set-up is repeated before most later choices, since it ties
 * the frame to its targets and reloads the list. Several tests also check that a choice without a
 * listed row leaves nothing behind from the row before.
 */
#include "LookupFixture.h"

#include "tests/support/ScopedFormFactory.h"
#include "platform/grid/DataGrid.h"

#include <QDialog>
#include <QPushButton>
#include <QTableView>

namespace {

class TwoQueryTest : public LookupFixture
{
protected:
    TwoQueryTest()
    {
        // The base constructor has already run, so the data file and the host exist. The two
        // payees differ in every text column, which lets a search on one column single out one of
        // them.
        exec(QStringLiteral("insert into aa_company(companyid,tablecode,name,namecode,bank_name,bank_no,tax_no,useflag) "
                            "values(1,'DW0001','北方钢材','BFGC','工商银行','6222001','91110000A',0),"
                            "(2,'DW0002','南方木业','NFMY','建设银行','6217002','91440000B',0)"));
        exec(QStringLiteral("insert into aa_goods(goodsid,tablecode,name,namecode,goodsmodal,unit_name,price,suserdef1,useflag) "
                            "values(1,'XM0001','运输费','YSF','长途','次',120.5,'备注一',0)"));
        payee = new PopupEdit(&host);
        payee->setPopupPanel(twoQueryPanel);
        // Plain boxes owned by host; the set-up call of each test decides which of them the lookup
        // may write to.
        for (QLineEdit **edit : {&bankName, &bankNo, &taxNo, &price})
            *edit = new QLineEdit(&host);
        // Only the payment method is set. It comes back as d_skfs_name when an item fills a grid
        // line.
        BillDefaults defaults;
        defaults.DefaultPayMethod = QStringLiteral("转账");
        PublishBillDefaults(defaults);
    }

    void setupPayees()
    {
        // The panel is shown before the set-up because a choice or a clear closes it; calling this
        // again reopens it with a fresh list.
        payee->showPopup();
        SetupTwoQuery(twoQuery, 0, nullptr, nullptr, QString(), twoQueryPanel, payee, bankName, bankNo, taxNo, nullptr,
                      QStringLiteral("aa_company"), QStringLiteral("companyid"),
                      QStringLiteral("companyid,tablecode,name,bank_name,bank_no,tax_no"), QStringLiteral("companyid"),
                      QString());
        waitLoaded(twoQuery);
    }

    QStringList bankBoxes() const { return {bankName->text(), bankNo->text(), taxNo->text()}; }

    // The rows the list paints in the highlight colour, as the operator sees them.
    QList<int> highlightedRows() const
    {
        // Reads the painted pixels and not the selection model, so a row that is selected but
        // drawn without the highlight does not count.
        QTableView *view = twoQuery->cxGrid1->view();
        const QImage shot = view->viewport()->grab().toImage();
        const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
        QList<int> rows;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QRect cell = view->visualRect(view->model()->index(row, 0));
            // Samples one pixel in from the left edge of the first column at half height, which
            // keeps clear of the text. The colour has to match exactly.
            if (shot.pixelColor(cell.left() + 1, cell.center().y()) == highlight)
                rows << row;
        }
        return rows;
    }

    PopupEdit *payee = nullptr;
    QLineEdit *bankName = nullptr;
    QLineEdit *bankNo = nullptr;
    QLineEdit *taxNo = nullptr;
    QLineEdit *price = nullptr;
};

TEST_F(TwoQueryTest, PayeeSearchedByInitialsFillsTheBankBoxes)
{
    setupPayees();
    EXPECT_EQ(twoQueryPanel->width(), 600);
    EXPECT_EQ(twoQuery->cxGrid1->column(1).caption, QStringLiteral("收款单位名称"));
    // Lower-case input against the stored NFMY: the search ignores case here as well.
    search(twoQuery, QStringLiteral("nfmy"));
    ASSERT_EQ(names(twoQuery), QStringList{QStringLiteral("南方木业")});
    QTest::keyClick(twoQuery->Edit1, Qt::Key_Return);
    EXPECT_EQ(payee->text(), QStringLiteral("南方木业"));
    EXPECT_EQ(payee->tag(), 2);
    // All three boxes are filled from the chosen row, in the order in which the set-up received
    // them.
    EXPECT_EQ(bankBoxes(), (QStringList{QStringLiteral("建设银行"), QStringLiteral("6217002"), QStringLiteral("91440000B")}));

    // The digits occur in the first payee's account 6222001 and not in 6217002, and no name or
    // code contains them.
    search(twoQuery, QStringLiteral("6222"));  // bank account
    EXPECT_EQ(names(twoQuery), QStringList{QStringLiteral("北方钢材")});
}

// The row Enter takes is the one shown: the first as the list settles, then wherever the arrow keys
// move it.
TEST_F(TwoQueryTest, TheRowEnterTakesIsShownFromTheStartAndAfterEveryKey)
{
    // The third row holds "50" without a percent sign, so it would be listed if "%" acted as a
    // wildcard. The second has the text in the middle, which shows that a match may start anywhere
    // in the name.
    exec(QStringLiteral("insert into aa_company(companyid,tablecode,name,useflag) "
                        "values(3,'DW0003','50%折扣商行',0),(4,'DW0004','让利50%百货',0),(5,'DW0005','150件仓储',0)"));
    setupPayees();
    search(twoQuery, QStringLiteral("50%"));
    ASSERT_EQ(names(twoQuery), (QStringList{QStringLiteral("50%折扣商行"), QStringLiteral("让利50%百货")}));
    // Comparing the whole list also proves that no second row is highlighted.
    EXPECT_EQ(highlightedRows(), QList<int>{0});
    QTest::keyClick(twoQuery->Edit1, Qt::Key_Down);
    EXPECT_EQ(highlightedRows(), QList<int>{1});
    QTest::keyClick(twoQuery->Edit1, Qt::Key_Down);
    EXPECT_EQ(highlightedRows(), QList<int>{1}) << "the last row stays";
    QTest::keyClick(twoQuery->Edit1, Qt::Key_Up);
    EXPECT_EQ(highlightedRows(), QList<int>{0});
    // Moves to row 1 once more, so the final Enter has to take the second name and not the first
    // one the list opened with.
    QTest::keyClick(twoQuery->Edit1, Qt::Key_Down);
    QTest::keyClick(twoQuery->Edit1, Qt::Key_Return);
    EXPECT_EQ(payee->text(), QStringLiteral("让利50%百货"));
}

TEST_F(TwoQueryTest, PayeeColumnsShowWholeNamesAndUseThePanelsWidth)
{
    const QString longName = QStringLiteral("杭州西湖区文三路建筑材料贸易有限责任公司");
    // The long bank name and account number compete with the name for the same panel width.
    exec(QStringLiteral("insert into aa_company(companyid,tablecode,name,bank_name,bank_no,useflag) "
                        "values(9,'KH0009',?1,'中国工商银行杭州市西湖支行','6222021202000012345',0)"),
         {longName});
    setupPayees();
    QTableView *view = twoQuery->cxGrid1->view();
    const QFontMetrics metrics(view->font());
    const int nameColumn = twoQuery->cxGrid1->columnOfField(QStringLiteral("name"));
    // Strictly greater than the bare text width, since a cell also needs some room around its
    // text.
    EXPECT_GT(view->columnWidth(nameColumn), metrics.horizontalAdvance(longName)) << "the name is not clipped";
    // Hidden columns count as zero, because they take no room in the view.
    int total = 0;
    for (int column = 0; column < twoQuery->cxGrid1->columnCount(); ++column)
        total += view->isColumnHidden(column) ? 0 : view->columnWidth(column);
    // Allows one pixel a column for rounding: with six columns, a viewport 590 pixels wide passes
    // from a total of 584.
    EXPECT_GE(total, view->viewport()->width() - twoQuery->cxGrid1->columnCount()) << "no width is left unused";
}

// Whatever leaves the payee box without a listed payee leaves no other payee's account behind.
TEST_F(TwoQueryTest, TypedOrClearedPayeeEmptiesTheBankBoxes)
{
    // With typed text kept, the payee box is not empty after an unlisted name, so the bank boxes
    // have to be emptied for lack of a listed payee and not for lack of text.
    setKeepTypedText(true);
    setupPayees();
    QTest::keyClick(twoQuery->Edit1, Qt::Key_Return);
    // Makes sure that there is an account to lose; otherwise the empty boxes checked later would
    // prove nothing.
    ASSERT_EQ(bankName->text(), QStringLiteral("工商银行"));

    setupPayees();
    search(twoQuery, QStringLiteral("新客户"));
    QTest::keyClick(twoQuery->Edit1, Qt::Key_Return);
    EXPECT_EQ(payee->text(), QStringLiteral("新客户"));
    EXPECT_EQ(payee->tag(), 0);
    EXPECT_EQ(bankBoxes(), (QStringList{QString(), QString(), QString()}));

    // Fills the boxes again so that the clear button has something to empty as well.
    setupPayees();
    QTest::keyClick(twoQuery->Edit1, Qt::Key_Return);
    ASSERT_FALSE(bankName->text().isEmpty());
    setupPayees();
    QTest::mouseClick(twoQuery->SpBtClear, Qt::LeftButton);
    EXPECT_TRUE(payee->text().isEmpty());
    EXPECT_EQ(bankBoxes(), (QStringList{QString(), QString(), QString()}));
}

TEST_F(TwoQueryTest, ItemInTheLineGridWritesAWholeLineAndOpensTheNextColumn)
{
    db::MemTable lines;
    for (const char *field : {"tablecode", "name", "goodsmodal", "unit_name", "qty", "price", "d_skfs_name", "suserdef1"})
        lines.addField(QString::fromLatin1(field));
    grid::DataGrid grid(&host);
    grid.setTable(&lines);
    grid.setEditable(true);
    QList<grid::GridColumn> columns;
    // One column for each field in table order, so tablecode is column 0 and name is column 1.
    for (int i = 0; i < lines.fieldCount(); ++i) {
        grid::GridColumn column;
        column.field = lines.fieldName(i);
        columns << column;
    }
    grid.setColumns(columns);
    grid.show();
    // The line grid is the target here: mode 1 with the table and the grid, no popup box and no
    // bank boxes. The lambda is run twice, the second time after the setting has changed.
    auto setupItems = [&] {
        SetupTwoQuery(twoQuery, 1, &lines, &grid, QStringLiteral("tablecode"), twoQueryPanel, nullptr, nullptr, nullptr,
                      nullptr, nullptr, QStringLiteral("aa_goods"), QStringLiteral("goodsid"), QStringLiteral("*"),
                      QStringLiteral("goodsid"), QString());
        waitLoaded(twoQuery);
    };

    setupItems();
    EXPECT_EQ(twoQuery->cxGrid1->column(4).caption, QStringLiteral("单价"));
    // The text stands in goodsmodal alone, so the hit proves that this column is searched.
    search(twoQuery, QStringLiteral("长途"));  // the model
    QTest::keyClick(twoQuery->Edit1, Qt::Key_Return);
    ASSERT_EQ(lines.rowCount(), 1);
    // Not all of the line comes from the item: the quantity starts as the text "1" and 转账 is the
    // payment method published in the constructor. The price stays a number.
    EXPECT_EQ(lines.rowValues(0), (QVariantList{QStringLiteral("XM0001"), QStringLiteral("运输费"), QStringLiteral("长途"),
                                                QStringLiteral("次"), QStringLiteral("1"), 120.5, QStringLiteral("转账"),
                                                QStringLiteral("备注一")}));
    // The code was written to column 0, so the next cell is the name.
    EXPECT_EQ(grid.currentColumn(), 1);
    bool editorOpen = false;
    for (QLineEdit *editor : grid.view()->viewport()->findChildren<QLineEdit *>())
        editorOpen = editorOpen || editor->isVisible();
    EXPECT_TRUE(editorOpen) << "the next column's editor is open";

    // A typed code that names no item replaces the whole item, not just its code.
    setKeepTypedText(true);
    setupItems();
    // No item has this code and typed text is kept, so it is written to row 0, which still holds
    // the item chosen before.
    search(twoQuery, QStringLiteral("XM9999"));
    QTest::keyClick(twoQuery->Edit1, Qt::Key_Return);
    EXPECT_EQ(lines.value(0, QStringLiteral("tablecode")).toString(), QStringLiteral("XM9999"));
    // Had these fields stayed, the unknown code would stand beside the name, model and unit of
    // another item.
    for (const char *field : {"name", "goodsmodal", "unit_name"})
        EXPECT_TRUE(lines.value(0, QString::fromLatin1(field)).toString().isEmpty()) << field;
    EXPECT_EQ(lines.value(0, QStringLiteral("price")).toDouble(), 0.0);
    grid.setTable(nullptr);
}

TEST_F(TwoQueryTest, ItemBoxOfTheSlipWithoutLinesSetsAndResetsThePrice)
{
    // A table without a grid: the item's details go to its row 0, while name and id go to the
    // popup box.
    db::MemTable line;
    for (const char *field : {"tablecode", "name", "goodsmodal", "unit_name", "qty", "price", "d_skfs_name"})
        line.addField(QString::fromLatin1(field));
    auto *item = new PopupEdit(&host);
    item->setPopupPanel(twoQueryPanel);
    // The price box is not among the arguments of SetupTwoQuery, so it is handed to the frame
    // separately and before the set-up.
    SetPriceEdit(twoQuery, price);
    auto setupItem = [&] {
        item->showPopup();
        SetupTwoQuery(twoQuery, 0, &line, nullptr, QString(), twoQueryPanel, item, nullptr, nullptr, nullptr, nullptr,
                      QStringLiteral("aa_goods"), QStringLiteral("goodsid"), QStringLiteral("*"), QStringLiteral("goodsid"),
                      QString());
        waitLoaded(twoQuery);
    };
    setupItem();
    QTest::keyClick(twoQuery->Edit1, Qt::Key_Return);
    EXPECT_EQ(item->text(), QStringLiteral("运输费"));
    EXPECT_EQ(item->tag(), 1);
    EXPECT_EQ(price->text(), QStringLiteral("120.5"));
    // The table started without rows, so the choice also had to create row 0.
    EXPECT_EQ(line.value(0, QStringLiteral("unit_name")).toString(), QStringLiteral("次"));

    setupItem();
    QTest::mouseClick(twoQuery->SpBtClear, Qt::LeftButton);
    EXPECT_TRUE(item->text().isEmpty());
    // The price box goes back to "0" and not to empty text, unlike the item box.
    EXPECT_EQ(price->text(), QStringLiteral("0"));
    // The clear button also has to empty the table row, or the slip would keep the item's code and
    // unit without showing a name.
    EXPECT_TRUE(line.value(0, QStringLiteral("tablecode")).toString().isEmpty());
    EXPECT_TRUE(line.value(0, QStringLiteral("unit_name")).toString().isEmpty());
}

TEST_F(TwoQueryTest, AddingAnItemWithoutTheRightNamesThePaymentItemCatalog)
{
    // Registered so that the refusal comes from the missing right and not from a missing editor.
    const ScopedFormFactory editor(QStringLiteral("TFrm_AA_GoodsEdit1"), [](QWidget *owner) -> QWidget * { return new QDialog(owner); });
    auto *item = new PopupEdit(&host);
    item->setPopupPanel(twoQueryPanel);
    item->showPopup();
    SetupTwoQuery(twoQuery, 0, nullptr, nullptr, QString(), twoQueryPanel, item, nullptr, nullptr, nullptr, nullptr,
                  QStringLiteral("aa_goods"), QStringLiteral("goodsid"), QStringLiteral("*"), QStringLiteral("goodsid"), QString());
    waitLoaded(twoQuery);
    folder.setOperator(QStringLiteral("张三"), false);
    QTest::mouseClick(twoQuery->SpBtAdd, Qt::LeftButton);
    // Only the end of the message is compared, the part that names the catalog where the right is
    // granted.
    EXPECT_TRUE(script.lastText().endsWith(QStringLiteral("->付款项目目录中添加【新增】权限！"))) << script.lastText().toStdString();
}

TEST_F(TwoQueryTest, OperatorListHidesAddAndNeverKeepsTypedText)
{
    const ScopedFormFactory editor(QStringLiteral("TFrm_AA_StaffEdit1"), [](QWidget *owner) -> QWidget * { return new QDialog(owner); });
    // Each of the first two rows fails one test: the first has loginflag 0, the second useflag 1.
    // The third passes both.
    exec(QStringLiteral("insert into aa_staff(staffid,tablecode,name,namecode,loginflag,useflag) values"
                        "(2,'YG0002','李四','LS',0,0),(3,'YG0003','王五','WW',1,1),(4,'YG0004','赵六','ZL',1,0)"));
    setKeepTypedText(true);
    // The condition is a parameter because the two calls below differ in nothing else.
    auto setupStaff = [&](const QString &condition) {
        payee->showPopup();
        SetupTwoQuery(twoQuery, 0, nullptr, nullptr, QString(), twoQueryPanel, payee, nullptr, nullptr, nullptr, nullptr,
                      QStringLiteral("aa_staff"), QStringLiteral("staffid"),
                      QStringLiteral("staffid,tablecode,name,namecode,department_name"), QStringLiteral("staffid"), condition);
        waitLoaded(twoQuery);
    };
    setupStaff(QStringLiteral("loginflag=1"));
    EXPECT_FALSE(twoQuery->SpBtAdd->isVisibleTo(twoQuery));
    EXPECT_EQ(twoQueryPanel->width(), 400);
    // The administrator is in the data file already. Of the inserted rows, one falls to the
    // condition and one to its useflag, which leaves a single new name.
    EXPECT_EQ(names(twoQuery), (QStringList{QStringLiteral("管理员"), QStringLiteral("赵六")}));
    // This name exists in the table but not under the condition, so the list is empty. Although
    // typed text is being kept, Enter empties the box: an operator has to be a listed one.
    search(twoQuery, QStringLiteral("李四"));
    QTest::keyClick(twoQuery->Edit1, Qt::Key_Return);
    EXPECT_TRUE(payee->text().isEmpty());
    EXPECT_EQ(payee->tag(), 0);

    // Same table and same registered editor with another condition, and the add button is back.
    // The hiding therefore depends on the condition and not on the staff table.
    setupStaff(QStringLiteral("zg_flag=0"));
    EXPECT_TRUE(twoQuery->SpBtAdd->isVisibleTo(twoQuery));
}

} // namespace
