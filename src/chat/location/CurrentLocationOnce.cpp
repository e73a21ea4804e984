#include "CurrentLocationOnce.h"

#include "Platform.h"
#include "sensors/LocationService.h"

#include <QPointer>
#include <utility>

CurrentLocationOnce::CurrentLocationOnce(QObject *parent) : QObject(parent)
{
}

CurrentLocationOnce::~CurrentLocationOnce()
{
    // A fetch still waiting ends with none, so its caller resumes once.
    finish(std::nullopt);
}

QCoro::Task<std::optional<LocationFix>> CurrentLocationOnce::fetch()
{
    if (m_waiting)
        co_return std::nullopt;
    LocationService &location = Platform::current().location();
    if (!location.servicesEnabled())
        co_return std::nullopt;
    QPointer<CurrentLocationOnce> self(this);
    m_waiting = true;
    m_result.reset();
    Q_EMIT fetchingChanged();
    m_timeout = Platform::current().clock().schedule(timeoutMs, [self] {
        if (self)
            self->finish(std::nullopt);
    });
    switch (location.authorization()) {
    case LocationService::Authorization::AuthorizedWhenInUse:
    case LocationService::Authorization::AuthorizedAlways:
        askForLocation();
        break;
    case LocationService::Authorization::NotDetermined:
        m_authorization = connect(&location, &LocationService::authorizationChanged, this,
                                  [this](LocationService::Authorization authorization) {
                                      if (!m_waiting)
                                          return;
                                      if (LocationService::allowsUse(authorization))
                                          askForLocation();
                                      else if (authorization != LocationService::Authorization::NotDetermined)
                                          finish(std::nullopt);
                                  });
        location.requestWhenInUseAuthorization();
        break;
    default:
        finish(std::nullopt);
        break;
    }
    FinishAwaiter finished{this};
    co_await finished;
    if (!self)
        co_return std::nullopt;
    co_return std::optional<LocationFix>(m_result);
}

void CurrentLocationOnce::askForLocation()
{
    runRequest(QPointer(this));
}

QCoro::Task<> CurrentLocationOnce::runRequest(QPointer<CurrentLocationOnce> self)
{
    const LocationOutcome outcome = co_await Platform::current().location().requestLocation(LocationAccuracy::Best);
    if (!self)
        co_return;
    if (const LocationFix *fix = std::get_if<LocationFix>(&outcome))
        self->finish(*fix);
    else
        self->finish(std::nullopt);
}

void CurrentLocationOnce::finish(std::optional<LocationFix> fix)
{
    if (!m_waiting)
        return;
    m_waiting = false;
    m_result = std::move(fix);
    m_timeout.stop();
    disconnect(m_authorization);
    Q_EMIT fetchingChanged();
    // Taken out first: the waiter is resumed exactly once.
    const std::coroutine_handle<> continuation = std::exchange(m_continuation, {});
    if (continuation)
        continuation.resume();
}

void CurrentLocationOnce::request()
{
    runFetchForQml(QPointer(this));
}

QCoro::Task<> CurrentLocationOnce::runFetchForQml(QPointer<CurrentLocationOnce> self)
{
    if (self->m_waiting)
        co_return;
    const std::optional<LocationFix> fix = co_await self->fetch();
    if (!self)
        co_return;
    if (fix)
        Q_EMIT self->located(fix->latitude, fix->longitude);
    else
        Q_EMIT self->failed();
}

#include "moc_CurrentLocationOnce.cpp"
