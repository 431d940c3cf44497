#include "platform/sys/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {

// xdg-open starts whatever the desktop opens a target with and says within moments when there is
// none; one still running after this long is taken as opening it (a browser started in its place).
constexpr int OpenerVerdictMs = 2500;

QMutex openerMutex;
std::function<bool(const QString &)> &replacedOpener()
{
    static std::function<bool(const QString &)> opener;
    return opener;
}

std::function<bool(const QString &, const QStringList &)> &replacedStarter()
{
    static std::function<bool(const QString &, const QStringList &)> starter;
    return starter;
}
// Runs opener on target and waits for its verdict with the event loop running (user input held
// back, so no second command starts meanwhile): false when it could not start, or ended in failure.
bool RunOpener(const QString &opener, const QString &target)
{
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({target});
    // The opener's reason for failing goes where this program's own messages go.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    QEventLoop wait;
    QTimer::singleShot(OpenerVerdictMs, &wait, &QEventLoop::quit);
    QObject::connect(process, &QProcess::finished, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    if (process->state() == QProcess::NotRunning) {
        const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        delete process;
        return opened;
    }
    // Still opening: it ends on its own time, and this program never stops it.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
}

} // namespace

bool OpenWithShell(const QString &target)
{
    std::function<bool(const QString &)> opener;
    {
        QMutexLocker lock(&openerMutex);
        opener = replacedOpener();
    }
    if (opener)
        return opener(target);
    const QFileInfo file(target);
    // Without xdg-open, Qt knows the desktops' own openers; it only learns whether one started.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty())
        return QDesktopServices::openUrl(file.exists() ? QUrl::fromLocalFile(target) : QUrl(target));
    return RunOpener(xdgOpen, file.exists() ? file.absoluteFilePath() : target);
}

QString CannotOpenText(const QString &target)
{
    const QFileInfo info(target);
    if (info.isDir())
        return QStringLiteral("本机没有可以打开文件夹的程序！请手动打开：\n") + QDir::toNativeSeparators(info.absoluteFilePath());
    if (info.exists())
        return QStringLiteral("本机没有可以打开此文件的程序！请手动打开：\n") + QDir::toNativeSeparators(info.absoluteFilePath());
    return QStringLiteral("本机没有可以打开网址的程序！请在浏览器中打开：\n") + target;
}

void SetShellOpener(std::function<bool(const QString &)> opener)
{
    QMutexLocker lock(&openerMutex);
    replacedOpener() = std::move(opener);
}

bool StartDetachedProgram(const QString &program, const QStringList &arguments)
{
    std::function<bool(const QString &, const QStringList &)> starter;
    {
        QMutexLocker lock(&openerMutex);
        starter = replacedStarter();
    }
    if (starter)
        return starter(program, arguments);
    return QProcess::startDetached(program, arguments);
}

void SetProgramStarter(std::function<bool(const QString &, const QStringList &)> starter)
{
    QMutexLocker lock(&openerMutex);
    replacedStarter() = std::move(starter);
}
