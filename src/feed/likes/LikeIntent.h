#pragma once

#include <QString>

#include <optional>

// The rider's wish for one item's like: the item by its collection ("shorts" or "posts") and id, and
// whether it should end up liked.
struct LikeIntent
{
    QString collection;
    QString contentId;
    bool liked = false;

    // The item's document path, "shorts/<id>" or "posts/<id>": what the overlay, the sends in flight
    // and the outbox key wishes by.
    QString documentPath() const { return collection + QLatin1Char('/') + contentId; }

    // The stored form, "<collection>|<id>|1" or "...|0".
    QString encoded() const;
    // The wish of a stored entry; none unless it has exactly three pieces, a known collection, an id
    // that may stand in a document path (isValidPathId) and a last piece of "0" or "1".
    static std::optional<LikeIntent> decode(const QString &entry);

    bool operator==(const LikeIntent &) const = default;
};
