/*
 * Builds the process-wide state a test needs around a temporary folder. The constructor copies the
 * master files in, then defines the connections on the copies and publishes default values;
 * setOperator may replace the session afterwards. AppPath, the connection definitions and the
 * published values are global, so two of these objects alive at once would overwrite each other's
 * state.
 */
#include "tests/support/TempProgramFolder.h"

#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"
#include "core/common/TextHelpers.h"
#include "platform/db/Connection.h"

#include <QDir>
#include <QFile>
#include <memory>
#include <stdexcept>

namespace {
// Writing and keying three files from their scripts costs far more than copying them, so the files
// are made once per test process and every fixture gets copies of the closed files.
const QString &MasterFolder()
{
    static std::unique_ptr<QTemporaryDir> master;
    static QString path;
    if (!master) {
        master = std::make_unique<QTemporaryDir>();
        if (!master->isValid())
            throw std::runtime_error("cannot create a temporary folder for the master data files");
        const QString reason = CreateMissingDataFiles(master->path());
        if (!reason.isEmpty())
            throw std::runtime_error("cannot write the master data files: " + reason.toStdString());
        path = master->path();
    }
    return path;
}

// QFile::copy does not overwrite, so a target that is there already throws as well.
void CopyFileOrThrow(const QString &from, const QString &to)
{
    if (!QFile::copy(from, to))
        throw std::runtime_error("cannot copy " + from.toStdString() + " to " + to.toStdString());
    // The copy must stay writable for the data file even when the source was not.
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}
} // namespace

TempProgramFolder::TempProgramFolder()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary program folder");
    InitFixedGlobals();
    // The new GUID text gives this fixture's definitions names of their own, so the names must be
    // built before the DefineConnection calls use them.
    BuildConnDefNames(NewGuidText());
    AppPath = QDir::cleanPath(m_dir.path());

    const QString master = MasterFolder();
    CopyFileOrThrow(DataFilePath(master), DataFilePath(AppPath));
    CopyFileOrThrow(GridFilePath(master), GridFilePath(AppPath));
    CopyFileOrThrow(UpdateFilePath(master), UpdateFilePath(AppPath));

    db::ClearConnections();
    const QString key = DatabasePassword();
    db::DefineConnection(DataConnDefName, {DataFilePath(AppPath), key, false});
    db::DefineConnection(GridCfgConnDefName, {GridFilePath(AppPath), key, true});
    db::DefineConnection(UpdateCfgConnDefName, {UpdateFilePath(AppPath), key, true});

    PublishSession(SessionInfo());
    PublishSettings(SystemSettings());
    PublishCompany(CompanyInfo());
    PublishBillDefaults(BillDefaults());
}

TempProgramFolder::~TempProgramFolder()
{
    // Runs before m_dir is destroyed, so the connections are closed by the time the folder is
    // deleted.
    db::ClearConnections();
    AppPath.clear();
}

QString TempProgramFolder::path() const
{
    return QDir::cleanPath(m_dir.path());
}

// Starts from a new SessionInfo, so whatever an earlier call set and this one does not goes back
// to its default.
void TempProgramFolder::setOperator(const QString &name, bool administrator)
{
    SessionInfo session;
    session.OperatorName = name;
    session.OperatorRole = administrator ? QStringLiteral("管理员权限") : QStringLiteral("其他权限");
    db::Connection connection(DataConnDefName);
    // Names may repeat in aa_staff; the row with the lowest staffid is taken, so the result does
    // not depend on the order of the rows.
    db::Statement query = connection.prepare(
        QStringLiteral("select staffid,department_name from aa_staff where name=?1 order by staffid limit 1"));
    query.bind(1, name);
    if (query.next()) {
        session.OperatorStaffId = query.value(0).toInt();
        session.OperatorDepartment = query.value(1).toString();
    }
    PublishSession(session);
}
