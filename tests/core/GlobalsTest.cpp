/*
 * Checks that InitGlobals() builds three connection names around one fresh GUID per call, and that
 * settings and session begin with their defaults.
 */
#include "core/session/Globals.h"

#include <gtest/gtest.h>

TEST(Globals, ConnectionDefinitionNamesShareOneGuidAndEndInPrefixAndVersion)
{
    InitGlobals();
    const QString first = DataConnDefName;
    // A GUID in braces has 38 characters: 32 hex digits, 4 hyphens and 2 braces.
    EXPECT_EQ(first.size(), 38 + QStringLiteral("_Pool_Clt_DBName_13.1").size());
    EXPECT_TRUE(first.endsWith(QStringLiteral("_Pool_Clt_DBName_13.1")));
    EXPECT_TRUE(GridCfgConnDefName.endsWith(QStringLiteral("_Pool_Clt_GridCfg_13.1")));
    EXPECT_TRUE(UpdateCfgConnDefName.endsWith(QStringLiteral("_Pool_Clt_UpdateCfg_13.1")));
    EXPECT_EQ(first.left(38), GridCfgConnDefName.left(38));
    EXPECT_EQ(first.left(38), UpdateCfgConnDefName.left(38));

    InitGlobals();
    EXPECT_NE(first, DataConnDefName) << "every run makes a new GUID";
}

TEST(Globals, SnapshotsStartAtTheirStartValues)
{
    EXPECT_EQ(CurrentSettings().PageSize, 30);
    EXPECT_FALSE(CurrentSettings().PrintMergedFlag);
    EXPECT_TRUE(CurrentSession().OperatorName.isEmpty());
}
