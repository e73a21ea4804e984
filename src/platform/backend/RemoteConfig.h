#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <qcorotask.h>

#include <cmath>
#include <optional>

// Where a configuration value came from.
enum class RemoteConfigSource {
    Static,  // no value at all: neither fetched nor given an in-app default
    Default, // the in-app default
    Remote,  // the last fetched and activated value
};

// One configuration value. Values travel as text; the typed readers interpret it the way the
// hosted client does.
class RemoteConfigValue
{
public:
    RemoteConfigValue() = default;
    RemoteConfigValue(QString text, RemoteConfigSource source) : m_text(std::move(text)), m_source(source) {}

    RemoteConfigSource source() const { return m_source; }
    QString stringValue() const { return m_text; }

    // True for "1", "true", "t", "yes", "y" and "on" in any letter case; false for anything else.
    bool boolValue() const
    {
        static const QStringList truths{QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("t"),
                                        QStringLiteral("yes"), QStringLiteral("y"), QStringLiteral("on")};
        return truths.contains(m_text.trimmed(), Qt::CaseInsensitive);
    }

    // The number, none when the text is not a finite decimal number.
    std::optional<double> doubleValue() const
    {
        bool ok = false;
        const double value = m_text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return std::nullopt;
        return value;
    }

    // The whole number; a fractional number is cut toward zero ("90.7" gives 90), as the hosted
    // client's integer reading does. None when the text is no number or lies beyond 64 bits.
    std::optional<qint64> integerValue() const
    {
        bool ok = false;
        const qint64 whole = m_text.trimmed().toLongLong(&ok);
        if (ok)
            return whole;
        const std::optional<double> number = doubleValue();
        // 2^63 itself is out of range, so compare against it exclusively.
        if (!number || std::trunc(*number) >= 9223372036854775808.0 || std::trunc(*number) < -9223372036854775808.0)
            return std::nullopt;
        return static_cast<qint64>(std::trunc(*number));
    }

private:
    QString m_text;
    RemoteConfigSource m_source = RemoteConfigSource::Static;
};

// The remote configuration client: in-app defaults, and values fetched from the backend that take
// effect when activated. Failures of the fetch throw BackendError with domain
// ErrorDomain::remoteConfig and a BackendCode; the values in force stay as they were.
class RemoteConfig
{
public:
    virtual ~RemoteConfig() = default;

    // Adds or replaces the in-app defaults of the given keys; defaults of other keys stay, so that
    // features can register their own. Flags, numbers and texts are kept as their text.
    virtual void setDefaults(const QVariantMap &defaults) = 0;
    // Fetches the backend's values and activates them; true when the values in force changed.
    virtual QCoro::Task<bool> fetchAndActivate() = 0;
    // The activated value of `key`, else its default, else a Static value.
    virtual RemoteConfigValue value(const QString &key) const = 0;
};
