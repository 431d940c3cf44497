/*
 * Names and writes the files of a slip export. ExportFilePath joins folder, page, row and a base
 * name cleaned by SafeFileNamePart; WriteExportFile creates the folder and writes the pages there
 * by way of a temporary file.
 */
#include "slips/Clt_FrxExport1File.h"

#include "platform/sys/Clock.h"
#include "platform/sys/SaveFile.h"

#include <QDir>
#include <QFileInfo>


QString SafeFileNamePart(const QString &text)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text)
        safe.append(c.category() == QChar::Other_Control || refused.contains(c) ? u'_' : c);
    // Replacement comes first, then dots and spaces in front are skipped in any mix, and trimmed()
    // drops the spaces at the end: " ..A/1 " becomes "A_1".
    qsizetype start = 0;
    while (start < safe.size() && (safe.at(start) == u'.' || safe.at(start).isSpace()))
        ++start;
    return safe.mid(start).trimmed();
}

QString ExportFilePath(const QString &folder, int pageNo, int rowNumber, const QString &baseName,
                       report::ExportFormat format)
{
    QString base = SafeFileNamePart(baseName);
    if (base.isEmpty())
        base = Now().toString(QStringLiteral("yyyyMMddhhmmss"));
    // Page 2, row 5 and "A/1" give "2_5_A_1" plus the extension. The base goes in last, so a "%1"
    // inside a bill number is not taken for a placeholder.
    return QDir(folder).filePath(QStringLiteral("%1_%2_%3").arg(pageNo).arg(rowNumber).arg(base)
                                 + report::ExportFileExtension(format));
}

QString WriteExportFile(const report::PreparedReport &pages, report::ExportFormat format, const QString &path)
{
    const QFileInfo target(path);
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(target.absolutePath()))
        return QStringLiteral("无法创建导出路径");
    report::ExportOptions options;
    options.onePicture = true;
    options.dotsPerInch = 96;
    return WriteThroughTemporaryFile(
        target.absoluteFilePath(),
        [&](const QString &temporary) { return report::ExportReport(pages, format, temporary, options); },
        QStringLiteral("文件被占用或无法写入"));
}
