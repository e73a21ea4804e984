#pragma once

#include "data/records/FeedItem.h"

#include <QString>

// An item's id and author uid by reference: the ranking reads them for every item of a batch, and a
// copy of each would touch every item's text twice more.
namespace FeedItemKeys {

inline const QString &id(const FeedItem &item)
{
    if (const ShortVideo *video = item.asVideo())
        return video->id;
    return item.asPost()->id;
}

inline const QString &authorUid(const FeedItem &item)
{
    if (const ShortVideo *video = item.asVideo())
        return video->authorUid;
    return item.asPost()->authorUid;
}

} // namespace FeedItemKeys
