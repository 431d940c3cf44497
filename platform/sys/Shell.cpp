#include "platform/sys/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QUrl>

namespace {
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
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(target) : QUrl(target);
    return QDesktopServices::openUrl(url);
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
