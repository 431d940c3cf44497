#include "tests/admin/DeliveryServers.h"

namespace {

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

const char *FtpScript = R"PY(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

home, user, password = sys.argv[1], sys.argv[2], sys.argv[3]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, home, perm='elradfmw')
FTPHandler.authorizer = authorizer
server = FTPServer(('127.0.0.1', 0), FTPHandler)
print('PORT %d' % server.socket.getsockname()[1], flush=True)
server.serve_forever()
)PY";

} // namespace

LoopbackSmtpServer::LoopbackSmtpServer(const QString &folder, const QString &user, const QString &password)
    : PythonServer(QString::fromUtf8(SmtpScript), {folder, user, password})
{
}

LoopbackFtpServer::LoopbackFtpServer(const QString &home, const QString &user, const QString &password)
    : PythonServer(QString::fromUtf8(FtpScript), {home, user, password})
{
}
