/*
 * Builds the address and the message for sharing an item. text calls address, which calls link
 * with the kind fixed to "post", so the address format lives in link alone.
 */
#include "PostShare.h"

#include "root/RootViewModel.h"

namespace PostShare {

QUrl link(const QString &kind, const QString &id)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(RootViewModel::shareHost());
    url.setPath(QStringLiteral("/quillmere/share/") + kind + QLatin1Char('/') + id);
    return url;
}

QUrl address(const QString &postId)
{
    return link(QStringLiteral("post"), postId);
}

QString text(const QString &authorUsername, const QString &postId)
{
    return QStringLiteral("Schau dir diesen Beitrag auf Quillmere an: @") + authorUsername + QLatin1Char('\n')
         + address(postId).toString();
}

} // namespace PostShare
