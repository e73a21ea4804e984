#include "LikeIntent.h"

#include "backend/database/DocumentPath.h"

#include <QStringList>

QString LikeIntent::encoded() const
{
    return collection + QLatin1Char('|') + contentId + QLatin1Char('|')
        + (liked ? QLatin1Char('1') : QLatin1Char('0'));
}

std::optional<LikeIntent> LikeIntent::decode(const QString &entry)
{
    const QStringList pieces = entry.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (pieces.size() != 3)
        return std::nullopt;
    const QString &collection = pieces.at(0);
    if (collection != QLatin1String("shorts") && collection != QLatin1String("posts"))
        return std::nullopt;
    // The id becomes part of a document path: one that could not address a document is no wish.
    if (!isValidPathId(pieces.at(1)))
        return std::nullopt;
    const QString &flag = pieces.at(2);
    if (flag != QLatin1String("0") && flag != QLatin1String("1"))
        return std::nullopt;
    return LikeIntent{collection, pieces.at(1), flag == QLatin1String("1")};
}
