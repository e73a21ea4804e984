/*
 * Stores settings in a sorted map, taking in only valid keys whose values can be normalized.
 */
#include "InMemorySettings.h"

#include "device/SettingsValue.h"

QVariant InMemorySettings::value(const QString &key) const
{
    const auto found = m_values.find(key);
    return found == m_values.end() ? QVariant() : found->second;
}

bool InMemorySettings::setValue(const QString &key, const QVariant &value)
{
    if (!SettingsValue::isValidKey(key))
        return false;
    auto kept = SettingsValue::normalized(value);
    if (!kept)
        return false;
    m_values.insert_or_assign(key, std::move(*kept));
    return true;
}

void InMemorySettings::remove(const QString &key)
{
    m_values.erase(key);
}

QStringList InMemorySettings::keys(const QString &prefix) const
{
    QStringList found;
    // Sorted keys with a common prefix lie together, so the walk can stop at the first mismatch:
    // of "a.x", "a.y" and "b", prefix "a." yields two.
    for (auto it = m_values.lower_bound(prefix); it != m_values.end() && it->first.startsWith(prefix); ++it)
        found.append(it->first);
    return found;
}
