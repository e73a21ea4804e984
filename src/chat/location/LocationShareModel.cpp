#include "LocationShareModel.h"

#include "LiveShareRequests.h"
#include "friends/FriendRepository.h"

#include "Platform.h"
#include "text/DictionaryReaders.h"
#include "text/DoubleReader.h"
#include "text/FeatureText.h"
#include "text/LocationTexts.h"
#include "sensors/LocationService.h"

LocationShareModel::LocationShareModel(QObject *parent) : QObject(parent), m_fetcher(new CurrentLocationOnce(this)) {}

LocationShareModel::~LocationShareModel() = default;

QString LocationShareModel::failureText()
{
    if (!Platform::current().location().hasSource())
        return noLocationSourceText();
    return featureText(QStringLiteral("Standort konnte nicht ermittelt werden. Bitte Standortdienste einschalten."),
                       QStringLiteral("Could not determine your location. Please turn on location services."));
}

void LocationShareModel::share(int minutes)
{
    if (m_busy)
        return;
    runShare(minutes);
}

QCoro::Task<> LocationShareModel::runShare(int minutes)
{
    QPointer<LocationShareModel> self(this);
    setBusy(true);
    const std::optional<LocationFix> fix = co_await m_fetcher->fetch();
    if (!self)
        co_return;
    if (!fix) {
        setBusy(false);
        Q_EMIT failed(failureText());
        co_return;
    }
    if (minutes == 0) {
        setBusy(false);
        Q_EMIT located(fix->latitude, fix->longitude);
        co_return;
    }
    const FriendCallOutcome outcome = co_await tryFriendFunction(QStringLiteral("shareFriendLocation"), liveShareStart(*fix, minutes));
    if (!self)
        co_return;
    setBusy(false);
    // A refused call and an answer without a numeric end read alike: the share did not start.
    const std::optional<double> expiresAt = outcome.failed() ? std::nullopt : optDouble(outcome.answer, QStringLiteral("expiresAt"));
    if (!expiresAt) {
        Q_EMIT failed(failureText());
        co_return;
    }
    setLiveUntil(*expiresAt);
    Q_EMIT liveStarted(*expiresAt);
}

bool LocationShareModel::live() const
{
    return m_liveUntil > double(Platform::current().clock().nowMs());
}

void LocationShareModel::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
    restartUpdates();
}

void LocationShareModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void LocationShareModel::setLiveUntil(double liveUntil)
{
    if (m_liveUntil != liveUntil) {
        m_liveUntil = liveUntil;
        Q_EMIT liveUntilChanged();
    }
    const qint64 left = qint64(liveUntil) - Platform::current().clock().nowMs();
    m_expiry = left > 0 ? Platform::current().clock().schedule(left, [this] { updateLive(); }) : TimerHandle();
    updateLive();
    restartUpdates();
}

void LocationShareModel::updateLive()
{
    if (live() == m_wasLive)
        return;
    m_wasLive = !m_wasLive;
    Q_EMIT liveChanged();
}

void LocationShareModel::restartUpdates()
{
    if (!m_shown || !live()) {
        m_updates.cancel();
        return;
    }
    QPointer<LocationShareModel> self(this);
    m_updates.restart(m_liveUntil, [self](CancellationToken token) { return updateLoop(self, std::move(token)); }, [] {});
}

QCoro::Task<> LocationShareModel::updateLoop(QPointer<LocationShareModel> self, CancellationToken token)
{
    while (self && self->live() && !token.isCancelled()) {
        if (!co_await Platform::current().clock().sleep(updatePauseMs, token) || !self)
            co_return;
        // A share that ended during the pause is not extended by a late position.
        if (!self->live())
            co_return;
        const std::optional<LocationFix> fix = co_await self->m_fetcher->fetch();
        if (!self || token.isCancelled() || !fix)
            continue;
        try {
            co_await callFriendFunction(QStringLiteral("shareFriendLocation"), liveShareUpdate(*fix));
        } catch (...) {
            // A missed round is made good by the next one.
        }
    }
}

#include "moc_LocationShareModel.cpp"
