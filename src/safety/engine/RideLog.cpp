#include "RideLog.h"

#include "SignedInRider.h"

#include "Platform.h"
#include "device/Settings.h"

#include <QLoggingCategory>

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace {

Q_LOGGING_CATEGORY(lcRideLog, "quillmere.safety.ridelog", QtWarningMsg)

constexpr char fieldSeparator = '|';
constexpr char lineSeparator = '\n';

// An optional sign, then decimal digits only; none on anything else or out of range.
std::optional<qint64> readMilliseconds(const std::string &text)
{
    std::size_t digitsFrom = 0;
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        digitsFrom = 1;
    if (digitsFrom == text.size())
        return std::nullopt;
    for (std::size_t i = digitsFrom; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    }
    // from_chars takes a minus but no plus.
    const char *first = text.data() + (text.front() == '+' ? 1 : 0);
    const char *last = text.data() + text.size();
    qint64 value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

// The whole text as one floating-point number in the C locale (from_chars ignores the locale).
std::optional<double> readReal(const std::string &text)
{
    const char *first = text.data();
    const char *last = text.data() + text.size();
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-')
            return std::nullopt;
    }
    if (first == last)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

// The shortest text that reads back to the same value, with a digit after the decimal point
// unless it is written in exponent form or is not a number at all.
QString writeReal(double value)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    Q_ASSERT(error == std::errc());
    std::string text(buffer, end);
    if (text.find_first_of(".eni") == std::string::npos) // ".", exponent, "nan", "inf"
        text += ".0";
    return QString::fromStdString(text);
}

std::optional<RideRecord> readLine(const QString &line)
{
    const QStringList fields = line.split(QLatin1Char(fieldSeparator));
    if (fields.size() != 4 || fields.at(0).isEmpty())
        return std::nullopt;
    const auto milliseconds = readMilliseconds(fields.at(0).toStdString());
    // Beyond these years a time no longer converts faithfully (and no ride was ever started then).
    constexpr qint64 earliestMs = -62'135'596'800'000; // 0001-01-01
    constexpr qint64 latestMs = 253'402'300'799'999;   // 9999-12-31 23:59:59.999
    if (milliseconds && (*milliseconds < earliestMs || *milliseconds > latestMs))
        return std::nullopt;
    const auto duration = readReal(fields.at(1).toStdString());
    const auto distance = readReal(fields.at(2).toStdString());
    const auto maxSpeed = readReal(fields.at(3).toStdString());
    if (!milliseconds || !duration || !distance || !maxSpeed)
        return std::nullopt;
    return RideRecord{QDateTime::fromMSecsSinceEpoch(*milliseconds, Qt::UTC), *duration, *distance, *maxSpeed};
}

// The stored log under `key`; a missing value, or one that is not text, counts as an empty log.
QString storedText(const QString &key)
{
    const QVariant stored = Platform::current().settings().value(key);
    if (stored.typeId() == QMetaType::QString)
        return stored.toString();
    if (stored.isValid())
        qCWarning(lcRideLog) << "the stored ride log is not text and is replaced; kind" << stored.typeName();
    return QString();
}

} // namespace

namespace RideLog {

QList<RideRecord> decode(const QString &text)
{
    QList<RideRecord> records;
    const QStringList lines = text.split(QLatin1Char(lineSeparator), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (auto record = readLine(line))
            records.append(*record);
    }
    return records;
}

QString encode(const QList<RideRecord> &records)
{
    QStringList lines;
    const qsizetype count = std::min(records.size(), maximumRides);
    for (qsizetype i = 0; i < count; ++i) {
        const RideRecord &record = records.at(i);
        lines.append(QString::number(record.startedAt.toMSecsSinceEpoch()) + QLatin1Char(fieldSeparator)
                     + writeReal(record.durationSeconds) + QLatin1Char(fieldSeparator)
                     + writeReal(record.distanceMeters) + QLatin1Char(fieldSeparator)
                     + writeReal(record.maxSpeedMps));
    }
    return lines.join(QLatin1Char(lineSeparator));
}

QString keyFor(const QString &riderId)
{
    return QString::fromLatin1(settingsKey) + QLatin1Char('.') + riderId;
}

void add(const RideRecord &record, const QString &riderId)
{
    // Written so that a distance or duration that is not a number fails too.
    if (!(record.distanceMeters >= minimumDistanceMeters) || !(record.durationSeconds > 0) || riderId.isEmpty())
        return;

    Settings &settings = Platform::current().settings();
    const QString text = storedText(keyFor(riderId));
    QList<RideRecord> records = decode(text);
    const qsizetype storedLines = text.split(QLatin1Char(lineSeparator), Qt::SkipEmptyParts).size();
    if (records.size() != storedLines)
        qCWarning(lcRideLog) << "dropping" << storedLines - records.size() << "unreadable lines of the ride log";

    records.prepend(record);
    settings.setValue(keyFor(riderId), encode(records));
}

QList<RideRecord> load()
{
    const std::optional<QString> rider = signedInRiderId();
    return rider ? decode(storedText(keyFor(*rider))) : QList<RideRecord>();
}

void clear()
{
    if (const std::optional<QString> rider = signedInRiderId())
        Platform::current().settings().remove(keyFor(*rider));
}

void forget(const QString &riderId)
{
    Settings &settings = Platform::current().settings();
    if (!riderId.isEmpty())
        settings.remove(keyFor(riderId));
    settings.remove(QString::fromLatin1(settingsKey));
}

} // namespace RideLog
