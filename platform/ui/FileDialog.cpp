#include "platform/ui/FileDialog.h"

#include <QFileIconProvider>
#include <QFileInfo>

namespace {

// Qt's own provider asks the MIME database for every file it shows, and the database reads the
// file's first bytes whenever the name does not settle the type (a "-wal" or "-shm" file, for one).
class NameOnlyIconProvider : public QFileIconProvider
{
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }

    QIcon icon(const QFileInfo &info) const override
    {
        return QFileIconProvider::icon(info.isDir() ? QFileIconProvider::Folder : QFileIconProvider::File);
    }

    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QStringLiteral("文件夹");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
    }
};

// One provider for every dialog, never destroyed: a dialog's model may still ask it while the dialog
// itself is being torn down.
QAbstractFileIconProvider *NameOnlyIcons()
{
    static auto *provider = [] {
        auto *p = new NameOnlyIconProvider;
        p->setOptions(QAbstractFileIconProvider::DontUseCustomDirectoryIcons);
        return p;
    }();
    return provider;
}

} // namespace

FileDialog::FileDialog(QWidget *parent, const QString &caption, const QString &startPath, const QString &filter)
    : QFileDialog(parent, caption, startPath, filter)
{
    // Set before the event loop runs: the list is filled from queued results, each of which asks
    // the provider for its icon and type.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::DontUseCustomDirectoryIcons);
    setIconProvider(NameOnlyIcons());
}

QString FileDialog::choose()
{
    if (exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}
