/*
 * Builds the set of permitted sticker hosts from the settings and uses it to judge addresses and
 * to place the API. current() reads the settings on each call, so a change reaches the next object
 * made, not existing ones.
 */
#include "StickerHosts.h"

#include "Platform.h"
#include "device/Settings.h"

#include <QRegularExpression>

namespace {

QString settingOr(const Settings &settings, const QString &key, const QString &fallback)
{
    const QVariant value = settings.value(key);
    // A value of another type or an empty string counts as missing, so a setting cannot blank out
    // a host.
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return fallback;
    return value.toString();
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    // port() is -1 when the address names none, so an origin with its default port written out
    // differs from one without.
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

} // namespace

StickerHosts StickerHosts::current()
{
    StickerHosts hosts;
    const Settings &settings = Platform::current().settings();
    hosts.apiHost = settingOr(settings, apiHostKey, hosts.apiHost);
    hosts.imageHost = settingOr(settings, imageHostKey, hosts.imageHost);
    hosts.mediaDomain = settingOr(settings, mediaDomainKey, hosts.mediaDomain);
    hosts.downloadHost = settingOr(settings, downloadHostKey, hosts.downloadHost);
    const QUrl local(settingOr(settings, localOriginKey, QString()));
    if (local.isValid() && !local.host().isEmpty())
        hosts.localOrigin = local;
    return hosts;
}

bool StickerHosts::allowed(const QUrl &url) const
{
    if (!url.isValid() || !url.userInfo().isEmpty() || url.host().isEmpty())
        return false;
    if (!localOrigin.isEmpty() && sameOrigin(url, localOrigin))
        return true;
    if (url.scheme() != QLatin1String("https"))
        return false;
    const QString host = url.host();
    if (host == apiHost || host == imageHost || host == downloadHost)
        return true;
    // The domain is escaped and the whole host must match: media.giphy.com and media12.giphy.com
    // pass, mediax.giphy.com does not.
    const QRegularExpression media(QStringLiteral("\\Amedia[0-9]*\\.") + QRegularExpression::escape(mediaDomain)
                                   + QStringLiteral("\\z"));
    return media.match(host).hasMatch();
}

QUrl StickerHosts::apiBase() const
{
    if (!localOrigin.isEmpty())
        return localOrigin;
    QUrl base;
    base.setScheme(QStringLiteral("https"));
    base.setHost(apiHost);
    return base;
}
