/*
 * Checks how the label captions and font sizes of a form follow the column rows configured for it.
 * A LabelLayout is loaded, ApplyLabelConfig puts it on a LabelForm, and the labels are read back.
 * A label is looked up by its text without the closing "：" among the default captions of the rows,
 * and gets the configured caption with the "：" put back. Tests that need an operator's own layout
 * save it first and only then load and apply.
 */
#include "GridCfgFixture.h"

#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"
#include "core/grid/GridConfig.h"
#include "platform/db/Connection.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace {

const QString TestForm = QStringLiteral("测试表单");

// A form with labels of every kind ApplyLabelConfig meets.
struct LabelForm {
    QWidget form;
    QLabel *unit;
    QLabel *payee;     // inside a nested panel
    QLabel *bank;
    QLabel *remark;    // its row is hidden by default
    QLabel *unlisted;  // no row
    QLabel *title;     // LB_BillTitle
    QLabel *fixed;     // LB_Fixed...
    QLabel *hidden;

    LabelForm()
    {
        auto *layout = new QVBoxLayout(&form);
        auto add = [&](QWidget *parent, const char *name, const QString &text) {
            auto *label = new QLabel(text, parent);
            label->setObjectName(QLatin1String(name));
            QFont font = label->font();
            // 11 points is none of the sizes expected after relabelling (9, 7 and 6), so a label
            // that was left alone can be told from one that was captioned.
            font.setPointSize(11);
            label->setFont(font);
            if (parent == &form)
                layout->addWidget(label);
            return label;
        };
        unit = add(&form, "LB_Unit", QStringLiteral("单位："));
        // payee hangs under this panel and not directly under form, so ApplyLabelConfig has to
        // search deeper than the direct children to reach it.
        auto *panel = new QFrame(&form);
        layout->addWidget(panel);
        payee = add(panel, "LB_Payee", QStringLiteral("收款单位："));
        bank = add(&form, "LB_Bank", QStringLiteral("开户银行："));
        remark = add(&form, "LB_Remark", QStringLiteral("备注："));
        unlisted = add(&form, "LB_Other", QStringLiteral("经办人："));
        // This label and the next two carry the same text as unit, so a match by caption alone
        // would relabel them; only the object name or the hide() can spare them.
        title = add(&form, "LB_BillTitle", QStringLiteral("单位："));
        fixed = add(&form, "LB_Fixed2", QStringLiteral("单位："));
        hidden = add(&form, "LB_Hidden", QStringLiteral("单位："));
        // The form itself is never shown, so isVisible() is false for every label; the explicit
        // hide() is what sets this one apart.
        hidden->hide();
    }
};

class LabelConfig : public GridCfgFixture
{
protected:
    LabelConfig()
    {
        // The third argument is the caption a label is looked up by, the last one the caption it
        // gets: "单位：" on the form becomes "计量单位：".
        addDefaultRow(TestForm, QStringLiteral("unit_name"), QStringLiteral("单位"), 60, 1, true, 0,
                      QStringLiteral("计量单位"));
        addDefaultRow(TestForm, QStringLiteral("name"), QStringLiteral("收款单位"), 100, 2, true, 0,
                      QStringLiteral("收款单位名"));
        addDefaultRow(TestForm, QStringLiteral("bank_name"), QStringLiteral("开户银行"), 100, 3, true, 0,
                      QStringLiteral("开户银行名称"));
        addDefaultRow(TestForm, QStringLiteral("remark"), QStringLiteral("备注"), 100, 4, false);
    }

    // Saves the operator's own layout of the test form with the row of field hidden.
    void saveWithHidden(const QString &field)
    {
        db::MemTable rows = LoadDefaultLabelConfig(TestForm).rows;
        const int row = rows.find(QStringLiteral("s_truecolname"), field);
        rows.setValue(row, QStringLiteral("m_showflag"), false);
        // remark is hidden by default. Saved that way in an own layout it would blank its label
        // too, and the blank could not be tied to field alone.
        rows.setValue(rows.find(QStringLiteral("s_truecolname"), QStringLiteral("remark")),
                      QStringLiteral("m_showflag"), true);
        // ASSERT_EQ returns from this helper only, so after a failed save the calling test still
        // runs on.
        ASSERT_EQ(SaveGridConfig(rows, TestForm, FirstStaffId), QString());
    }
};

} // namespace

TEST_F(LabelConfig, LabelCaptionOfGivesTheConfiguredCaption)
{
    const LabelLayout layout = LoadLabelConfig(TestForm);
    EXPECT_FALSE(layout.own);
    EXPECT_EQ(LabelCaptionOf(layout, QStringLiteral("单位：")), QStringLiteral("计量单位："));
    // Without the closing "：" the text finds nothing, although there is a row for "单位".
    EXPECT_EQ(LabelCaptionOf(layout, QStringLiteral("单位")), QString());
    EXPECT_EQ(LabelCaptionOf(layout, QStringLiteral("经办人：")), QString());
}

TEST_F(LabelConfig, TheFontSizeFollowsTheLengthOfTheNewCaption)
{
    LabelForm f;
    ApplyLabelConfig(&f.form, LoadLabelConfig(TestForm));
    const struct {
        QLabel *label;
        QString caption;
        int pointSize;
    } expected[] = {
        {f.unit, QStringLiteral("计量单位："), 9},        // 5 characters
        {f.payee, QStringLiteral("收款单位名："), 7},     // 6 characters
        {f.bank, QStringLiteral("开户银行名称："), 6},    // 7 characters
        {f.remark, QStringLiteral("备注："), 9},          // hidden in the defaults, still captioned
    };
    // The "：" counts towards the length: "收款单位名" has 5 characters, with the colon 6, hence 7
    // points. remark keeps its text, so only the drop from 11 to 9 points shows that it was
    // handled.
    for (const auto &e : expected) {
        EXPECT_EQ(e.label->text(), e.caption);
        EXPECT_EQ(e.label->font().pointSize(), e.pointSize) << e.caption.toStdString();
    }
}

TEST_F(LabelConfig, FixedHiddenAndUnlistedLabelsStayAsTheyAre)
{
    LabelForm f;
    ApplyLabelConfig(&f.form, LoadLabelConfig(TestForm));
    for (QLabel *label : {f.title, f.fixed, f.hidden}) {
        EXPECT_EQ(label->text(), QStringLiteral("单位：")) << label->objectName().toStdString();
        EXPECT_EQ(label->font().pointSize(), 11);
    }
    EXPECT_EQ(f.unlisted->text(), QStringLiteral("经办人："));
}

TEST_F(LabelConfig, ApplyingAgainFindsTheLabelsByTheirOriginalCaption)
{
    LabelForm f;
    ApplyLabelConfig(&f.form, LoadLabelConfig(TestForm));
    // The label now reads "计量单位：", which is no row's default caption, so the second pass works
    // only if the text from before the first one is remembered.
    ApplyLabelConfig(&f.form, LoadLabelConfig(TestForm));
    EXPECT_EQ(f.unit->text(), QStringLiteral("计量单位："));
    EXPECT_EQ(f.payee->text(), QStringLiteral("收款单位名："));

    // The operator renames the column: the same form, relabelled, follows.
    db::MemTable rows = LoadDefaultLabelConfig(TestForm).rows;
    rows.setValue(rows.find(QStringLiteral("s_truecolname"), QStringLiteral("unit_name")),
                  QStringLiteral("m_colcaption"), QStringLiteral("件"));
    ASSERT_EQ(SaveGridConfig(rows, TestForm, FirstStaffId), QString());
    ApplyLabelConfig(&f.form, LoadLabelConfig(TestForm));
    EXPECT_EQ(f.unit->text(), QStringLiteral("件："));
}

TEST_F(LabelConfig, OnlyARowHiddenInTheOperatorsLayoutBlanksItsLabel)
{
    saveWithHidden(QStringLiteral("unit_name"));
    LabelForm f;
    const LabelLayout own = LoadLabelConfig(TestForm);
    EXPECT_TRUE(own.own);
    ApplyLabelConfig(&f.form, own);
    EXPECT_EQ(f.unit->text(), QString());
    EXPECT_EQ(f.remark->text(), QStringLiteral("备注："));
    EXPECT_EQ(f.payee->text(), QStringLiteral("收款单位名："));
    EXPECT_EQ(f.unlisted->text(), QStringLiteral("经办人："));

    // Back to the defaults: the blanked label gets its caption again.
    loginAs(SecondStaffId);
    ApplyLabelConfig(&f.form, LoadLabelConfig(TestForm));
    EXPECT_EQ(f.unit->text(), QStringLiteral("计量单位："));
}

TEST_F(LabelConfig, OnlyShownRowsLabelAndTheFirstByPositionWins)
{
    // Two shown twins of "单位" after it; the operator hides the first row and moves the later twin
    // in front of the earlier one.
    addDefaultRow(TestForm, QStringLiteral("unit_code"), QStringLiteral("单位"), 60, 5, true, 0,
                  QStringLiteral("单位编码"));
    addDefaultRow(TestForm, QStringLiteral("unit_id"), QStringLiteral("单位"), 60, 6, true, 0,
                  QStringLiteral("单位号"));
    db::MemTable rows = LoadDefaultLabelConfig(TestForm).rows;
    const auto set = [&rows](const char *field, const char *column, const QVariant &value) {
        rows.setValue(rows.find(QStringLiteral("s_truecolname"), QLatin1String(field)), QLatin1String(column), value);
    };
    set("unit_name", "m_showflag", false);
    set("unit_code", "m_colno", 9);
    set("unit_id", "m_colno", 8);
    ASSERT_EQ(SaveGridConfig(rows, TestForm, FirstStaffId), QString());

    const LabelLayout own = LoadLabelConfig(TestForm);
    ASSERT_TRUE(own.own);
    QStringList fields;
    for (int row = 0; row < own.rows.rowCount(); ++row)
        fields << own.rows.value(row, QStringLiteral("s_truecolname")).toString();
    // The hidden unit_name and remark are gone and the rest is ordered by m_colno: 2, 3, 8, 9.
    // That puts unit_id before unit_code, although their default positions are 6 and 5.
    EXPECT_EQ(fields, QStringList({"name", "bank_name", "unit_id", "unit_code"}));

    LabelForm f;
    ApplyLabelConfig(&f.form, own);
    EXPECT_EQ(f.unit->text(), QStringLiteral("单位号："));
    EXPECT_EQ(f.remark->text(), QString()) << "hidden without a shown twin";
    EXPECT_EQ(f.unlisted->text(), QStringLiteral("经办人："));
}

TEST_F(LabelConfig, AnUnreadableGridFileLeavesTheFormsCaptions)
{
    // Redefining the connection under the same name makes the next load look for a database file
    // that does not exist. The result must be an empty layout, which changes neither text nor
    // font.
    db::DefineConnection(GridCfgConnDefName, {folder.path() + QStringLiteral("/missing.db"), DatabasePassword(), true});
    LabelForm f;
    const LabelLayout layout = LoadLabelConfig(TestForm);
    EXPECT_EQ(layout.rows.rowCount(), 0);
    ApplyLabelConfig(&f.form, layout);
    EXPECT_EQ(f.unit->text(), QStringLiteral("单位："));
    EXPECT_EQ(f.payee->text(), QStringLiteral("收款单位："));
    EXPECT_EQ(f.unit->font().pointSize(), 11);
}
