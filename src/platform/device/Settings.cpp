#include "Settings.h"

namespace {

// The stored value under `key` when it was stored as `kind`; a value of another kind reads as
// missing, never converted (a text "42" is no integer).
template<typename T>
std::optional<T> valueOfKind(const Settings &settings, const QString &key, QMetaType::Type kind)
{
    const QVariant value = settings.value(key);
    if (value.typeId() != kind)
        return std::nullopt;
    return value.value<T>();
}

} // namespace

std::optional<QString> Settings::text(const QString &key) const
{
    return valueOfKind<QString>(*this, key, QMetaType::QString);
}

std::optional<qint64> Settings::integer(const QString &key) const
{
    return valueOfKind<qint64>(*this, key, QMetaType::LongLong);
}

std::optional<double> Settings::real(const QString &key) const
{
    return valueOfKind<double>(*this, key, QMetaType::Double);
}

std::optional<bool> Settings::flag(const QString &key) const
{
    return valueOfKind<bool>(*this, key, QMetaType::Bool);
}

std::optional<QByteArray> Settings::bytes(const QString &key) const
{
    return valueOfKind<QByteArray>(*this, key, QMetaType::QByteArray);
}

std::optional<QStringList> Settings::textList(const QString &key) const
{
    return valueOfKind<QStringList>(*this, key, QMetaType::QStringList);
}
