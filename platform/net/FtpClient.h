#pragma once

#include <QByteArray>
#include <QString>

// Uploading one file over FTP through libcurl.
namespace net {

struct FtpServer {
    QString host;
    int port = 21;
    QString username;
    QString password;
    int connectTimeoutMs = 60000;
    // Longest wait for any reply of the server or any progress of a transfer once connected.
    int readTimeoutMs = 60000;
};

// What goes up: the file at localPath, or data when localPath is empty, stored as remoteName in the
// server's folder folder (relative to the login folder, or absolute when it starts with "/").
struct FtpUpload {
    QString folder;
    QString remoteName;
    QString localPath;
    QByteArray data;
};

// Logs in (TLS when the server offers it), switches names to UTF-8 when the server lists the
// feature "UTF8" ("OPTS UTF8 ON", or "OPTS UTF-8 NLST" when that is refused; a server that does not
// know "FEAT" gets neither), changes to the folder
// and stores the file in passive binary mode. Returns an empty text when the file arrived, else the
// reason (refused login or folder, lost connection, time-out). Safe on any thread.
QString UploadFile(const FtpServer &server, const FtpUpload &upload);

} // namespace net
