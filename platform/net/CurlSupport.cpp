/*
 * Helpers around libcurl for its one-time set-up, owned header and command lists, transfers and
 * error texts. AppendToList and PerformOrDrop leave their arguments usable after a failure, so the
 * caller can still clean up or read the error.
 */
#include "platform/net/CurlSupport.h"

#include <sys/socket.h>

#include <mutex>

namespace net::detail {

void EnsureCurlInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool AppendToList(CurlList &list, const QByteArray &line)
{
    curl_slist *appended = curl_slist_append(list.get(), line.constData());
    if (!appended)
        return false;
    (void)list.release();
    // curl_slist_append returns the same head for a list that was not empty. Without the release
    // before it, this reset would free the very list it is given.
    list.reset(appended);
    return true;
}

CURLcode PerformOrDrop(CURL *handle)
{
    const CURLcode code = curl_easy_perform(handle);
    if (code == CURLE_OK)
        return code;
    // Only the socket of a connection libcurl kept is still active; it closes the descriptor itself.
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(handle, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK && socket != CURL_SOCKET_BAD)
        ::shutdown(socket, SHUT_RDWR);
    return code;
}

QString CurlErrorText(CURLcode code, const char *errorBuffer)
{
    return QString::fromUtf8(errorBuffer && errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
}

// Characters with a meaning in a URL, such as ":", "/" and "@", are refused, which also rules out
// IPv6 addresses. Letters outside ASCII pass.
bool IsPlainHostName(const QString &host)
{
    if (host.isEmpty())
        return false;
    for (const QChar c : host) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

} // namespace net::detail
