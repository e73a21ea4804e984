#include "AvatarSource.h"

#include <QTextBoundaryFinder>

QString AvatarSource::initial(const QString &username)
{
    if (username.isEmpty())
        return {};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, username);
    const qsizetype end = graphemes.toNextBoundary();
    return username.left(end > 0 ? end : username.size()).toUpper();
}

QUrl AvatarSource::pictureUrl(const QString &avatarUrl)
{
    if (avatarUrl.isEmpty())
        return {};
    const QUrl url(avatarUrl, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return {};
    return url;
}

#include "moc_AvatarSource.cpp"
