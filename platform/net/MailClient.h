#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Sending one mail over SMTP through libcurl.
namespace net {

struct SmtpServer {
    QString host;
    int port = 25;
    QString username;  // the login; an empty name logs in not at all
    QString password;
    int connectTimeoutMs = 5000;
    // Longest wait for any progress once connected.
    int readTimeoutMs = 5000;
};

struct MailAttachment {
    QString path;               // the file sent, read while the mail goes out
    QByteArray headerFileName;  // its name as the headers carry it (ASCII, or an encoded word)
};

// Header texts are given as they go on the wire: plain ASCII or RFC 2047 encoded words.
struct MailMessage {
    QByteArray fromDisplayName;
    QString fromAddress;
    QStringList recipients;
    QByteArray subject;
    QString body;  // lines separated by "\r\n"; sent as UTF-8 in base64
    QList<MailAttachment> attachments;
};

// Connects, uses STARTTLS when the server offers it, logs in with the server's login (a login the
// server refuses, or cannot take because it offers no way to log in, is a failure) and sends the
// message as MIME: the body text, then each attachment in base64 (streamed from its file). Returns
// an empty text when the server accepted the mail, else the reason. Addresses or headers holding
// a line break are refused before anything is sent. Safe on any thread.
QString SendMail(const SmtpServer &server, const MailMessage &message);

} // namespace net
