#pragma once

#include "InjectedFailures.h"
#include "backend/RemoteConfig.h"

#include <QHash>

// The embedded remote configuration: the values "published on the backend" are whatever the app or
// a test set with setRemoteValues(); fetchAndActivate() puts them in force. Every fetch takes the
// published values (there is no minimum fetch interval locally).
class LocalRemoteConfig final : public RemoteConfig
{
public:
    void setDefaults(const QVariantMap &defaults) override;
    QCoro::Task<bool> fetchAndActivate() override;
    RemoteConfigValue value(const QString &key) const override;

    // Replaces the published values; they take effect at the next fetchAndActivate().
    void setRemoteValues(const QVariantMap &values);
    void setRemoteValue(const QString &key, const QVariant &value);

    // The next `times` fetches fail.
    void failNext(BackendCode code, int times = 1);

private:
    QHash<QString, QString> m_defaults;
    QHash<QString, QString> m_published;
    QHash<QString, QString> m_active;
    InjectedFailures m_failures{ErrorDomain::remoteConfig};
};
