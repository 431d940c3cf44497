#include "platform/net/CurlSupport.h"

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
    list.reset(appended);
    return true;
}

QString CurlErrorText(CURLcode code, const char *errorBuffer)
{
    return QString::fromUtf8(errorBuffer && errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
}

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
