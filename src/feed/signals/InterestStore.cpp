/*
 * Builds the settings keys for a rider's interest values and seen list, and reads, changes and
 * writes what lies under them. A change is one read, one computation and one write straight to the
 * settings; nothing is cached here. All numbers are read through number(), so a missing value
 * takes part in the sums as 0.
 */
#include "InterestStore.h"

#include "device/Settings.h"

#include <algorithm>

QString InterestStore::readerId(const std::optional<QString> &uid)
{
    return uid.value_or(QStringLiteral("guest"));
}

QString InterestStore::categoryKey(const QString &rider, VehicleCategory category)
{
    return QStringLiteral("interest_") + rider + QLatin1Char('_') + category.rawValue();
}

QString InterestStore::authorKey(const QString &rider, const QString &authorUid)
{
    return QStringLiteral("interest_") + rider + QStringLiteral("_author_") + authorUid;
}

QString InterestStore::seenKey(const QString &rider)
{
    return QStringLiteral("seen_") + rider;
}

double InterestStore::categoryInterest(const QString &rider, VehicleCategory category) const
{
    return number(categoryKey(rider, category));
}

double InterestStore::authorInterest(const QString &rider, const QString &authorUid) const
{
    return number(authorKey(rider, authorUid));
}

QStringList InterestStore::seenList(const QString &rider) const
{
    // Splitting an empty text would otherwise give one empty id, so a rider with nothing stored
    // gets an empty list.
    return m_defaults->text(seenKey(rider))
        .value_or(QString())
        .split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QSet<QString> InterestStore::seenSet(const QString &rider) const
{
    const QStringList seen = seenList(rider);
    // The list needs a name because both iterators have to come from the same object.
    return QSet<QString>(seen.begin(), seen.end());
}

void InterestStore::nudge(const QString &rider, const QString &key, double amount)
{
    // `key` is the part after the rider: a category's raw value, or "author_" plus a uid, which
    // gives the same text as authorKey().
    const QString stored = QStringLiteral("interest_") + rider + QLatin1Char('_') + key;
    // What the limit cuts off is lost: 95 + 12 is stored as 100, and a later −12 leads to 88, not
    // 95.
    m_defaults->setValue(stored, std::clamp(number(stored) + amount, -limit, limit));
}

void InterestStore::raiseCategoryCapped(const QString &rider, VehicleCategory category, double amount)
{
    const QString stored = categoryKey(rider, category);
    m_defaults->setValue(stored, std::min(number(stored) + amount, limit));
}

void InterestStore::markSeen(const QString &rider, const QString &videoId)
{
    // The list is stored as one text joined by ","; an id it cannot hold would corrupt it.
    if (videoId.isEmpty() || videoId.contains(QLatin1Char(',')))
        return;
    QStringList seen = seenList(rider);
    // Removing first keeps each id once and makes a repeated one the newest: "a,b,c" with "a"
    // becomes "b,c,a".
    seen.removeAll(videoId);
    seen.append(videoId);
    if (seen.size() > seenCapacity)
        seen = seen.mid(seen.size() - seenCapacity);
    m_defaults->setValue(seenKey(rider), seen.join(QLatin1Char(',')));
}

double InterestStore::number(const QString &key) const
{
    // Values are written as doubles; an integer left by an older writer still counts.
    if (const std::optional<double> real = m_defaults->real(key))
        return *real;
    if (const std::optional<qint64> integer = m_defaults->integer(key))
        return static_cast<double>(*integer);
    return 0.0;
}
