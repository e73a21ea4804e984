#include "SharedLink.h"

#include <QStringList>

std::optional<SharedLink> SharedLink::read(const QUrl &url, const QString &shareHost)
{
    const QString host = url.host(QUrl::FullyDecoded);
    if (host.isEmpty() || host != shareHost)
        return std::nullopt;
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(QLatin1String("/quillmere/share/")))
        return std::nullopt;

    // Components as the platform counts them: the leading "/" is one, empty segments are none.
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    SharedLink link;
    if (segments.size() == 4)
        link.target = Target{segments.at(2), segments.at(3)};
    return link;
}
