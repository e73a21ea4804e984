#pragma once

#include "LocationFix.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class LocationService;
struct PendingLocationRequest;

// One consumer's continuous position updates. They run from LocationService::startUpdates() until
// stop() or destruction; another consumer's updates neither feed nor stop these.
class LocationUpdates final : public QObject
{
    Q_OBJECT

public:
    ~LocationUpdates() override;

    LocationUpdateOptions options() const { return m_options; }
    // False once stopped, or when the service went away.
    bool isRunning() const { return !m_service.isNull(); }
    void stop();

Q_SIGNALS:
    void positionUpdated(const LocationFix &fix);
    // Positions cannot be had for now; the updates stay on and resume by themselves.
    void failed(const LocationError &error);

private:
    friend class LocationService;
    LocationUpdates(LocationService *service, LocationUpdateOptions options);

    QPointer<LocationService> m_service;
    LocationUpdateOptions m_options;
};

// The device's position: the rider's permission, continuous updates and one-shot fixes. Everything
// runs on the main thread.
//
// The bookkeeping every implementation shares lives here: the permission state, the running
// update streams and the waiting one-shot requests. An implementation only talks to its positioning
// source through the three hooks below and reports back through the protected calls.
class LocationService : public QObject
{
    Q_OBJECT

public:
    enum class Authorization { NotDetermined, Restricted, Denied, AuthorizedAlways, AuthorizedWhenInUse };
    Q_ENUM(Authorization)

    explicit LocationService(QObject *parent = nullptr);
    ~LocationService() override;

    Authorization authorization() const { return m_authorization; }
    // When-in-use or always.
    static bool allowsUse(Authorization authorization);
    // False when the device has no location service or it is switched off.
    bool servicesEnabled() const { return m_servicesEnabled; }
    // False when the device has no positioning source at all (a desktop without one): services
    // then count as off and access as denied, but it is no choice of the rider's, and saying
    // "allow location" would send the rider looking for a switch that does not exist.
    bool hasSource() const { return m_hasSource; }

    // Asks the rider for when-in-use access; only an undecided rider is asked. The answer arrives
    // later through authorizationChanged(), never inside this call.
    void requestWhenInUseAuthorization();
    // Asks the rider for access in the background too; asked when undecided or when only when-in-use
    // access was given. The answer arrives as above.
    void requestAlwaysAuthorization();

    // Starts continuous updates for one consumer; destroying the result stops them. The device runs
    // at the finest accuracy any running consumer asked for, and in the background when any allows it.
    [[nodiscard]] std::unique_ptr<LocationUpdates> startUpdates(LocationUpdateOptions options);
    // What the device is asked for on behalf of all running consumers; none while nobody listens.
    std::optional<LocationUpdateOptions> updateDemand() const;

    // One current fix. Fails at once with NoSource on a device without a positioning source, with
    // Unavailable when location services are off and with Denied without access. Every request is answered, at the latest with Closed when the service
    // goes away; requests made while one is outstanding share its answer.
    QCoro::Task<LocationOutcome> requestLocation(LocationAccuracy accuracy);

Q_SIGNALS:
    // After every answer of the rider, even one that leaves the authorization as it was, and after
    // every change from elsewhere (the device's settings).
    void authorizationChanged(LocationService::Authorization authorization);

protected:
    // A request for `wanted` (AuthorizedWhenInUse or AuthorizedAlways) was made; promptsFor() tells
    // whether the rider gets to answer it. Answer with answerPrompt(), not within this call.
    virtual void authorizationRequested(Authorization wanted) = 0;
    // The combined demand of the running streams changed; none: stop updating.
    virtual void updateDemandChanged(const std::optional<LocationUpdateOptions> &demand) = 0;
    // A one-shot request was accepted (access given, services on); pendingRequestCount() includes
    // it. Answer with answerRequests(), inside this call or later.
    virtual void locationRequested(LocationAccuracy accuracy) = 0;

    // Whether a request for `wanted` shows the rider a prompt now.
    bool promptsFor(Authorization wanted) const;
    // The rider answered a prompt: always announced.
    void answerPrompt(Authorization authorization);
    // A change from elsewhere: announced when it differs.
    void setAuthorization(Authorization authorization);
    void setServicesEnabled(bool enabled) { m_servicesEnabled = enabled; }
    void setHasSource(bool hasSource) { m_hasSource = hasSource; }

    // To every running stream.
    void deliverFix(const LocationFix &fix);
    void deliverError(const LocationError &error);
    // To every waiting one-shot request.
    void answerRequests(const LocationOutcome &outcome);
    int pendingRequestCount() const { return static_cast<int>(m_pending.size()); }

    // Answers the waiting requests with Closed and accepts nothing more. Implementations call it
    // first in their destructor, so that a resumed caller never meets a half-destroyed service.
    void close();

private:
    friend class LocationUpdates;

    void remove(LocationUpdates *stream);
    void demandMayHaveChanged();

    Authorization m_authorization = Authorization::NotDetermined;
    bool m_servicesEnabled = true;
    bool m_hasSource = true;
    bool m_closed = false;
    QList<LocationUpdates *> m_streams;
    std::optional<LocationUpdateOptions> m_demand;
    std::vector<std::shared_ptr<PendingLocationRequest>> m_pending;
};
