/*
 * Turns configuration values into text and keeps them in three maps: defaults, published and
 * active. Publishing changes nothing a reader sees until fetchAndActivate() copies the published
 * map over the active one. value() looks in the active map first and falls back to the defaults,
 * so a published key hides its default only once it was fetched.
 */
#include "LocalRemoteConfig.h"

#include <QJsonDocument>
#include <QLocale>

namespace {

// Configuration values travel as text; this is the text the backend would hold for `value`.
QString configText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Float:
    case QMetaType::Double:
        // The shortest digits that read back as the same double, so 0.1 gives "0.1". A float is
        // widened first, so 0.1f gives "0.10000000149011612".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    default:
        return value.toString();
    }
}

} // namespace

void LocalRemoteConfig::setDefaults(const QVariantMap &defaults)
{
    // Merges: a default set earlier under a key missing here stays.
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it)
        m_defaults.insert(it.key(), configText(it.value()));
}

QCoro::Task<bool> LocalRemoteConfig::fetchAndActivate()
{
    // Throws before m_active is touched, so a failed fetch leaves the values in force as they
    // were.
    m_failures.throwIfArmed();
    const bool changed = m_active != m_published;
    m_active = m_published;
    co_return changed;
}

RemoteConfigValue LocalRemoteConfig::value(const QString &key) const
{
    if (const auto active = m_active.constFind(key); active != m_active.constEnd())
        return RemoteConfigValue(*active, RemoteConfigSource::Remote);
    if (const auto fallback = m_defaults.constFind(key); fallback != m_defaults.constEnd())
        return RemoteConfigValue(*fallback, RemoteConfigSource::Default);
    return RemoteConfigValue();
}

void LocalRemoteConfig::setRemoteValues(const QVariantMap &values)
{
    // Keys missing from `values` are thereby unpublished, though value() goes on returning them
    // until the next successful fetch.
    m_published.clear();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        m_published.insert(it.key(), configText(it.value()));
}

void LocalRemoteConfig::setRemoteValue(const QString &key, const QVariant &value)
{
    m_published.insert(key, configText(value));
}

void LocalRemoteConfig::failNext(BackendCode code, int times)
{
    m_failures.failNext(static_cast<int>(code), describeBackendCode(code), times);
}
