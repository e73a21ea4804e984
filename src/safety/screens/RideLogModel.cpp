/*
 * Presents the stored rides as list rows of ready-made text. The constructor loads the records,
 * data() formats a row on each request through the static line functions, and clear() empties both
 * the storage and the list. The rows keep records rather than texts, so each request uses the
 * language in force at that moment.
 */
#include "RideLogModel.h"

#include "RideCheckTexts.h"

#include "engine/RideLog.h"

#include "Platform.h"
#include "device/DeviceLocale.h"
#include "device/Settings.h"
#include "text/FeatureText.h"
#include "text/Numbers.h"

#include <QLocale>

#include <cmath>
#include <limits>

RideLogModel::RideLogModel(QObject *parent) : QAbstractListModel(parent)
{
    m_rides = RideLog::load();
}

// The list is flat: a valid parent is a row, and rows have no children.
int RideLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rides.size());
}

QVariant RideLogModel::data(const QModelIndex &index, int role) const
{
    // Rejects foreign, stale or out-of-range indexes before at(), which needs a valid row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RideRecord &ride = m_rides.at(index.row());
    switch (role) {
    case DistanceLineRole:
        return distanceLine(ride);
    case SpeedLineRole:
        return speedLine(ride);
    case StartedLineRole:
        return startedLine(ride);
    default:
        return {};
    }
}

QHash<int, QByteArray> RideLogModel::roleNames() const
{
    return {{DistanceLineRole, "distanceLine"}, {SpeedLineRole, "speedLine"}, {StartedLineRole, "startedLine"}};
}

void RideLogModel::clear()
{
    // The stored log goes even when this list is empty, since rides may have been logged after the
    // constructor read it.
    RideLog::clear();
    if (m_rides.isEmpty())
        return;
    beginResetModel();
    m_rides.clear();
    endResetModel();
    Q_EMIT countChanged();
}

QString RideLogModel::distanceLine(const RideRecord &ride)
{
    // A duration the log's writer never produces (not finite, or beyond any clock) shows as 1 min.
    const double minutes = ride.durationSeconds / 60.0;
    // 1530 s is 25.5 min and shows as 25; 40 s truncates to 0 and is raised to 1 below. The bound
    // keeps the cast within the range of qint64, outside which it would be undefined.
    const qint64 whole = std::isfinite(minutes) && std::abs(minutes) < 9.0e15 ? qint64(minutes) : 1;
    return Numbers::decimal(ride.distanceMeters / 1000.0, 1) + QStringLiteral(" km")
           + QStringLiteral(" · %1 min").arg(std::max<qint64>(whole, 1));
}

QString RideLogModel::speedLine(const RideRecord &ride)
{
    // 12300 m in 1530 s is 8.04 m/s, times 3.6 about 29 km/h. A duration of zero or less gives 0
    // instead of a division.
    const double average = ride.durationSeconds > 0 ? ride.distanceMeters / ride.durationSeconds * 3.6 : 0;
    return featureText(QStringLiteral("Ø "), QStringLiteral("Avg ")) + RideCheckTexts::cFormat(" %.0f km/h", average)
           + QStringLiteral(" · ") + featureText(QStringLiteral("Höchstens "), QStringLiteral("Max "))
           + RideCheckTexts::cFormat(" %.0f km/h", ride.maxSpeedMps * 3.6);
}

QString RideLogModel::startedLine(const RideRecord &ride)
{
    const bool german = Platform::current().locale().languageCode() == QLatin1String("de");
    const QLocale locale(german ? QLocale::German : QLocale::English);
    const QDateTime local = ride.startedAt.toLocalTime();
    const QString date = locale.toString(local.date(), german ? QStringLiteral("d. MMM yyyy") : QStringLiteral("MMM d, yyyy"));
    return date + QStringLiteral(", ") + locale.toString(local.time(), QLocale::ShortFormat);
}

#include "moc_RideLogModel.cpp"
