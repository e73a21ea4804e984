/*
 * Builds what a short hands to the share sheet: text() ends in the link that address() gets from
 * PostShare.
 */
#include "ShortShare.h"

#include "PostShare.h"

namespace ShortShare {

QUrl address(const QString &shortId)
{
    return PostShare::link(QStringLiteral("video"), shortId);
}

QString text(const QString &authorUsername, const QString &shortId)
{
    return QStringLiteral("Schau dir dieses Video auf Quillmere an: @") + authorUsername + QLatin1Char('\n')
         + address(shortId).toString();
}

} // namespace ShortShare
