#include "SampleSheet.h"

#include "platform/sheet/Workbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>

// A write into a folder that cannot hold files reports why and leaves nothing behind.
namespace {

const struct {
    const char *name;
    std::function<QString(const QString &)> write;
} writers[] = {
    {"xlsx", [](const QString &p) { return sheet::WriteXlsx(p, {SampleSheet()}); }},
    {"xls", [](const QString &p) { return sheet::WriteXls(p, {SampleSheet()}); }},
    {"txt", [](const QString &p) { return sheet::WriteText(p, SampleSheet()); }},
    {"html", [](const QString &p) { return sheet::WriteHtml(p, SampleSheet()); }},
    {"xml", [](const QString &p) { return sheet::WriteXml(p, SampleSheet()); }},
};

TEST(SheetWriteFailure, UnwritableFolderIsReportedAndNothingIsLeft)
{
    QTemporaryDir dir;
    // A plain file where the folder should be refuses new entries, even to the superuser.
    const QString blocker = dir.filePath(QStringLiteral("not-a-folder"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    for (const auto &writer : writers) {
        for (const QString &folder : {blocker, dir.filePath(QStringLiteral("missing"))}) {
            const QString path = folder + QStringLiteral("/out.") + QLatin1String(writer.name);
            const QString failure = writer.write(path);
            EXPECT_FALSE(failure.isEmpty()) << writer.name;
            EXPECT_FALSE(QFileInfo::exists(path)) << writer.name;
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("not-a-folder")});
}

} // namespace
