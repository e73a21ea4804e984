#pragma once

#include "LocationService.h"
#include "core/Clock.h"

#include <QGeoPositionInfoSource>

class QGeoPositionInfo;

// Positions from Qt Positioning, for the app on a real machine. A desktop has no permission prompt:
// while a positioning source exists, a request for access is granted (the desktop's own location
// service may still refuse, which then counts as denied). Without a usable source the service says
// so (hasSource() false), the location services count as off and access as denied, and nothing is
// ever delivered.
class QtLocationService final : public LocationService
{
    Q_OBJECT

public:
    // `sourceName` names a Qt positioning plugin; empty for the system's default one.
    explicit QtLocationService(Clock &clock, const QString &sourceName = {}, QObject *parent = nullptr);
    ~QtLocationService() override;

    // How long a one-shot request waits for the source before it fails with Unknown.
    static constexpr qint64 requestTimeoutMs = 30000;

protected:
    void authorizationRequested(Authorization wanted) override;
    void updateDemandChanged(const std::optional<LocationUpdateOptions> &demand) override;
    void locationRequested(LocationAccuracy accuracy) override;

private:
    QGeoPositionInfoSource *createSource();
    void connectSource(QGeoPositionInfoSource *source, bool oneShot);
    void sourceFailed(QGeoPositionInfoSource::Error error, bool oneShot);
    LocationFix fixFrom(const QGeoPositionInfo &info) const;

    Clock &m_clock;
    QString m_sourceName;
    QGeoPositionInfoSource *m_updates = nullptr; // continuous updates; none without a usable source
    QGeoPositionInfoSource *m_oneShot = nullptr; // made on the first one-shot request
    TimerHandle m_promptAnswer;
    TimerHandle m_requestDeadline;
};
