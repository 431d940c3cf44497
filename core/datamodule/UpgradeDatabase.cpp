#include "core/datamodule/UpgradeDatabase.h"

#include "core/common/ErrorLog.h"
#include "core/data/RunningNumberIndexes.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QRegularExpression>

namespace {
struct UpgradeStatement {
    int recid = 0;
    QString content;
    bool firstPass = true;
};

// Files of this program began at schema version 1: a stored version below it is damage, not a file
// to upgrade.
constexpr int OldestDbVersion = 1;

// A failure of the upgrade in the user's words, beside the account for the log.
struct UpgradeFailure : std::runtime_error {
    UpgradeFailure(const QString &logText, const QString &text)
        : std::runtime_error(logText.toStdString())
        , text(text)
    {
    }
    QString text;
};

// The statements to run, in order: the first pass of every version, then the second pass. Only
// versions that have statements are read, however far the stored one lies below.
QList<UpgradeStatement> ReadStatements(int storedVersion)
{
    QList<UpgradeStatement> statements;
    db::Connection update(UpdateCfgConnDefName);
    for (const bool firstPass : {true, false}) {
        db::Statement query = update.prepare(
            QStringLiteral("select recid,content from detaildb where ifnull(flag,0)=?1 and versionno>?2 and versionno<=?3 "
                           "order by versionno asc, recid asc"));
        query.bind(1, firstPass ? 1 : 0).bind(2, storedVersion).bind(3, DbVersion);
        while (query.next()) {
            const QString content = query.value(1).toString();
            if (!content.trimmed().isEmpty())
                statements.append({query.value(0).toInt(), content, firstPass});
        }
    }
    return statements;
}

// An upgrade adds columns with "alter table t add column c", which SQLite cannot make conditional.
// A file whose tables already have the column (its version row lagging behind its schema) has
// that step done: running it again would fail the whole upgrade.
bool AddsAColumnTheTableHas(db::Connection &data, const QString &statement)
{
    static const QRegularExpression addColumn(
        QStringLiteral("^\\s*alter\\s+table\\s+([A-Za-z_][A-Za-z0-9_]*)\\s+add\\s+(?:column\\s+)?([A-Za-z_][A-Za-z0-9_]*)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = addColumn.match(statement);
    if (!match.hasMatch())
        return false;
    db::Statement columns = data.prepare(QStringLiteral("pragma table_info(\"%1\")").arg(match.captured(1)));
    while (columns.next()) {
        if (columns.value(1).toString().compare(match.captured(2), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// SQLite's words for what stopped the upgrade, quoted, or the account itself for another failure.
QString QuotedCause(const std::exception &e)
{
    const auto *error = dynamic_cast<const db::Error *>(&e);
    const QString cause = error ? error->cause() : QString::fromUtf8(e.what());
    return cause.isEmpty() ? QString() : QStringLiteral("“%1”").arg(cause);
}

// The stored version as a number, from which an upgrade can start.
int StoredVersion(const QString &storedText)
{
    bool isNumber = false;
    const int stored = storedText.toInt(&isNumber);
    if (!isNumber)
        throw UpgradeFailure(QStringLiteral("stored schema version is not a number: ") + storedText,
                             QStringLiteral("数据升级失败：数据版本“%1”不是数字！").arg(storedText));
    if (stored < OldestDbVersion)
        throw UpgradeFailure(QStringLiteral("stored schema version is invalid: ") + storedText,
                             QStringLiteral("数据升级失败：数据版本“%1”无效！").arg(storedText));
    return stored;
}

// Logs e, a failure outside the statements, and says it in the user's words.
QString OtherFailure(const std::exception &e)
{
    WriteErrorLog(0, 0, -1, QStringLiteral("U_10002"), QString::fromUtf8(e.what()));
    if (const auto *failure = dynamic_cast<const UpgradeFailure *>(&e))
        return failure->text;
    const QString cause = QuotedCause(e);
    return cause.isEmpty() ? QStringLiteral("数据升级失败！") : QStringLiteral("数据升级失败：") + cause;
}
} // namespace

QString UpgradeDataFile(db::Connection &data)
{
    // The statement that failed, for the log: its recid and pass.
    int failedRecid = 0;
    bool failedFirstPass = true;
    bool statementFailed = false;
    try {
        int accountSetId = 0;
        QString storedText;
        {
            db::Statement versionRow = data.prepare(
                QStringLiteral("select accountsetid,cfgvalues from xt_accountset where typeflag=1 and cfgkey='dbver'"));
            if (!versionRow.next())
                return QString();
            accountSetId = versionRow.value(0).toInt();
            storedText = versionRow.value(1).toString().trimmed();
        }
        const int stored = StoredVersion(storedText);
        if (stored >= DbVersion)
            return QString();

        const QList<UpgradeStatement> statements = ReadStatements(stored);
        db::Transaction transaction(data);
        for (const UpgradeStatement &statement : statements) {
            failedRecid = statement.recid;
            failedFirstPass = statement.firstPass;
            statementFailed = true;
            if (!AddsAColumnTheTableHas(data, statement.content))
                data.execScriptInTransaction(statement.content);
            statementFailed = false;
        }
        data.exec(QStringLiteral("update xt_accountset set cfgvalues=?1 where accountsetid=?2"),
                  {QString::number(DbVersion), accountSetId});
        transaction.commit();
        return QString();
    } catch (const std::exception &e) {
        if (!statementFailed)
            return OtherFailure(e);
        WriteErrorLog(0, failedRecid, -1, failedFirstPass ? QStringLiteral("U_10000") : QStringLiteral("U_10001"),
                      QString::fromUtf8(e.what()));
        const QString cause = QuotedCause(e);
        return QStringLiteral("升级语句 %1 执行失败").arg(failedRecid) + (cause.isEmpty() ? QStringLiteral("！") : u'：' + cause);
    }
}

namespace {
// The running-number indexes follow the rules: a file brought up, restored or made new gets those
// its rules read. Without them the next number is only slower to find, so a failure is logged and
// the next start tries again.
void KeepRunningNumberIndexesOfTheDataFile()
{
    try {
        db::Connection data(DataConnDefName);
        db::Transaction transaction(data);
        KeepRunningNumberIndexes(data);
        transaction.commit();
    } catch (const std::exception &e) {
        WriteErrorLog(0, 0, -1, QStringLiteral("U_10004"), QString::fromUtf8(e.what()));
    }
}
} // namespace

QString UpgradeDatabase()
{
    QString failure;
    try {
        db::Connection data(DataConnDefName);
        failure = UpgradeDataFile(data);
    } catch (const std::exception &e) {
        return OtherFailure(e);
    }
    if (failure.isEmpty()) {
        try {
            db::ConvertToWriteAheadLog(DataConnDefName);
        } catch (const std::exception &) {
            // The file stays in its old journal mode and works on; the next start tries again.
        }
        KeepRunningNumberIndexesOfTheDataFile();
    }
    return failure;
}
