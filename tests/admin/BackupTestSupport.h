#pragma once

#include "core/datamodule/Clt_DM2.h"
#include "tests/support/TempProgramFolder.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

// A program folder with a data module (the backup settings' home) and an operator, for the
// backup, delivery and restore tests.
class BackupTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString appFile(const QString &relative) const;
    // Adds count slips with the next keys, each in a transaction of its own.
    void addSlips(int count);
    // Rows of table in the live data file.
    int liveCount(const QString &table) const;
    // Rows of table in the data file at path.
    static int fileCount(const QString &path, const QString &table);
    // Writes a file (and its folders).
    static void writeFile(const QString &path, const QByteArray &data);

    TempProgramFolder folder;
    std::unique_ptr<TClt_DM1> module;
};

// Writes at archive a zip as the backup engine makes it, holding a copy of the live data file made
// to look as a program of schema version left it (MakeOlderDataFile). Returns the objects taken
// away, which bringing the copy up must make again.
QStringList WriteArchiveOfVersion(const QString &archive, int version);
// The schema version stored in the data file at path.
QString StoredDataVersion(const QString &path);

// True when text is said in Chinese: no Latin letter outside the “quoted” names and causes (and the
// name of the zip format).
bool SaidInChinese(const QString &text);

// Entry names of the zip at path with, for each, whether its UTF-8 flag is set and it is deflated
// ("name|utf8|deflate"), as Python's zipfile reads them.
QStringList ZipEntriesSeenByPython(const QString &path);
// Writes a zip at path with the given entries (name → content) through Python's zipfile, which
// takes any name, so tests can build hostile archives.
void WriteZipWithPython(const QString &path, const QList<QPair<QString, QByteArray>> &entries);
