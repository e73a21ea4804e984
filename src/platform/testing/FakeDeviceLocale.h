#pragma once

#include "device/DeviceLocale.h"

// A device language that a test sets.
class FakeDeviceLocale final : public DeviceLocale
{
    Q_OBJECT

public:
    // `identifier` as a phone reports it ("de", "en-US"); empty for none.
    explicit FakeDeviceLocale(const QString &identifier = {}, QObject *parent = nullptr);

    QString identifier() const override;
    // Emits changed() when the identifier differs from the current one.
    void setIdentifier(const QString &identifier);

private:
    QString m_identifier;
};
