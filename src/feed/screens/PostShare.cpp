#include "PostShare.h"

#include "root/RootViewModel.h"

namespace PostShare {

QUrl address(const QString &postId)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(RootViewModel::shareHost());
    url.setPath(QStringLiteral("/quillmere/share/post/") + postId);
    return url;
}

QString text(const QString &authorUsername, const QString &postId)
{
    return QStringLiteral("Schau dir diesen Beitrag auf Quillmere an: @") + authorUsername + QLatin1Char('\n')
         + address(postId).toString();
}

} // namespace PostShare
