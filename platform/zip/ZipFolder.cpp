/*
 * Packs a folder's files into a zip and unpacks one again, both through libzip and both reporting
 * failures as text. Packing lists the files first, then fills a temporary file inside a callback
 * handed to WriteThroughTemporaryFile. Unpacking goes over the archive twice: the first pass
 * checks names and declared sizes, the second writes, so a refused name or size leaves the folder
 * untouched. Unique pointers with libzip deleters release the archive and the open entry on an
 * early return.
 */
#include "platform/zip/ZipFolder.h"

#include "platform/sys/SaveFile.h"

#include <zip.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace archive {
namespace {

// Serves failures of zip_open, which leave only a code and no archive to ask. The text belongs to
// the error object, so it is copied before zip_error_fini.
QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString archiveErrorText(zip_t *za)
{
    return QString::fromUtf8(zip_strerror(za));
}

// Every regular file below folder, by its relative path, in a fixed order.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // Hidden files are taken too, and without FollowSymlinks the iterator does not enter linked
    // folders. Empty folders yield nothing and so get no entry.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!it.fileInfo().isSymLink())
            files << base.relativeFilePath(path);
    }
    files.sort();
    return files;
}

// Judges a name by its parts: "a/b/" gives "a" and "b" and passes, while "a//b" has an empty part
// and "a/../b" a "..", so both fail. Backslash and colon are refused because Windows reads them as
// a separator and a drive mark.
bool safeEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
        return false;
    QString body = name;
    if (body.endsWith(QLatin1Char('/')))
        body.chop(1);
    const QStringList parts = body.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

// zip_discard drops pending changes without writing them, so an early return while packing does
// not make libzip write a partial archive.
struct CloseArchive {
    void operator()(zip_t *za) const { zip_discard(za); }
};
struct CloseEntry {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

} // namespace

QString ZipFolder(const QString &folder, const QString &archivePath)
{
    const QStringList files = filesBelow(folder);
    // libzip writes no file for an archive without entries, so this case is stopped beforehand. A
    // missing folder ends here too.
    if (files.isEmpty())
        return QStringLiteral("Cannot create %1: nothing to archive").arg(archivePath);
    const auto write = [&](const QString &temporary) -> QString {
        int code = 0;
        std::unique_ptr<zip_t, CloseArchive> za(
            zip_open(QFile::encodeName(temporary).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
        if (!za)
            return QStringLiteral("Cannot create %1: %2").arg(archivePath, zipErrorText(code));
        const QDir base(folder);
        for (const QString &relative : files) {
            const QByteArray source = QFile::encodeName(base.filePath(relative));
            // The source only refers to the file; its contents are read in zip_close, so read
            // errors surface there.
            zip_source_t *data = zip_source_file(za.get(), source.constData(), 0, 0);
            if (!data)
                return QStringLiteral("Cannot add %1: %2").arg(relative, archiveErrorText(za.get()));
            const zip_int64_t index = zip_file_add(za.get(), relative.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                // zip_file_add takes over the source only when it succeeds.
                zip_source_free(data);
                return QStringLiteral("Cannot add %1: %2").arg(relative, archiveErrorText(za.get()));
            }
            if (zip_set_file_compression(za.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0)
                return QStringLiteral("Cannot compress %1: %2").arg(relative, archiveErrorText(za.get()));
        }
        // On success zip_close frees the archive, hence the release below; on failure the archive
        // stays valid, so its error text can still be read and the deleter discards it.
        if (zip_close(za.get()) != 0)
            return QStringLiteral("Cannot write %1: %2").arg(archivePath, archiveErrorText(za.get()));
        (void)za.release();
        // Comes after zip_close because that call puts the finished file in place.
        if (!QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return QStringLiteral("Cannot protect %1").arg(archivePath);
        return QString();
    };
    return WriteThroughTemporaryFile(archivePath, write, QStringLiteral("Cannot write %1").arg(archivePath));
}

UnzipResult UnzipToFolder(const QString &archivePath, const QString &folder, const UnzipLimits &limits)
{
    UnzipResult result;
    // Entries already listed stay in the result, so after a failure the caller can still see which
    // files were finished; those files remain in the folder.
    const auto stop = [&result](UnzipResult::Failure failure, const QString &detail, const QString &error) {
        result.failure = failure;
        result.detail = detail;
        result.error = error;
        return result;
    };
    int code = 0;
    std::unique_ptr<zip_t, CloseArchive> za(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!za) {
        // Failing the consistency check counts as no zip; other codes, such as that of a file that
        // cannot be opened, count as Damaged.
        const bool isZip = code != ZIP_ER_NOZIP && code != ZIP_ER_INCONS;
        return stop(isZip ? UnzipResult::Failure::Damaged : UnzipResult::Failure::NotZip, QString(),
                    QStringLiteral("Cannot open %1: %2").arg(archivePath, zipErrorText(code)));
    }

    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count < 0 || count > limits.maxEntries)
        return stop(UnzipResult::Failure::TooLarge, QString(),
                    QStringLiteral("%1 holds too many entries").arg(archivePath));
    // Every name and size is checked before the first byte is written.
    QStringList names;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // With ZIP_FL_ENC_GUESS libzip converts names that lack the UTF-8 flag, so st.name can be
        // read as UTF-8 below.
        if (zip_stat_index(za.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0
            || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
            return stop(UnzipResult::Failure::Damaged, QString(),
                        QStringLiteral("Cannot read entry %1 of %2: %3")
                            .arg(i)
                            .arg(archivePath, archiveErrorText(za.get())));
        const QString name = QString::fromUtf8(st.name);
        if (!safeEntryName(name))
            return stop(UnzipResult::Failure::UnsafeName, name,
                        QStringLiteral("%1 holds the entry name \"%2\", which points outside its folder")
                            .arg(archivePath, name));
        total += qint64(st.size);
        // The sum matters as well as the single size: with a limit of 100 bytes, entries of 60 and
        // 50 each fit, but the second brings the total to 110 and is refused.
        if (st.size > zip_uint64_t(limits.maxTotalBytes) || total > limits.maxTotalBytes)
            return stop(UnzipResult::Failure::TooLarge, QString(),
                        QStringLiteral("%1 unpacks to more than %2 bytes").arg(archivePath).arg(limits.maxTotalBytes));
        names << name;
    }

    const QDir target(folder);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    const auto writeFailure = [&stop](const QString &path, const QFile &out) {
        return stop(UnzipResult::Failure::Unwritable, path,
                    QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()));
    };
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString &name = names[i];
        if (name.endsWith(QLatin1Char('/'))) {
            if (!target.mkpath(name))
                return stop(UnzipResult::Failure::Unwritable, target.filePath(name),
                            QStringLiteral("Cannot create the folder %1").arg(target.filePath(name)));
            continue;
        }
        const QString path = target.filePath(name);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return stop(UnzipResult::Failure::Unwritable, QFileInfo(path).absolutePath(),
                        QStringLiteral("Cannot create the folder of %1").arg(path));
        std::unique_ptr<zip_file_t, CloseEntry> entry(zip_fopen_index(za.get(), zip_uint64_t(i), 0));
        if (!entry)
            return stop(UnzipResult::Failure::Damaged, name,
                        QStringLiteral("Cannot read %1 of %2: %3").arg(name, archivePath, archiveErrorText(za.get())));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return writeFailure(path, out);
        for (;;) {
            // Reading goes on until 0 because libzip compares the checksum at the end of the
            // entry. A damaged entry may therefore fail only after its bytes were written, and its
            // partial file stays behind, unlisted.
            const zip_int64_t read = zip_fread(entry.get(), buffer.data(), zip_uint64_t(buffer.size()));
            if (read < 0)
                return stop(UnzipResult::Failure::Damaged, name,
                            QStringLiteral("Cannot read %1 of %2: %3")
                                .arg(name, archivePath, QString::fromUtf8(zip_file_strerror(entry.get()))));
            if (read == 0)
                break;
            if (out.write(buffer.constData(), read) != read)
                return writeFailure(path, out);
        }
        // QFile buffers writes, so a full disk may show only here; the destructor would close the
        // file without reporting it.
        if (!out.flush())
            return writeFailure(path, out);
        result.entries << name;
    }
    return result;
}

} // namespace archive
