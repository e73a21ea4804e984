/*
 * Parses strictly and returns the address only after scheme, host and user information have
 * passed; relative text fails for want of a scheme.
 */
#include "WebAddress.h"

std::optional<QUrl> webAddress(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
        return std::nullopt;
    if (url.host().isEmpty() || !url.userInfo().isEmpty())
        return std::nullopt;
    return url;
}
