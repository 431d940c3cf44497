#pragma once

#include <QString>
#include <QStringList>

// Zip archives of a folder's files and their extraction. Entry names are the files' paths relative
// to the folder with "/" between folders, stored in UTF-8 with the zip format's UTF-8 flag.
namespace archive {

// Writes every file below folder (symbolic links are left out) into a zip at archivePath, each entry
// compressed with deflate. The archive is written under a temporary name beside archivePath and
// takes its name (replacing an existing file) only when complete; it is readable by its owner only.
// Returns an empty text or the reason; a failure leaves any earlier file at archivePath as it was.
[[nodiscard]] QString ZipFolder(const QString &folder, const QString &archivePath);

// Limits a hostile archive meets before it fills the disk.
struct UnzipLimits {
    int maxEntries = 10000;
    qint64 maxTotalBytes = qint64(16) << 30;
};

struct UnzipResult {
    // What stopped the extraction, for a caller that tells its user in its own language.
    enum class Failure {
        None,
        NotZip,       // the file is no zip archive at all
        Damaged,      // the archive or an entry cannot be read; detail: the entry's name, when known
        TooLarge,     // beyond the limits
        UnsafeName,   // an entry name points outside the folder; detail: the name
        Unwritable,   // a file or folder cannot be made in the folder; detail: its path
    };
    QString error;            // empty on success; the whole account, in English, for the error log
    Failure failure = Failure::None;
    QString detail;
    QStringList entries;      // the files extracted, by entry name, in archive order

    bool isZip() const { return failure != Failure::NotZip; }
};

// Extracts every entry of the zip at archivePath into folder, keeping its folders. An archive with an
// entry name that is absolute, holds "..", a backslash or an empty part is refused before anything
// is written, as is one beyond the limits; a damaged entry stops the extraction with its reason.
UnzipResult UnzipToFolder(const QString &archivePath, const QString &folder, const UnzipLimits &limits = {});

} // namespace archive
