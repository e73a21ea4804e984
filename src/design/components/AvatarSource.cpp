/*
 * Derives an avatar's letter and picture address from stored text.
 */
#include "AvatarSource.h"

#include "text/Graphemes.h"

QString AvatarSource::initial(const QString &username)
{
    if (username.isEmpty())
        return {};
    return Graphemes::left(username, 1).toUpper();
}

QUrl AvatarSource::pictureUrl(const QString &avatarUrl)
{
    if (avatarUrl.isEmpty())
        return {};
    const QUrl url(avatarUrl, QUrl::StrictMode);
    // Text such as "avatars/7.png" parses as a valid URL but has no scheme.
    if (!url.isValid() || url.isRelative())
        return {};
    return url;
}

#include "moc_AvatarSource.cpp"
