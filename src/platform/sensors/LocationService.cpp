/*
 * Keeps the running streams and the waiting one-shot requests, and tells the implementation
 * through virtual hooks what is needed. Starting or stopping a stream recomputes the combined
 * demand; fixes and errors come back through deliverFix() and deliverError(). A one-shot request
 * waits as a suspended coroutine in m_pending until answerRequests() resumes it. Slots and resumed
 * callers can call back in or destroy the service, so lists are copied or moved out before they
 * are walked.
 */
#include "LocationService.h"

#include <QThread>

#include <algorithm>
#include <coroutine>
#include <utility>

LocationUpdates::LocationUpdates(LocationService *service, LocationUpdateOptions options)
    : m_service(service), m_options(options)
{
}

LocationUpdates::~LocationUpdates()
{
    stop();
}

void LocationUpdates::stop()
{
    if (LocationService *service = m_service.data()) {
        // Cleared before remove(), so isRunning() is already false when the demand hook runs, and
        // a second stop(), as from the destructor, does nothing.
        m_service.clear();
        service->remove(this);
    }
}

// Shared by the waiting coroutine and the service, so that an answer given before the caller
// suspends is kept, and one given later resumes it exactly once.
struct PendingLocationRequest
{
    // Empty until the caller suspends, and emptied again just before it is resumed.
    std::coroutine_handle<> waiter;
    std::optional<LocationOutcome> outcome;
};

namespace {

class PendingRequestAwaiter
{
public:
    explicit PendingRequestAwaiter(std::shared_ptr<PendingLocationRequest> request)
        : m_request(std::move(request))
    {
    }

    // True when the implementation answered inside locationRequested(); the caller then goes on
    // without suspending.
    bool await_ready() const { return m_request->outcome.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { m_request->waiter = handle; }
    LocationOutcome await_resume() { return std::move(*m_request->outcome); }

private:
    // Shared ownership keeps the answer alive for the resumed coroutine even when the service is
    // gone.
    std::shared_ptr<PendingLocationRequest> m_request;
};

LocationError error(LocationError::Code code, const char *description)
{
    return LocationError{code, QString::fromLatin1(description)};
}

} // namespace

LocationService::LocationService(QObject *parent) : QObject(parent) {}

LocationService::~LocationService()
{
    // Does nothing when the implementation's destructor has already closed the service.
    close();
    // Streams belong to their consumers and may outlive the service. QObject's own destructor
    // would clear their pointers only after m_streams is destroyed, too late for a stop() in
    // between.
    for (LocationUpdates *stream : std::as_const(m_streams))
        stream->m_service.clear();
}

bool LocationService::allowsUse(Authorization authorization)
{
    return authorization == Authorization::AuthorizedWhenInUse || authorization == Authorization::AuthorizedAlways;
}

void LocationService::requestWhenInUseAuthorization()
{
    if (!m_closed)
        authorizationRequested(Authorization::AuthorizedWhenInUse);
}

void LocationService::requestAlwaysAuthorization()
{
    if (!m_closed)
        authorizationRequested(Authorization::AuthorizedAlways);
}

// With when-in-use access, only a request for always prompts; after a denial, a restriction or a
// grant of always, nothing does.
bool LocationService::promptsFor(Authorization wanted) const
{
    if (!m_servicesEnabled)
        return false;
    if (m_authorization == Authorization::NotDetermined)
        return true;
    // A rider who allowed use while the app is open is asked once more for the background.
    return wanted == Authorization::AuthorizedAlways && m_authorization == Authorization::AuthorizedWhenInUse;
}

void LocationService::answerPrompt(Authorization authorization)
{
    m_authorization = authorization;
    Q_EMIT authorizationChanged(authorization);
}

void LocationService::setAuthorization(Authorization authorization)
{
    if (authorization == m_authorization)
        return;
    m_authorization = authorization;
    Q_EMIT authorizationChanged(authorization);
}

std::unique_ptr<LocationUpdates> LocationService::startUpdates(LocationUpdateOptions options)
{
    Q_ASSERT(thread() == QThread::currentThread());
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<LocationUpdates> stream(new LocationUpdates(this, options));
    // After closing, the caller still gets an object, never null, but one that is already stopped.
    if (m_closed) {
        stream->m_service.clear();
        return stream;
    }
    m_streams.append(stream.get());
    demandMayHaveChanged();
    return stream;
}

std::optional<LocationUpdateOptions> LocationService::updateDemand() const
{
    return m_demand;
}

void LocationService::remove(LocationUpdates *stream)
{
    m_streams.removeOne(stream);
    // After close() the implementation may be half destroyed, so its demand hook must not be
    // called any more.
    if (!m_closed)
        demandMayHaveChanged();
}

void LocationService::demandMayHaveChanged()
{
    // Built anew from the streams still running, so the wishes of a stopped one drop out. One
    // stream wanting Best in the foreground and one wanting HundredMeters in the background give
    // Best with background updates.
    std::optional<LocationUpdateOptions> demand;
    for (const LocationUpdates *stream : std::as_const(m_streams)) {
        const LocationUpdateOptions wanted = stream->options();
        if (!demand) {
            demand = wanted;
            continue;
        }
        // The accuracies are declared finest first.
        demand->accuracy = std::min(demand->accuracy, wanted.accuracy);
        demand->allowsBackgroundUpdates = demand->allowsBackgroundUpdates || wanted.allowsBackgroundUpdates;
    }
    if (demand == m_demand)
        return;
    // Stored before the hook runs, so updateDemand() already gives the new value inside it.
    m_demand = demand;
    updateDemandChanged(m_demand);
}

void LocationService::deliverFix(const LocationFix &fix)
{
    // A receiver may stop or start streams, or destroy the service itself, while we deliver.
    QPointer<LocationService> self(this);
    // A snapshot of guarded pointers: a stream destroyed by an earlier receiver reads as null, a
    // stopped one fails isRunning(), and one started meanwhile waits for the next fix.
    const QList<QPointer<LocationUpdates>> receivers(m_streams.cbegin(), m_streams.cend());
    for (const QPointer<LocationUpdates> &stream : receivers) {
        if (!self)
            return;
        if (stream && stream->isRunning())
            Q_EMIT stream->positionUpdated(fix);
    }
}

void LocationService::deliverError(const LocationError &error)
{
    QPointer<LocationService> self(this);
    // The same snapshot as in deliverFix(), since a receiver may well stop its stream on an error.
    const QList<QPointer<LocationUpdates>> receivers(m_streams.cbegin(), m_streams.cend());
    for (const QPointer<LocationUpdates> &stream : receivers) {
        if (!self)
            return;
        if (stream && stream->isRunning())
            Q_EMIT stream->failed(error);
    }
}

QCoro::Task<LocationOutcome> LocationService::requestLocation(LocationAccuracy accuracy)
{
    Q_ASSERT(thread() == QThread::currentThread());
    if (m_closed)
        co_return error(LocationError::Code::Closed, "The location service has shut down.");
    // Tested before the services and the permission, so a device without a source is reported as
    // such whatever those two say.
    if (!m_hasSource)
        co_return error(LocationError::Code::NoSource, "This device has no location source.");
    if (!m_servicesEnabled)
        co_return error(LocationError::Code::Unavailable, "Location services are not available on this device.");
    if (!allowsUse(m_authorization))
        co_return error(LocationError::Code::Denied, "Location access has not been allowed.");

    auto request = std::make_shared<PendingLocationRequest>();
    // Queued before the hook, which may answer within its call; a request added afterwards would
    // miss that answer and wait on.
    m_pending.push_back(request);
    locationRequested(accuracy);
    // `this` is not touched after the suspension: the service may be gone by then.
    PendingRequestAwaiter awaiter(std::move(request));
    co_return co_await awaiter;
}

void LocationService::answerRequests(const LocationOutcome &outcome)
{
    // Resumed callers may ask again at once; they start a new round instead of joining this one.
    const auto answered = std::exchange(m_pending, {});
    for (const auto &request : answered) {
        // Set before resuming, because the caller reads it at once. Without a waiter the request
        // has not suspended yet and finds the outcome when it gets there.
        request->outcome = outcome;
        if (auto waiter = std::exchange(request->waiter, {}))
            waiter.resume();
    }
}

void LocationService::close()
{
    if (m_closed)
        return;
    // Set before the answers go out, so a resumed caller that asks again gets Closed at once
    // instead of joining a queue nobody will answer.
    m_closed = true;
    answerRequests(error(LocationError::Code::Closed, "The location service has shut down."));
}

#include "moc_LocationService.cpp"
