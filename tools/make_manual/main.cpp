// Builds the user manual of the program folder from its source: the source is XHTML, so a page
// that is not well formed fails the build instead of shipping broken; every picture it names must
// exist and is embedded, and every link inside the page must have its target, so the one file
// opens complete in any browser.
#include "platform/sys/SaveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cstdio>

namespace {

// Hands back the exit code, so main can report and leave in one return statement.
int Fail(const QString &text)
{
    std::fprintf(stderr, "make_manual: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return Fail(QStringLiteral("usage: make_manual <source.html> <manual.html>"));
    const QString sourcePath = QString::fromLocal8Bit(argv[1]);
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read %1").arg(sourcePath));
    const QDir folder = QFileInfo(sourcePath).absoluteDir();

    // The page is collected in memory and saved only after every check has passed, so a failed
    // build leaves an existing manual as it was.
    QByteArray manual;
    QXmlStreamReader reader(&source);
    QXmlStreamWriter writer(&manual);
    QSet<QString> ids;
    // A link may point to an id further down the page, so targets are compared only once the whole
    // source has been read.
    QStringList links;
    while (!reader.atEnd()) {
        reader.readNext();
        // Leaves the loop only; the check after it reports the error with its line and column.
        if (reader.hasError())
            break;
        // Skipping this token keeps an XML declaration out of the manual.
        if (reader.isStartDocument())
            continue;
        if (reader.isStartElement()) {
            const QXmlStreamAttributes attributes = reader.attributes();
            if (attributes.hasAttribute(QLatin1String("id")))
                ids.insert(attributes.value(QLatin1String("id")).toString());
            const QString href = attributes.value(QLatin1String("href")).toString();
            // Only links within the page are collected, without the hash: "#print" is kept as
            // "print". Other addresses are copied unchecked.
            if (href.startsWith(QLatin1Char('#')))
                links.append(href.mid(1));
            if (reader.name() == u"img") {
                const QString file = attributes.value(QLatin1String("src")).toString();
                // Picture paths count from the folder of the source, not from the current
                // directory.
                QFile picture(folder.filePath(file));
                if (file.isEmpty() || !picture.open(QIODevice::ReadOnly))
                    return Fail(QStringLiteral("%1:%2: missing picture \"%3\"").arg(sourcePath).arg(reader.lineNumber()).arg(file));
                const QByteArray bytes = picture.readAll();
                // Decoded only as a check, because the data address below declares PNG; the file's
                // own bytes are embedded.
                if (QImage::fromData(bytes, "PNG").isNull())
                    return Fail(QStringLiteral("%1:%2: \"%3\" is no PNG picture").arg(sourcePath).arg(reader.lineNumber()).arg(file));
                // The start tag is written by hand to replace src, and the continue below keeps it
                // from being copied a second time. The matching end tag arrives as its own token
                // and is copied as usual.
                writer.writeStartElement(reader.namespaceUri().toString(), reader.name().toString());
                for (const QXmlStreamAttribute &attribute : attributes) {
                    if (attribute.name() == u"src")
                        writer.writeAttribute(QStringLiteral("src"), QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64()));
                    else
                        writer.writeAttribute(attribute);
                }
                continue;
            }
        }
        writer.writeCurrentToken(reader);
    }
    if (reader.hasError())
        return Fail(QStringLiteral("%1:%2:%3: %4").arg(sourcePath).arg(reader.lineNumber()).arg(reader.columnNumber()).arg(reader.errorString()));
    for (const QString &link : std::as_const(links)) {
        if (!ids.contains(link))
            return Fail(QStringLiteral("%1: link to missing \"#%2\"").arg(sourcePath, link));
    }
    // An empty text means the manual was saved; otherwise it holds the reason.
    const QString failure = SaveFileAtomically(QString::fromLocal8Bit(argv[2]), manual);
    if (!failure.isEmpty())
        return Fail(failure);
    return 0;
}
