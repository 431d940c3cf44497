#pragma once

#include "core/common/TextHelpers.h"
#include "core/datamodule/DataFiles.h"
#include "core/session/Globals.h"
#include "platform/db/Connection.h"

#include <QTemporaryDir>

#include <stdexcept>

// A temporary program folder with fresh data files, the data and grid connection definitions
// pointing at them and the administrator logged in: what a benchmark needs before it can time the
// program's own paths.
class BenchProgramFolder
{
public:
    BenchProgramFolder()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
        InitFixedGlobals();
        BuildConnDefNames(NewGuidText());
        AppPath = m_dir.path();
        const QString reason = CreateMissingDataFiles(AppPath);
        if (!reason.isEmpty())
            throw std::runtime_error(reason.toStdString());
        db::ClearConnections();
        db::DefineConnection(DataConnDefName, {DataFilePath(AppPath), DatabasePassword(), false});
        db::DefineConnection(GridCfgConnDefName, {GridFilePath(AppPath), DatabasePassword(), true});
        SessionInfo session;
        session.OperatorName = QStringLiteral("管理员");
        session.OperatorRole = QStringLiteral("管理员权限");
        PublishSession(session);
    }
    ~BenchProgramFolder() { db::ClearConnections(); }
    BenchProgramFolder(const BenchProgramFolder &) = delete;
    BenchProgramFolder &operator=(const BenchProgramFolder &) = delete;

private:
    QTemporaryDir m_dir;
};
