#pragma once

#include <QObject>
#include <QString>

// The device's current language, read at every use so that a change applies at once.
class DeviceLocale : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The locale identifier as the device reports it ("de-AT", "en_US"); empty when unset.
    virtual QString identifier() const = 0;
    // The language part alone, lower-case ("de" for "de-AT"); empty when there is none.
    QString languageCode() const;
    // True when the language code is exactly "de".
    bool isGerman() const { return languageCode() == QLatin1String("de"); }

Q_SIGNALS:
    void changed();
};
