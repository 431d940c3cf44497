#include "BaseDataFixture.h"

#include "basedata/AA_CompanyEdit1.h"
#include "basedata/AA_GoodsEdit1.h"
#include "basedata/AA_StaffEdit1.h"
#include "core/data/BillCode.h"
#include "platform/grid/DataGrid.h"

#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>

namespace {

// A catalog editor as its catalog opens it: its table, the mark of its numbering rule and the text
// that refuses a code already held, by a new record and by an edited one.
struct CatalogCase {
    const char *table;
    const char *keyField;
    const char *mark;
    int rule;
    QString newRefusal;
    QString editRefusal;
    std::function<CatalogEditor *()> create;
};

QList<CatalogCase> Catalogs()
{
    return {
        {"aa_company", "companyid", "DW", 2, QStringLiteral("单位编号重复！"), QStringLiteral("保存失败！该资料已存在！"),
         [] { return new TFrm_AA_CompanyEdit1; }},
        {"aa_goods", "goodsid", "XM", 1, QStringLiteral("项目编号重复！"), QStringLiteral("保存失败！该资料已存在！"),
         [] { return new TFrm_AA_GoodsEdit1; }},
        {"aa_staff", "staffid", "YG", 3, QStringLiteral("员工编号重复！"), QStringLiteral("员工编号重复！"),
         [] { return new TFrm_AA_StaffEdit1; }},
    };
}

// text as an input method in full-width mode gives it: every ASCII letter, digit and sign in its
// full-width form.
QString FullWidth(const QString &text)
{
    QString wide;
    for (const QChar c : text)
        wide += c.unicode() > 0x20 && c.unicode() < 0x7F ? QChar(char16_t(c.unicode() + 0xFEE0)) : c;
    return wide;
}

class TypedCodesTest : public BaseDataFixture
{
protected:
    TypedCodesTest()
    {
        for (const char *field : {"companyid", "goodsid", "staffid", "tablecode", "name"})
            callerRows.addField(QString::fromUtf8(field));
        callerView.setTable(&callerRows);
    }

    // The editor of c, new or over stored record key.
    std::unique_ptr<CatalogEditor> open(const CatalogCase &c, int key = 0)
    {
        callerRows.emptyRows();
        if (key > 0) {
            callerRows.append();
            callerRows.setFieldValue(QLatin1String(c.keyField), key);
            callerRows.post();
        }
        std::unique_ptr<CatalogEditor> editor(c.create());
        editor->EditFlag = key > 0 ? 1 : 0;
        editor->setCallerView(&callerView);
        editor->show();
        EXPECT_TRUE(workersDone());
        return editor;
    }

    void click(QPushButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(workersDone());
    }

    static QString storedCode(const CatalogCase &c, const QString &name)
    {
        return scalar(QStringLiteral("select tablecode from %1 where name=?1").arg(QLatin1String(c.table)), {name})
            .toString();
    }

    db::MemTable callerRows;
    grid::DataGrid callerView;
};

} // namespace

// A typed code is taken in plain form: without the blanks around it, full-width characters as their
// ASCII forms, zero-width ones left out; one that differs from a stored code only by such characters
// or by letter case is refused as that code would be, whichever side holds the blanks; a new code
// typed so is stored plain and moves the numbering, which proposes no look-alike either.
TEST_F(TypedCodesTest, TypedCodesLoseTheirBlanksAndLookAlikesAreRefused)
{
    for (const CatalogCase &c : Catalogs()) {
        SCOPED_TRACE(c.table);
        const QString mark = QLatin1String(c.mark);
        // An older file's code with a blank after it, and one stored as typed.
        exec(QStringLiteral("insert into %1(%2,tablecode,name,useflag)values(9001,?1,'旧甲',0),(9002,?2,'旧乙',0)")
                 .arg(QLatin1String(c.table), QLatin1String(c.keyField)),
             {mark + QStringLiteral("0007 "), mark + QStringLiteral("0006")});
        std::unique_ptr<CatalogEditor> editor = open(c);
        const struct {
            QString typed;
            QString stored;  // empty: refused
        } cases[] = {
            {mark + QStringLiteral("0007"), QString()},
            {QStringLiteral("\t") + mark.toLower() + QStringLiteral("0007"), QString()},
            {mark + QStringLiteral("0006 "), QString()},
            {QStringLiteral(" ") + mark + QStringLiteral("0006"), QString()},
            {mark.toLower() + QStringLiteral("0006　"), QString()},
            {QStringLiteral("　") + mark + QStringLiteral("0008\t"), mark + QStringLiteral("0008")},
            {FullWidth(mark) + QStringLiteral("0007"), QString()},
            {FullWidth(mark.toLower() + QStringLiteral("0006")), QString()},
            {mark + QStringLiteral("00\u200b06"), QString()},
            {QStringLiteral("\ufeff") + mark + QStringLiteral("0006\u2060"), QString()},
            {QStringLiteral("\u200c") + mark + QStringLiteral("0007\u200d"), QString()},
            {FullWidth(mark + QStringLiteral("0009")) + QStringLiteral("\u200b"), mark + QStringLiteral("0009")},
        };
        int number = 0;
        for (const auto &typed : cases) {
            const QString name = QStringLiteral("新%1").arg(++number);
            script.clear();
            editor->Edit1->setText(name);
            editor->Edit3->setText(typed.typed);
            click(editor->BitBtn1);
            if (typed.stored.isEmpty()) {
                EXPECT_EQ(script.texts(), QStringList{c.newRefusal}) << typed.typed.toStdString();
                EXPECT_EQ(storedCode(c, name), QString());
            } else {
                EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
                EXPECT_EQ(storedCode(c, name), typed.stored);
            }
        }
        EXPECT_EQ(BuildBillCodeOnNewConnection(c.rule), mark + QStringLiteral("0010"));

        // An edit: a code left alone keeps its blank; a look-alike of another record's code is refused.
        editor = open(c, 9001);
        ASSERT_EQ(editor->Edit3->text(), mark + QStringLiteral("0007 "));
        editor->Edit4->setText(QStringLiteral("12345"));
        click(editor->BitBtn2);
        EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
        EXPECT_EQ(storedCode(c, QStringLiteral("旧甲")), mark + QStringLiteral("0007 "));
        editor = open(c, 9001);
        editor->Edit3->setText(mark.toLower() + QStringLiteral("0006 "));
        click(editor->BitBtn2);
        EXPECT_EQ(script.texts(), QStringList{c.editRefusal});
        EXPECT_EQ(storedCode(c, QStringLiteral("旧甲")), mark + QStringLiteral("0007 "));
        editor.reset();
    }
}

// A stored code and name longer than their boxes (written by an import or an older program) are
// shown whole and kept by a save that changed something else.
TEST_F(TypedCodesTest, AnEditKeepsValuesLongerThanTheirBoxes)
{
    const QString longCode = QStringLiteral("C-") + QString(60, u'7');
    const QString longName = QString(230, u'名');
    for (const CatalogCase &c : Catalogs()) {
        SCOPED_TRACE(c.table);
        exec(QStringLiteral("insert into %1(%2,tablecode,name,useflag)values(9003,?1,?2,0)")
                 .arg(QLatin1String(c.table), QLatin1String(c.keyField)),
             {longCode, longName});
        std::unique_ptr<CatalogEditor> editor = open(c, 9003);
        EXPECT_EQ(editor->Edit3->text(), longCode);
        EXPECT_EQ(editor->Edit1->text(), longName);
        editor->Edit4->setText(QStringLiteral("67890"));
        click(editor->BitBtn2);
        EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
        EXPECT_EQ(storedCode(c, longName), longCode) << "code and name kept whole";
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where tablecode=?1").arg(QLatin1String(c.table)), {longCode})
                      .toInt(),
                  1);
    }
}

// A new record left without a code takes the rule's next code beside a stored code that is empty
// in plain form (empty, blanks, a zero-width mark kept from an older file): the code the rule makes
// is the one checked.
TEST_F(TypedCodesTest, AnEmptyCodeBoxTakesTheRulesCodeBesideAStoredEmptyCode)
{
    for (const CatalogCase &c : Catalogs()) {
        SCOPED_TRACE(c.table);
        exec(QStringLiteral("insert into %1(%2,tablecode,name,useflag)values(9011,'','旧1',0),(9012,'  ','旧2',0),"
                            "(9013,?1,'旧3',0)")
                 .arg(QLatin1String(c.table), QLatin1String(c.keyField)),
             {QStringLiteral("\u200b")});
        const QString next = BuildBillCodeOnNewConnection(c.rule);
        ASSERT_TRUE(next.startsWith(QLatin1String(c.mark)));
        std::unique_ptr<CatalogEditor> editor = open(c);
        script.clear();
        editor->Edit1->setText(QStringLiteral("新无编号"));
        editor->Edit3->setText(QStringLiteral(" "));
        click(editor->BitBtn1);
        EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
        EXPECT_EQ(storedCode(c, QStringLiteral("新无编号")), next);
        editor.reset();
    }
}
