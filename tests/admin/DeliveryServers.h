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

// A loopback SMTP server that takes a whole mail and then never answers its end: a server that
// stalls after DATA.
class StallingSmtpServer : public PythonServer
{
public:
    StallingSmtpServer();
};

// A loopback FTP server (pyftpdlib) with one account whose home folder is home. knowsFeat false:
// the server answers FEAT with 500 as an older server does. With commandLog, every command the
// server received is appended to that file, one a line.
class LoopbackFtpServer : public PythonServer
{
public:
    LoopbackFtpServer(const QString &home, const QString &user, const QString &password, bool knowsFeat = true,
                      const QString &commandLog = QString());
};

// A loopback FTP server that greets and then answers nothing.
class StallingFtpServer : public PythonServer
{
public:
    StallingFtpServer();
};
