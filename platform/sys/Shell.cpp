#include "platform/sys/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

namespace {
QMutex openerMutex;
std::function<bool(const QString &)> &replacedOpener()
{
    static std::function<bool(const QString &)> opener;
    return opener;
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

void SetShellOpener(std::function<bool(const QString &)> opener)
{
    QMutexLocker lock(&openerMutex);
    replacedOpener() = std::move(opener);
}
