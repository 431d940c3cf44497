/*
 * Checks the daily error log byte by byte: its name, its UTF-16 encoding and the form of its
 * entries. The fixture points AppPath at a temporary folder, WriteErrorLog appends to
 * ErrorLog/<day>.txt below it, and the tests read that file back raw or through ErrorLogFileText.
 * A FixedClock set before the write decides both the time stamp and the day in the file name, so
 * the expected entries can be spelled out in full.
 */
#include "core/common/ErrorLog.h"
#include "core/session/Globals.h"
#include "platform/sys/Clock.h"
#include "tests/support/ErrorLogText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// A temporary program folder for the duration of one test.
class ErrorLogTest : public ::testing::Test
{
protected:
    // AppPath is a global that outlives the test, so its old value is kept here and put back in
    // TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_savedAppPath = AppPath;
        AppPath = m_dir.path();
    }
    void TearDown() override { AppPath = m_savedAppPath; }

    QString logPath(const QString &day) const { return m_dir.filePath(QStringLiteral("ErrorLog/") + day + ".txt"); }

    // A missing file reads as empty, so the comparison fails instead of the read.
    static QByteArray readBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Two bytes per UTF-16 unit, low byte first on any host: "A" becomes 41 00. No byte-order mark
    // is added, so callers put FF FE in front where the file begins.
    static QByteArray utf16(const QString &text)
    {
        QByteArray bytes(text.size() * 2, Qt::Uninitialized);
        qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data());
        return bytes;
    }

    QTemporaryDir m_dir;
    QString m_savedAppPath;
};

} // namespace

TEST_F(ErrorLogTest, FirstEntryOfTheDayCreatesFolderAndFileWithOneByteOrderMark)
{
    FixedClock clock(QDateTime(QDate(2023, 7, 27), QTime(10, 15, 2)));
    ASSERT_FALSE(QDir(m_dir.filePath(QStringLiteral("ErrorLog"))).exists());

    WriteErrorLog(0, -1, 0, QStringLiteral("A_10000"), QStringLiteral("no such table: aa_staff(select * from aa_staff)"));
    const QString first = QStringLiteral("[2023-07-27 10:15:02] [A_10000] [0_-1_0] no such table: aa_staff(select * from aa_staff)\r\n");
    EXPECT_EQ(readBytes(logPath(QStringLiteral("2023-07-27"))), QByteArray("\xFF\xFE") + utf16(first));

    // Still the same day, so the entry must be appended to the existing file without a second
    // byte-order mark; two seconds later the day has changed.
    clock.set(QDateTime(QDate(2023, 7, 27), QTime(23, 59, 59)));
    WriteErrorLog(0, 17, -1, QStringLiteral("U_10001"), QStringLiteral("磁盘已满"));
    const QString second = QStringLiteral("[2023-07-27 23:59:59] [U_10001] [0_17_-1] 磁盘已满\r\n");
    EXPECT_EQ(readBytes(logPath(QStringLiteral("2023-07-27"))), QByteArray("\xFF\xFE") + utf16(first + second));

    clock.set(QDateTime(QDate(2023, 7, 28), QTime(0, 0, 1)));
    WriteErrorLog(0, -1, -1, QStringLiteral("W_10001"), QStringLiteral("timeout"));
    EXPECT_EQ(readBytes(logPath(QStringLiteral("2023-07-28"))),
              QByteArray("\xFF\xFE") + utf16(QStringLiteral("[2023-07-28 00:00:01] [W_10001] [0_-1_-1] timeout\r\n")))
        << "a new day starts a new file";
}

TEST_F(ErrorLogTest, RollbackMarkerIsNotLoggedButTextContainingItIs)
{
    FixedClock clock(QDateTime(QDate(2023, 7, 27), QTime(8, 0, 0)));
    // The text is dropped only if it equals the marker as a whole, and then not even the file is
    // created.
    WriteErrorLog(0, -1, 0, QStringLiteral("B_10000"), QStringLiteral("自定义异常处理"));
    EXPECT_FALSE(QFile::exists(logPath(QStringLiteral("2023-07-27"))));
    WriteErrorLog(0, -1, 0, QStringLiteral("B_10000"), QStringLiteral("自定义异常处理 以外"));
    EXPECT_TRUE(ErrorLogFileText(readBytes(logPath(QStringLiteral("2023-07-27")))).endsWith(QStringLiteral("自定义异常处理 以外\r\n")));
}

TEST_F(ErrorLogTest, LongEntriesAreWrittenWhole)
{
    FixedClock clock(QDateTime(QDate(2023, 7, 27), QTime(8, 0, 0)));
    // 70000 characters are more than a 16-bit length can count (65535), and a cut anywhere would
    // lose the END.
    const QString message = QString(70000, QChar(u'错')) + QStringLiteral("END");
    WriteErrorLog(0, -1, -1, QStringLiteral("C_10000"), message);
    EXPECT_EQ(ErrorLogFileText(readBytes(logPath(QStringLiteral("2023-07-27")))),
              QStringLiteral("[2023-07-27 08:00:00] [C_10000] [0_-1_-1] ") + message + QStringLiteral("\r\n"));
}

TEST_F(ErrorLogTest, ConcurrentWritersNeverInterleaveEntries)
{
    FixedClock clock(QDateTime(QDate(2023, 7, 27), QTime(9, 30, 0)));
    QList<QThread *> threads;
    for (int t = 0; t < 2; ++t) {
        // t is captured by value because the loop variable is gone when the thread runs. create()
        // does not start the thread; starting both only after the loop gives them a chance to
        // overlap.
        threads.append(QThread::create([t] {
            for (int i = 0; i < 200; ++i)
                WriteErrorLog(t, i, 0, QStringLiteral("A_10001"), QStringLiteral("线程%1第%2条").arg(t).arg(i));
        }));
    }
    for (QThread *thread : threads)
        thread->start();
    for (QThread *thread : threads) {
        // The wait has to come before the delete, because destroying a QThread that is still
        // running aborts the program.
        thread->wait();
        delete thread;
    }

    const QByteArray bytes = readBytes(logPath(QStringLiteral("2023-07-27")));
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    const QString text = ErrorLogFileText(bytes);
    EXPECT_FALSE(text.contains(QChar(0xFEFF))) << "only one byte-order mark";
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The last entry ends in a line break too, so split leaves one empty piece; without it 2 x 200
    // entries remain.
    ASSERT_EQ(lines.takeLast(), QString());
    ASSERT_EQ(lines.size(), 400);
    QSet<QString> seen;
    for (const QString &line : lines)
        seen.insert(line);
    // With exactly 400 lines, finding all 400 different entries means that none was lost, doubled
    // or mixed; their order is left open. The first arg() fills both %1, the second both %2.
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 200; ++i)
            EXPECT_TRUE(seen.contains(QStringLiteral("[2023-07-27 09:30:00] [A_10001] [%1_%2_0] 线程%1第%2条").arg(t).arg(i)));
}

TEST_F(ErrorLogTest, UnwritableLogFolderIsSwallowed)
{
    // A plain file where the folder should be: the entry is lost, the caller goes on.
    QFile blocker(m_dir.filePath(QStringLiteral("ErrorLog")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    WriteErrorLog(0, -1, 0, QStringLiteral("A_10000"), QStringLiteral("x"));
    EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile());
}
