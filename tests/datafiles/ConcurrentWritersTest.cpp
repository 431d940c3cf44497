/*
 * Starts several writer processes on one fresh data file and checks that every slip is saved with
 * a number of its own. The parent test creates the files, passes their folder on through an
 * environment variable and runs this same test program again, filtered to the writer test. Each
 * child points its data connection at the shared file and saves from several threads at once.
 * Children answer through their exit code, after which the parent counts slips, numbers and lines.
 */
#include "core/data/SaveEngine.h"
#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"
#include "core/common/TextHelpers.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

const char *const WriterFolderVariable = "PAYLUMO_TEST_WRITER_FOLDER";
constexpr int Processes = 4;
constexpr int ThreadsPerProcess = 4;
// Each thread saves SlipsPerProcess / ThreadsPerProcess slips, here 25, so the first must stay a
// multiple of the second: with 3 threads only 99 would be saved and the counts would fail.
constexpr int SlipsPerProcess = 100;

SaveRequest newSlipRequest(int number)
{
    db::MemTable lines;
    lines.addField(QStringLiteral("saledetailid"), db::FieldType::Integer);
    lines.addField(QStringLiteral("saleid"), db::FieldType::Integer);
    lines.addField(QStringLiteral("name"), db::FieldType::Text);
    lines.addField(QStringLiteral("qty"), db::FieldType::Float);
    lines.addField(QStringLiteral("amt"), db::FieldType::Float);
    // The amounts are 10.5, 21 and 31.5, which add up to the 63 sent as totalamt below.
    for (int line = 1; line <= 3; ++line) {
        lines.append();
        lines.setFieldValue(QStringLiteral("name"), QStringLiteral("电费%1").arg(line));
        lines.setFieldValue(QStringLiteral("qty"), line);
        lines.setFieldValue(QStringLiteral("amt"), line * 10.5);
        lines.post();
    }
    SaveRequest request;
    AddJsonPair(request, QStringLiteral("modalflag"), QStringLiteral("1"));
    AddJsonPair(request, QStringLiteral("billflag"), QStringLiteral("0"));
    AddJsonPair(request, QStringLiteral("updateflag"), QStringLiteral("1"));
    AddJsonPair(request, QStringLiteral("m_tbname"), QStringLiteral("ss_sale"));
    AddJsonPair(request, QStringLiteral("m_fldname"), QStringLiteral("billdate,billtype,kh_name,totalamt"));
    // The values follow the order of m_fldname. The name is placed inside quoted SQL text, hence
    // the escaping.
    AddJsonPair(request, QStringLiteral("m_content"),
                QStringLiteral("'2024-05-15',0,'%1',63").arg(EscapeSqlText(QStringLiteral("收款人%1").arg(number))));
    AddJsonPair(request, QStringLiteral("m_pkname"), QStringLiteral("saleid"));
    request.insert(QStringLiteral("m_pkid"), 0.0);
    AddJsonPair(request, QStringLiteral("m_billcodde"), QString());
    AddJsonPair(request, QStringLiteral("m_billid"), QStringLiteral("4"));
    AddJsonPair(request, QStringLiteral("d_tbcnt"), QStringLiteral("1"));
    AddJsonPair(request, QStringLiteral("m_checkfld"), QString());
    BuildDetailChangeSet(lines, request, 0, QStringLiteral("ss_saledetail"), QStringLiteral("saledetailid"));
    return request;
}

} // namespace

// The writer side: runs only inside a process started by the test below.
TEST(ConcurrentWriters, WriterProcess)
{
    const QString folder = qEnvironmentVariable(WriterFolderVariable);
    // A skipped test also exits with 0, so the parent needs its row counts to notice writers that
    // saved nothing.
    if (folder.isEmpty())
        GTEST_SKIP() << "started by FourProcessesOnAFreshFileRefuseNoSlip";
    InitFixedGlobals();
    BuildConnDefNames(NewGuidText());
    AppPath = folder;
    db::ReplaceConnections({{DataConnDefName, {DataFilePath(folder), DatabasePassword(), false}}});
    PublishSession(SessionInfo());
    PublishSettings(SystemSettings());
    PublishCompany(CompanyInfo());
    PublishBillDefaults(BillDefaults());

    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < ThreadsPerProcess; ++t) {
        // The thread number is captured by value because the loop changes it while the threads
        // run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < SlipsPerProcess / ThreadsPerProcess; ++i) {
                // Thread 2 numbers its slips 2000 to 2024, so names differ within a process but
                // repeat across processes.
                const SaveReply reply = SaveBillData(newSlipRequest(t * 1000 + i));
                if (!reply.value(QStringLiteral("msg")).toString().isEmpty())
                    ++refused;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(refused, 0);
}

TEST(ConcurrentWriters, FourProcessesOnAFreshFileRefuseNoSlip)
{
    QTemporaryDir dir;
    // The files exist before any writer starts, so the processes compete over saving and not over
    // creating them.
    ASSERT_EQ(CreateMissingDataFiles(dir.path()), QString());
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int p = 0; p < Processes; ++p) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(WriterFolderVariable), dir.path());
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=ConcurrentWriters.WriterProcess")});
        writers.push_back(std::move(process));
    }
    for (auto &process : writers) {
        ASSERT_TRUE(process->waitForFinished(280000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAll().right(3000).toStdString();
    }
    db::DefineConnection(QStringLiteral("writers"), {DataFilePath(dir.path()), DatabasePassword(), false});
    {
        db::Connection connection(QStringLiteral("writers"));
        EXPECT_EQ(connection.scalar(QStringLiteral("select count(*) from ss_sale")).toInt(), Processes * SlipsPerProcess);
        // Two slips sharing a number would still give 400 rows, but fewer than 400 distinct
        // numbers.
        EXPECT_EQ(connection.scalar(QStringLiteral("select count(distinct billcode) from ss_sale")).toInt(),
                  Processes * SlipsPerProcess);
        EXPECT_EQ(connection.scalar(QStringLiteral("select count(*) from ss_saledetail")).toInt(),
                  Processes * SlipsPerProcess * 3);
    }
    db::ClearConnections();
}
