/*
 * Runs a table of memo texts through CheckTemplateText against the sources PrintDesignerSources
 * returns. Only whether the returned problem is empty is compared with the table, so the wording
 * of a message can change without touching the test.
 */
#include "core/print/ReportDesign.h"
#include "platform/report/designer/ExpressionCheck.h"

#include <gtest/gtest.h>

using namespace report;

TEST(ExpressionCheck, MemoTextsAsOperatorsWriteThem)
{
    struct Case {
        const char *text;
        // True expects an empty problem, false a non-empty one.
        bool sound;
    };
    const Case cases[] = {
        {"付款单", true},
        {"[frxDBDataset1.\"收款单位\"]", true},
        {"合计：[AmtToCN(<frxDBDataset1.\"总金额\">)] 元", true},
        {"第[Page#]页 共[TotalPages#]页 [Date]", true},
        {"第[Page]页 共[TotalPages]页 第[Line]行 [Time]", true}, // the names printing also knows
        {"[Line# + 1]", true},
        {"[Pages]", false},
        {"[frxDBDataset2.\"金额\"] * 2", true},
        {"['a]b' + '[c']", true},                      // brackets inside quotes are text
        {"[1 +]", false},                              // syntax
        {"[frxDBDataset1.\"收款单位\"", false},          // bracket never closed
        {"[frxDBDataset1.\"没有的字段\"]", false},        // unknown field
        {"[frxDBDataset9.\"收款单位\"]", false},          // unknown data set
        {"[NoSuchFunction(1)]", false},
        {"[AmtToCN(<frxDBDataset1.\"总金额\">]", false}, // call left open
    };
    const DesignerSources sources = PrintDesignerSources();
    for (const Case &c : cases) {
        const QString problem = CheckTemplateText(QString::fromUtf8(c.text), sources);
        // EXPECT lets the loop go on after a mismatch, so one run reports each wrong text together
        // with the problem returned for it.
        EXPECT_EQ(problem.isEmpty(), c.sound) << c.text << " -> " << problem.toStdString();
    }
}
