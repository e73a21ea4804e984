#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

// One remembered lookup: the category's raw value ("E_SCOOTER"), brand, model and error code. Two
// lookups whose four texts agree ignoring letter case are the same lookup.
struct RecentLookup
{
    QString category;
    QString brand;
    QString model;
    QString code;

    // The four texts joined by "|", lower-cased.
    QString id() const;
    QVariantMap toVariantMap() const;

    bool operator==(const RecentLookup &other) const = default;
};

// The history as stored on the device: a JSON array of objects with the four required text keys.
QByteArray encodeRecentLookups(const QList<RecentLookup> &lookups);
// The stored history; empty when the data is missing or any element is not such an object.
QList<RecentLookup> decodeRecentLookups(const QByteArray &json);
