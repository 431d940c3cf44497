#include "tests/admin/DeliveryServers.h"

namespace {

// A mail is written under a .part name and then renamed, so a reader waiting for mail1.eml never
// finds it half written. Log-in data arrive as bytes, hence the encoded user and password. With
// handled=False the library itself sends the refusal, and auth_require_tls=False permits log-in
// over the plain connection.
const char *SmtpScript = R"PY(
import asyncio, os, sys
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

folder, user, password = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode()

class Store:
    count = 0
    async def handle_DATA(self, server, session, envelope):
        Store.count += 1
        path = os.path.join(folder, 'mail%d.eml' % Store.count)
        with open(path + '.part', 'wb') as f:
            f.write(envelope.original_content or envelope.content)
        os.rename(path + '.part', path)
        return '250 OK'

def authenticate(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login == user and auth_data.password == password
    return AuthResult(success=ok, handled=False)

async def main():
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: SMTP(Store(), authenticator=authenticate, auth_required=True, auth_require_tls=False),
        '127.0.0.1', 0)
    print('PORT %d' % server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()

asyncio.run(main())
)PY";

// The command table is copied before FEAT is removed, which leaves the library's own table whole.
// Commands are logged before the library handles them, so refused ones appear too; an empty log
// name turns logging off.
const char *FtpScript = R"PY(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

home, user, password, knows_feat, log = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == '1', sys.argv[5]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, home, perm='elradfmw')

class Handler(FTPHandler):
    proto_cmds = dict(FTPHandler.proto_cmds)
    if not knows_feat:
        del proto_cmds['FEAT']
    def pre_process_command(self, line, cmd, arg):
        if log:
            with open(log, 'a', encoding='utf-8') as f:
                f.write(line + '\n')
        return FTPHandler.pre_process_command(self, line, cmd, arg)

Handler.authorizer = authorizer
server = FTPServer(('127.0.0.1', 0), Handler)
print('PORT %d' % server.socket.getsockname()[1], flush=True)
server.serve_forever()
)PY";

// Any log-in succeeds. The handler runs once the whole mail is in, so the client is left waiting
// for the final reply.
const char *StallingSmtpScript = R"PY(
import asyncio
from aiosmtpd.smtp import SMTP, AuthResult

class Stall:
    async def handle_DATA(self, server, session, envelope):
        await asyncio.sleep(3600)
        return '250 OK'

async def main():
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: SMTP(Stall(), authenticator=lambda *args: AuthResult(success=True), auth_required=True,
                     auth_require_tls=False),
        '127.0.0.1', 0)
    print('PORT %d' % server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()

asyncio.run(main())
)PY";

// Each client gets its own thread, so one that is held does not keep the next from being greeted.
// The thread keeps the socket open while it sleeps.
const char *StallingFtpScript = R"PY(
import socket, threading, time
listener = socket.socket()
listener.bind(('127.0.0.1', 0))
listener.listen(8)
print('PORT %d' % listener.getsockname()[1], flush=True)
def hold(client):
    client.sendall(b'220 ready\r\n')
    time.sleep(3600)
while True:
    client, _ = listener.accept()
    threading.Thread(target=hold, args=(client,), daemon=True).start()
)PY";

} // namespace

StallingSmtpServer::StallingSmtpServer()
    : PythonServer(QString::fromUtf8(StallingSmtpScript), {})
{
}

StallingFtpServer::StallingFtpServer()
    : PythonServer(QString::fromUtf8(StallingFtpScript), {})
{
}

LoopbackSmtpServer::LoopbackSmtpServer(const QString &folder, const QString &user, const QString &password)
    : PythonServer(QString::fromUtf8(SmtpScript), {folder, user, password})
{
}

// The flag travels as text because the script compares that argument with '1'.
LoopbackFtpServer::LoopbackFtpServer(const QString &home, const QString &user, const QString &password,
                                     bool knowsFeat, const QString &commandLog)
    : PythonServer(QString::fromUtf8(FtpScript),
                   {home, user, password, knowsFeat ? QStringLiteral("1") : QStringLiteral("0"), commandLog})
{
}
