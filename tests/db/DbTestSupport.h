#pragma once

#include "platform/db/Connection.h"

#include <QTemporaryDir>
#include <optional>
#include <gtest/gtest.h>

// A temporary folder for real encrypted data files; every definition is forgotten afterwards so
// tests never share pooled connections.
class DbFileTest : public ::testing::Test
{
protected:
    static inline const QString Key = QStringLiteral("p@ss'wörd;--");

    void TearDown() override { db::ClearConnections(); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Creates name with the key and script, defines it under name and returns its path.
    QString makeFile(const QString &name, const QString &script, bool readOnly = false)
    {
        const QString file = path(name);
        const QString failure = db::CreateDatabaseFile(file, Key, script);
        EXPECT_EQ(failure, QString());
        db::DefineConnection(name, {file, Key, readOnly});
        return file;
    }

private:
    QTemporaryDir m_dir;
};
