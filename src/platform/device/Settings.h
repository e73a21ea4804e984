#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The device's user defaults. A value keeps the kind it was stored with across restarts: text
// (QString), integer (qint64; int is widened), floating-point (double), flag (bool), bytes
// (QByteArray), text list (QStringList), and property lists (QVariantList and QVariantMap whose
// members are of these kinds). Values of any other kind are refused.
class Settings
{
public:
    virtual ~Settings() = default;

    // The stored value, or an invalid QVariant when the key is missing.
    virtual QVariant value(const QString &key) const = 0;
    // Stores `value`; returns false (and stores nothing) for a kind that cannot be kept.
    virtual bool setValue(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;
    // Every stored key that begins with `prefix` (all keys for the empty prefix), sorted.
    virtual QStringList keys(const QString &prefix = {}) const = 0;

    // Typed readers: none when the key is missing or holds another kind.
    std::optional<QString> text(const QString &key) const;
    std::optional<qint64> integer(const QString &key) const;
    std::optional<double> real(const QString &key) const;
    std::optional<bool> flag(const QString &key) const;
    std::optional<QByteArray> bytes(const QString &key) const;
    std::optional<QStringList> textList(const QString &key) const;
};
