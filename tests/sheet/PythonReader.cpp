#include "PythonReader.h"

#include <QFileInfo>
#include <QProcess>

QJsonDocument RunPython(const QString &script, const QStringList &arguments, QString *error)
{
    // A user-level interpreter earlier on PATH may lack the distribution's packages.
    const QString interpreter = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                     : QStringLiteral("python3");
    QProcess process;
    process.start(interpreter, QStringList{QStringLiteral("-c"), script} + arguments);
    if (!process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QString::fromUtf8(process.readAllStandardError()) + process.errorString();
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(process.readAllStandardOutput(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        *error = parseError.errorString();
    return doc;
}
