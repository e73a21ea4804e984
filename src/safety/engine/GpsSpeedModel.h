#pragma once

#include "sensors/LocationService.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// The rider's current speed from the position source, for the speedometer card. Works on the
// device only: it neither stores nor sends anything and keeps its own position updates, apart from
// the ride monitor's. Speeds are not smoothed.
class GpsSpeedModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // The last valid speed in km/h; undefined until a position with a valid speed arrived.
    Q_PROPERTY(QVariant speedKmh READ speedKmhValue NOTIFY speedKmhChanged)
    // The speed as the card shows it, rounded to whole km/h; "– km/h" while there is none.
    Q_PROPERTY(QString speedText READ speedText NOTIFY speedKmhChanged)
    // The rider allowed location use (always or while in use); false while undecided or refused.
    Q_PROPERTY(bool authorized READ authorized NOTIFY authorizedChanged)
    // What the card says in place of asking for access when the device has no position source at
    // all: no permission would bring a speed there. Empty when there is a source.
    Q_PROPERTY(QString noSourceText READ noSourceText CONSTANT)

public:
    explicit GpsSpeedModel(QObject *parent = nullptr);
    ~GpsSpeedModel() override;

    std::optional<double> speedKmh() const { return m_speedKmh; }
    QString speedText() const;
    bool authorized() const { return m_authorized; }
    QString noSourceText() const;

    // Asks for the permission while it is undecided, and starts position updates when allowed.
    Q_INVOKABLE void start();
    // Ends the position updates; the last speed is kept. Called when the card goes out of sight.
    Q_INVOKABLE void stopUpdatingLocation();

Q_SIGNALS:
    void speedKmhChanged();
    void authorizedChanged();

private:
    QVariant speedKmhValue() const;
    void setAuthorized(bool authorized);
    void startUpdatingLocation();
    void authorizationChanged(LocationService::Authorization authorization);
    void positionUpdated(const LocationFix &fix);

    QPointer<LocationService> m_manager;
    std::unique_ptr<LocationUpdates> m_updates;
    std::optional<double> m_speedKmh;
    bool m_authorized = false;
};
