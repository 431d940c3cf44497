#pragma once

#include "tests/support/PythonServer.h"

#include <QString>

// A loopback SMTP server (aiosmtpd) that requires the log-in user/password and stores every mail
// it accepts as a file in folder.
class LoopbackSmtpServer : public PythonServer
{
public:
    LoopbackSmtpServer(const QString &folder, const QString &user, const QString &password);
};

// A loopback FTP server (pyftpdlib) with one account whose home folder is home.
class LoopbackFtpServer : public PythonServer
{
public:
    LoopbackFtpServer(const QString &home, const QString &user, const QString &password);
};
