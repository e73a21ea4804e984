/*
 * Swaps the port in a stored loopback video address for the one in the current upload host
 * setting. The one-argument form applies a cheap prefix test before it reads the setting, then
 * leaves the full check to the other. Whatever fails a check comes back exactly as stored.
 */
#include "LoopbackVideoAddress.h"

#include "Platform.h"
#include "device/Settings.h"

#include <QUrl>

namespace LoopbackVideoAddress {

namespace {

bool isLoopbackHttp(const QUrl &url)
{
    // port() is -1 when the address names none, so the port must be explicit.
    return url.isValid() && url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1")
        && url.port() > 0 && url.userInfo().isEmpty();
}

} // namespace

QString resolved(const QString &stored, const QString &origin)
{
    QUrl address(stored, QUrl::StrictMode);
    const QUrl current(origin, QUrl::StrictMode);
    // An origin with even a trailing "/" has a path and changes nothing.
    if (!isLoopbackHttp(address) || !isLoopbackHttp(current) || !current.path().isEmpty()
        || !address.path().startsWith(QLatin1String("/play/")) || address.port() == current.port())
        return stored;
    // Stored port 4000 with an origin on 5001 becomes 5001; path and query stay.
    address.setPort(current.port());
    return address.toString();
}

QString resolved(const QString &stored)
{
    if (!stored.startsWith(QLatin1String("http://127.0.0.1:")) || !Platform::isInstalled())
        return stored;
    const std::optional<QString> origin = Platform::current().settings().text(originKey);
    return origin ? resolved(stored, *origin) : stored;
}

} // namespace LoopbackVideoAddress
