/*
 * Makes feed items in memory from a few chosen fields, with no platform or database, and turns
 * lists of items back into ids or authors for comparison. Fields that are not passed in keep the
 * record's defaults.
 */
#pragma once

#include "FeedItem.h"

#include <QString>
#include <QStringList>

// Small builders of feed items for the ranking, signal and like tests.
namespace FeedItemMaker {

// The view count can be set here but not for a post.
inline FeedItem video(const QString &id, const QString &author, qint64 createdAtMs, qint64 viewCount = 0,
                      VehicleCategory category = VehicleCategory::eScooter)
{
    ShortVideo record;
    record.id = id;
    record.authorUid = author;
    record.createdAtEpochMillis = createdAtMs;
    record.viewCount = viewCount;
    record.vehicleCategory = category;
    return FeedItem::video(record);
}

inline FeedItem post(const QString &id, const QString &author, qint64 createdAtMs,
                     VehicleCategory category = VehicleCategory::eScooter)
{
    Post record;
    record.id = id;
    record.authorUid = author;
    record.createdAtEpochMillis = createdAtMs;
    record.vehicleCategory = category;
    return FeedItem::post(record);
}

inline QStringList ids(const QList<FeedItem> &items)
{
    QStringList result;
    for (const FeedItem &item : items)
        result.append(item.id());
    return result;
}

// Keeps order and repeats, so several items by one author in a row stay visible in the result.
inline QStringList authors(const QList<FeedItem> &items)
{
    QStringList result;
    for (const FeedItem &item : items)
        result.append(item.authorUid());
    return result;
}

} // namespace FeedItemMaker
