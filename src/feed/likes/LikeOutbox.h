#pragma once

#include "LikeIntent.h"

#include <QList>
#include <QString>
#include <QStringList>

class Settings;

// The persistent queue of like wishes, one text list per rider in the user defaults under
// "like_outbox_" + uid, oldest first. At most one decodable entry per document path and at most
// `capacity` entries. Entries that do not decode are kept (they may come from a newer app) until an
// exact remove() or the size limit drops them.
class LikeOutbox
{
public:
    static constexpr int capacity = 200;

    explicit LikeOutbox(Settings &defaults) : m_defaults(&defaults) {}

    static QString keyFor(const QString &uid);

    // Stores `intent` as the newest entry, replacing any wish for the same path.
    void put(const QString &uid, const LikeIntent &intent);
    // The decodable entries in stored order.
    QList<LikeIntent> pending(const QString &uid) const;
    // Drops the entries equal to exactly this wish (a newer, different wish for the path stays).
    void remove(const QString &uid, const LikeIntent &intent);
    // Drops every wish for `documentPath`, whatever it wants.
    void removeAll(const QString &uid, const QString &documentPath);

private:
    QStringList entries(const QString &uid) const;
    void store(const QString &uid, const QStringList &entries);

    Settings *m_defaults;
};
