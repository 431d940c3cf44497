/*
 * Runs outside programs to their end and turns every way of failing into one text, so callers test
 * a single field. Python scripts and the text helper both go through RunExternalTool, which
 * starts, feeds, waits and collects in that order.
 */
#include "tests/support/ExternalTool.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

ToolRun RunExternalTool(const QString &program, const QStringList &arguments, const QByteArray &input, int timeoutMs)
{
    ToolRun run;
    QProcess process;
    process.start(program, arguments);
    // The time limit applies to the start and to the run separately.
    if (!process.waitForStarted(timeoutMs)) {
        run.failure = QStringLiteral("%1 did not start: %2").arg(program, process.errorString());
        return run;
    }
    process.write(input);
    // Without this, a program that reads its input to the end would wait until the time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits for the killed program to go before the QProcess object is destroyed.
        process.waitForFinished();
        run.failure = QStringLiteral("%1 did not end within %2 ms").arg(program).arg(timeoutMs);
        return run;
    }
    run.output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit)
        run.failure = QStringLiteral("%1 crashed").arg(program);
    else if (process.exitCode() != 0)
        run.failure = QStringLiteral("%1 ended with exit code %2").arg(program).arg(process.exitCode());
    if (!run.failure.isEmpty())
        run.failure += QStringLiteral(": ") + QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString ExternalToolText(const QString &program, const QStringList &arguments)
{
    const ToolRun run = RunExternalTool(program, arguments);
    if (!run.failure.isEmpty()) {
        ADD_FAILURE() << run.failure.toStdString() << "\narguments: " << arguments.join(QLatin1Char(' ')).toStdString();
        return QString();
    }
    return QString::fromUtf8(run.output);
}

QString PythonInterpreter()
{
    const QString debians = QStringLiteral("/usr/bin/python3");
    return QFileInfo::exists(debians) ? debians : QStringLiteral("python3");
}

ToolRun RunPythonScript(const QString &script, const QStringList &arguments, int timeoutMs)
{
    // The argument "-" makes Python read the script from standard input; the script finds its own
    // arguments from sys.argv[1] on.
    return RunExternalTool(PythonInterpreter(), QStringList{QStringLiteral("-")} + arguments, script.toUtf8(), timeoutMs);
}
