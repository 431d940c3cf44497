/*
 * Sends one mail by SMTP, building the MIME message by hand and leaving the transfer to libcurl.
 * SendMail first checks server, addresses and header texts, so bad input returns before a
 * connection is opened. It then queues header texts and attachment paths in a MessageStream, whose
 * read callback libcurl calls for more bytes. Files are therefore opened only while the mail is
 * going out, and a read error ends the transfer from inside the callback. The stream, recipient
 * list and error buffer are handed over as pointers and must outlive the transfer.
 */
#include "platform/net/MailClient.h"

#include "platform/net/CurlSupport.h"
#include "platform/sys/Clock.h"

#include <QFile>
#include <QUuid>

#include <deque>

namespace net {
using namespace detail;
namespace {

bool holdsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

bool holdsLineBreak(const QByteArray &text)
{
    return text.contains('\r') || text.contains('\n');
}

// Addresses are later wrapped in < and > and joined with commas in the To header, so these
// characters, white space and control characters would change what the header or the envelope
// says. Beyond that only an @ somewhere is asked for.
bool plainAddress(const QString &address)
{
    if (address.isEmpty() || holdsLineBreak(address))
        return false;
    for (const QChar c : address) {
        if (c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char(',') || c.unicode() < 0x20)
            return false;
    }
    return address.contains(QLatin1Char('@'));
}

// Base64 in lines of 76 characters, each ended with CRLF.
QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray lines;
    // Each line of 76 characters gains two for CRLF, which is one in 38; the 2 covers a last short
    // line. A chunk of 58368 bytes encodes to 77824 characters, so 1024 lines and 2048 extra.
    lines.reserve(encoded.size() + encoded.size() / 38 + 2);
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        lines += encoded.mid(at, 76) + "\r\n";
    return lines;
}

// The message as libcurl reads it: fixed texts and files encoded on the way, so a large attachment
// never sits in memory whole.
class MessageStream
{
public:
    void addText(const QByteArray &text) { m_parts.push_back({text, QString()}); }
    void addFile(const QString &path) { m_parts.push_back({QByteArray(), path}); }

    QString failure() const { return m_failure; }

    // Called by libcurl for the next bytes, at most size * count. Returning 0 tells it the message
    // is complete, so an empty piece must not end the loop: it refills until there are bytes, the
    // parts run out or a file fails.
    static size_t read(char *buffer, size_t size, size_t count, void *userData)
    {
        auto *self = static_cast<MessageStream *>(userData);
        const size_t room = size * count;
        while (self->m_pending.size() - self->m_offset == 0) {
            if (!self->refill())
                return self->m_failure.isEmpty() ? 0 : CURL_READFUNC_ABORT;
        }
        const size_t n = std::min(room, size_t(self->m_pending.size() - self->m_offset));
        memcpy(buffer, self->m_pending.constData() + self->m_offset, n);
        self->m_offset += qsizetype(n);
        return n;
    }

private:
    struct Part {
        QByteArray text;
        QString file;
    };

    // Loads the next piece into m_pending. A text part is taken off the queue at once, while a
    // file part stays at the front, with m_file open, until it is read to its end. False means
    // finished, or failed when m_failure is set.
    bool refill()
    {
        m_pending.clear();
        m_offset = 0;
        while (!m_parts.empty()) {
            Part &part = m_parts.front();
            if (part.file.isEmpty()) {
                m_pending = part.text;
                m_parts.pop_front();
                return true;
            }
            if (!m_file.isOpen()) {
                m_file.setFileName(part.file);
                if (!m_file.open(QIODevice::ReadOnly)) {
                    m_failure = QStringLiteral("Cannot read %1: %2").arg(part.file, m_file.errorString());
                    return false;
                }
            }
            // A multiple of 57 bytes makes whole 76-character lines.
            const QByteArray chunk = m_file.read(57 * 1024);
            // An empty read means either the end of the file or an error, and only atEnd tells
            // them apart.
            if (chunk.isEmpty()) {
                if (!m_file.atEnd()) {
                    m_failure = QStringLiteral("Cannot read %1: %2").arg(part.file, m_file.errorString());
                    return false;
                }
                // The next file part opens its own file only when m_file is closed.
                m_file.close();
                m_parts.pop_front();
                continue;
            }
            m_pending = base64Lines(chunk);
            return true;
        }
        return false;
    }

    std::deque<Part> m_parts;
    QFile m_file;
    QByteArray m_pending;
    qsizetype m_offset = 0;
    QString m_failure;
};

} // namespace

QString SendMail(const SmtpServer &server, const MailMessage &message)
{
    if (!IsPlainHostName(server.host))
        return QStringLiteral("Invalid mail server \"%1\"").arg(server.host);
    if (server.port < 1 || server.port > 65535)
        return QStringLiteral("Invalid mail server port %1").arg(server.port);
    if (!plainAddress(message.fromAddress))
        return QStringLiteral("Invalid sender address \"%1\"").arg(message.fromAddress);
    if (message.recipients.isEmpty())
        return QStringLiteral("No recipient address");
    for (const QString &to : message.recipients) {
        if (!plainAddress(to))
            return QStringLiteral("Invalid recipient address \"%1\"").arg(to);
    }
    if (holdsLineBreak(message.subject) || holdsLineBreak(message.fromDisplayName)
        || holdsLineBreak(server.username) || holdsLineBreak(server.password))
        return QStringLiteral("A header or the login holds a line break");
    // The name goes between double quotes in two headers, where a quote of its own would end it
    // early.
    for (const MailAttachment &attachment : message.attachments) {
        if (holdsLineBreak(attachment.headerFileName) || attachment.headerFileName.contains('"'))
            return QStringLiteral("Invalid attachment name \"%1\"").arg(QString::fromUtf8(attachment.headerFileName));
    }

    // Base64 has neither '-' nor '_', so no encoded line can be mistaken for this boundary.
    const QByteArray boundary = "=_part_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    QByteArray head;
    head += "From: " + message.fromDisplayName + " <" + message.fromAddress.toUtf8() + ">\r\n";
    head += "To: " + message.recipients.join(QStringLiteral(", ")).toUtf8() + "\r\n";
    head += "Subject: " + message.subject + "\r\n";
    head += "Date: " + Now().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    head += "MIME-Version: 1.0\r\n";
    head += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    head += "--" + boundary + "\r\n";
    head += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    head += base64Lines(message.body.toUtf8());

    // Queue order is the order on the wire. base64Lines ends its last line with CRLF, so the
    // boundary after a file starts on a line of its own.
    MessageStream stream;
    stream.addText(head);
    for (const MailAttachment &attachment : message.attachments) {
        QByteArray part = "--" + boundary + "\r\n";
        part += "Content-Type: application/octet-stream; name=\"" + attachment.headerFileName + "\"\r\n";
        part += "Content-Transfer-Encoding: base64\r\n";
        part += "Content-Disposition: attachment; filename=\"" + attachment.headerFileName + "\"\r\n\r\n";
        stream.addText(part);
        stream.addFile(attachment.path);
    }
    stream.addText("--" + boundary + "--\r\n");

    EnsureCurlInitialised();
    CurlHandle curl(curl_easy_init());
    if (!curl)
        return QStringLiteral("libcurl could not create a request");
    CurlList recipients;
    for (const QString &to : message.recipients) {
        if (!AppendToList(recipients, "<" + to.toUtf8() + ">"))
            return QStringLiteral("out of memory");
    }
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray url = "smtp://" + server.host.toUtf8() + ":" + QByteArray::number(server.port);
    const QByteArray from = "<" + message.fromAddress.toUtf8() + ">";
    const QByteArray user = server.username.toUtf8();
    const QByteArray password = server.password.toUtf8();
    CURL *h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
    if (!user.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &MessageStream::read);
    curl_easy_setopt(h, CURLOPT_READDATA, &stream);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(server.connectTimeoutMs));
    // Together with LOW_SPEED_TIME this ends a transfer that stays below one byte a second for
    // that long.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // The read time-out also bounds each wait for a reply, above all the one after the message
    // (libcurl's own wait is two minutes).
    const long seconds = long(std::max(1, (server.readTimeoutMs + 999) / 1000));
    // Rounding up turns 5001 ms into 6 s, and the floor of 1 matters because a time of 0 would
    // switch the low-speed check off.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, seconds);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = PerformOrDrop(h);
    if (code == CURLE_OK)
        return QString();
    // After an abort by the read callback libcurl knows only that it was aborted; the stream knows
    // which file failed and why.
    if (!stream.failure().isEmpty())
        return stream.failure();
    return CurlErrorText(code, errorText);
}

} // namespace net
