#pragma once

#include "vehicles/VehicleCategory.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class Settings;

// The rider's interest values and seen list in the user defaults, per rider id R:
// "interest_" + R + "_" + a category's raw value, "interest_" + R + "_author_" + an author's uid
// (numbers within −100 … 100; missing counts as 0) and "seen_" + R (short-video ids joined by ",",
// oldest first, each once, at most 400).
class InterestStore
{
public:
    static constexpr double limit = 100.0;
    static constexpr int seenCapacity = 400;

    explicit InterestStore(Settings &defaults) : m_defaults(&defaults) {}

    // The rider id the ranking reads under: the uid, or "guest" when nobody is signed in.
    static QString readerId(const std::optional<QString> &uid);
    static QString categoryKey(const QString &rider, VehicleCategory category);
    static QString authorKey(const QString &rider, const QString &authorUid);
    static QString seenKey(const QString &rider);

    // A stored value; 0 when missing or not a number.
    double categoryInterest(const QString &rider, VehicleCategory category) const;
    double authorInterest(const QString &rider, const QString &authorUid) const;
    // The seen ids, oldest first, without empty pieces.
    QStringList seenList(const QString &rider) const;
    QSet<QString> seenSet(const QString &rider) const;

    // Adds `amount` to the value "interest_" + rider + "_" + `key` and stores it within −100 … 100.
    void nudge(const QString &rider, const QString &key, double amount);
    // Adds `amount` to the category value and stores it, limited only from above.
    void raiseCategoryCapped(const QString &rider, VehicleCategory category, double amount);
    // Moves `videoId` to the end of the seen list, dropping the oldest beyond the capacity.
    void markSeen(const QString &rider, const QString &videoId);

private:
    double number(const QString &key) const;

    Settings *m_defaults;
};
