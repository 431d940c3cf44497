#include "core/shell/HelpFile.h"

#include "core/session/Globals.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/OpenOrTell.h"

#include <QDir>
#include <QFile>

QString HelpFilePath()
{
    const QDir folder(AppPath);
    // The manual this program ships is the HTML one; a CHM or Word manual put beside it wins.
    for (const QString &name : {QStringLiteral("使用说明.CHM"), QStringLiteral("使用说明.doc"), QStringLiteral("使用说明.html")}) {
        const QString path = folder.filePath(name);
        if (QFile::exists(path))
            return path;
    }
    return QString();
}

void OpenHelpFile()
{
    const QString path = HelpFilePath();
    if (path.isEmpty())
        ShowInfoBox(QStringLiteral("使用说明文件不存在！"));
    else
        OpenWithShellOrTell(path);
}
