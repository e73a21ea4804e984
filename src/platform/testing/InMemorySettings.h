#pragma once

#include "device/Settings.h"

#include <map>

// User defaults that live as long as the object, with the same rules as the app's store: the same
// kinds kept and refused, the same normal form, keys sorted the same way.
class InMemorySettings final : public Settings
{
public:
    InMemorySettings() = default;

    QVariant value(const QString &key) const override;
    bool setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
    QStringList keys(const QString &prefix = {}) const override;

private:
    std::map<QString, QVariant> m_values;
};
