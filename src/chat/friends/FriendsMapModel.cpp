/*
 * Keeps the friends map current: a pass sends the rider's own position if a share runs, loads
 * everyone's positions, then schedules the next pass. Server answers enter through load(), whose
 * setters emit the signals, refit the region and arm the timer for the share's end. Whether the
 * share runs is not stored but worked out from m_myExpiresAt and the clock; tick() announces when
 * that changes. Coroutines outlive the calls that start them, so after each wait they check both
 * the QPointer and alive() before using the model.
 */
#include "FriendsMapModel.h"

#include "FriendRepository.h"
#include "location/LiveShareRequests.h"

#include "Platform.h"
#include "device/DeviceLocale.h"
#include "sensors/LocationService.h"
#include "text/DictionaryReaders.h"
#include "text/DoubleReader.h"
#include "text/FeatureText.h"
#include "text/LocationTexts.h"

#include <QDateTime>
#include <QLocale>
#include <QUuid>

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 tickMs = 1'000;

// "vor 1 Std., 5 Min." / "1 hr, 5 min ago": the two largest whole units of an age.
QString friendPositionAge(qint64 ageMs, bool german)
{
    struct AgeUnit { qint64 seconds; const char *german; const char *english; };
    static const AgeUnit ageUnits[] = {{86'400, "T.", "d"}, {3'600, "Std.", "hr"}, {60, "Min.", "min"}, {1, "Sek.", "sec"}};
    // A position stamped ahead of this clock counts as age 0 instead of a negative one.
    qint64 rest = std::max<qint64>(0, ageMs / 1000);
    QStringList parts;
    for (const AgeUnit &unit : ageUnits) {
        const qint64 count = rest / unit.seconds;
        // Units with a count of zero are skipped, so the two shown need not be neighbours:
        // 3,605,000 ms is 3,605 s, which gives 1 hr, skips the minutes and ends as "1 hr, 5 sec
        // ago". Only an age below one second shows a zero, as "0 sec ago".
        if (count == 0 && !(parts.isEmpty() && unit.seconds == 1))
            continue;
        rest -= count * unit.seconds;
        parts.append(QString::number(count) + QLatin1Char(' ') + QLatin1String(german ? unit.german : unit.english));
        if (parts.size() == 2)
            break;
    }
    const QString age = parts.join(QStringLiteral(", "));
    return german ? QStringLiteral("vor ") + age : age + QStringLiteral(" ago");
}

QString permissionText()
{
    return featureText(QStringLiteral("Ohne Standortberechtigung kann nichts freigegeben werden."),
                       QStringLiteral("Nothing can be shared without location permission."));
}

} // namespace

QVariantMap FriendPin::toVariantMap() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("username"), username},
            {QStringLiteral("latitude"), latitude},
            {QStringLiteral("longitude"), longitude},
            {QStringLiteral("capturedAt"), capturedAt}};
}

QList<FriendPin> friendPins(const QVariant &friends)
{
    if (friends.typeId() != QMetaType::QVariantList)
        return {};
    const QVariantList entries = friends.toList();
    // One entry of another kind rejects the whole list, while a dictionary lacking a coordinate
    // costs only its own pin below.
    if (!std::all_of(entries.begin(), entries.end(), [](const QVariant &entry) { return entry.typeId() == QMetaType::QVariantMap; }))
        return {};
    QList<FriendPin> pins;
    for (const QVariant &entry : entries) {
        const QVariantMap pin = entry.toMap();
        const std::optional<double> latitude = optDouble(pin, QStringLiteral("latitude"));
        const std::optional<double> longitude = optDouble(pin, QStringLiteral("longitude"));
        if (!latitude || !longitude)
            continue;
        // The substitute id is new on each load, so such a pin cannot be matched with itself
        // across two loads.
        pins.append({str(pin, QStringLiteral("uid")).value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()),
                     str(pin, QStringLiteral("username")).value_or(QString()), *latitude, *longitude,
                     optDouble(pin, QStringLiteral("capturedAt")).value_or(0)});
    }
    return pins;
}

std::optional<MapRegion> friendsRegion(const QList<FriendPin> &pins)
{
    QList<GeoCoordinate> coordinates;
    for (const FriendPin &pin : pins)
        coordinates.append({pin.latitude, pin.longitude});
    return MapGeometry::fitRegion(coordinates, 1.6, 0.02);
}

// The clock is read here so that ageText() has a usable `now` before the first tick.
FriendsMapModel::FriendsMapModel(QObject *parent) : QObject(parent), m_now(Platform::current().clock().nowMs()) {}

FriendsMapModel::~FriendsMapModel()
{
    // Waiters resumed from here on see the model as gone.
    m_destroying = true;
    // The QPointers still hold the model while this destructor runs, so the resumed coroutines can
    // tell only by m_destroying that they must stop. endPause() removes the entry before it
    // resumes the waiter, so the loop comes to an end.
    while (!m_pauses.empty())
        endPause(m_pauses.begin());
    // m_leaving covers a map hidden just before, whose last update would otherwise be cut off by
    // the model's end. The share's end is passed by value because the coroutine goes on without
    // the model.
    if ((m_shown || m_leaving) && sharing())
        farewellUpdate(m_myExpiresAt);
}

void FriendsMapModel::appear()
{
    if (m_shown)
        return;
    m_shown = true;
    tick();
    m_ticker = Platform::current().clock().repeat(tickMs, [this] { tick(); });
    firstPass(QPointer(this));
}

void FriendsMapModel::disappear()
{
    if (!m_shown)
        return;
    m_shown = false;
    // The pending pass is cancelled because the one started below takes its place. m_expiry is
    // left running, so a share that ends while the map is hidden is still noticed.
    m_ticker.stop();
    m_refresh.stop();
    // Leaving cuts the wait short: one last update and load still go out.
    m_leaving = true;
    refreshPass(QPointer(this));
}

// Static with a guarded pointer: the model may go during the load, and everything after it goes
// through `self`. If the map was hidden meanwhile, scheduleRefresh() does nothing and the cycle
// ends here.
QCoro::Task<> FriendsMapModel::firstPass(QPointer<FriendsMapModel> self)
{
    co_await self->load();
    if (!self || !self->alive())
        co_return;
    self->fit();
    self->scheduleRefresh();
}

QCoro::Task<> FriendsMapModel::refreshPass(QPointer<FriendsMapModel> self)
{
    co_await self->update();
    if (!self || !self->alive())
        co_return;
    // The last update is through, so the destructor no longer has to send one in its place.
    if (!self->m_shown)
        self->m_leaving = false;
    co_await self->load();
    if (!self || !self->alive())
        co_return;
    self->scheduleRefresh();
}

void FriendsMapModel::scheduleRefresh()
{
    // A single shot set at the end of each pass, not a repeating timer: a slow server call pushes
    // the next pass back.
    if (m_shown)
        m_refresh = Platform::current().clock().schedule(refreshIntervalMs, [this] { refreshPass(QPointer(this)); });
}

QCoro::Task<> FriendsMapModel::farewellUpdate(double expiresAt)
{
    LocationService &location = Platform::current().location();
    if (!LocationService::allowsUse(location.authorization()))
        co_return;
    // A wait of its own, since m_positions goes with the model. The permission is only read above;
    // no prompt is raised for a map that is gone.
    PositionWait positions(LocationAccuracy::HundredMeters);
    const std::optional<LocationFix> fix = co_await positions.next();
    // Checked after the wait, because the share may have run out while the fix was being taken.
    if (!fix || expiresAt <= double(Platform::current().clock().nowMs()))
        co_return;
    try {
        co_await callFriendFunction(QStringLiteral("shareFriendLocation"), liveShareUpdate(*fix));
    } catch (...) {
        // As every update: a failure is silent.
    }
}

void FriendsMapModel::reload()
{
    load();
}

void FriendsMapModel::setRelations(FriendsManageModel *relations)
{
    if (m_relations == relations)
        return;
    // Without this the previous card's changes would go on setting the count.
    disconnect(m_relationsConnection);
    m_relations = relations;
    if (relations) {
        m_relationsConnection = connect(relations, &FriendsManageModel::overviewChanged, this, [this] {
            const int confirmed = int(m_relations->overview().friends.size());
            // Changes that leave the number of friends alone, such as a new open request, need no
            // reload. With 3 friends counted and one request accepted, the count becomes 4 at once
            // and the positions follow with the load.
            if (confirmed == m_friendCount)
                return;
            setFriendCount(confirmed);
            // A new friend may be sharing a position already; a first load still on its way
            // brings that by itself.
            if (m_answered)
                reload();
        });
    }
    Q_EMIT relationsChanged();
}

void FriendsMapModel::startSharing(int durationMinutes)
{
    start(durationMinutes);
}

void FriendsMapModel::stopSharing()
{
    stop();
}

QCoro::Task<> FriendsMapModel::load()
{
    QPointer<FriendsMapModel> self(this);
    const FriendCallOutcome outcome = co_await tryFriendFunction(QStringLiteral("getFriendLocations"), QVariantMap());
    if (!self || !alive())
        co_return;
    if (outcome.failed()) {
        setMessage(*outcome.failure);
        co_return;
    }
    const QVariantMap &answer = outcome.answer;
    // Set only after a success: until then a change on the card starts no extra load.
    m_answered = true;
    setFriends(friendPins(answer.value(QStringLiteral("friends"))));
    const qint64 count = optInt(answer, QStringLiteral("friendCount")).value_or(0);
    // The server's number is read as 64 bits; clamping keeps an oversized one from wrapping in the
    // conversion to int.
    setFriendCount(int(std::clamp<qint64>(count, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    const QVariant myShare = answer.value(QStringLiteral("myShare"));
    // An answer without a "myShare" dictionary means no own share, and 0 then also clears the
    // timer for its end.
    setMyExpiresAt(myShare.typeId() == QMetaType::QVariantMap
                       ? optDouble(myShare.toMap(), QStringLiteral("expiresAt")).value_or(0)
                       : 0);
}

// Yields one fix, or none when the model is going, the permission is missing or no position comes.
// Only an undecided permission raises the prompt and the pause.
QCoro::Task<std::optional<LocationFix>> FriendsMapModel::currentLocation()
{
    QPointer<FriendsMapModel> self(this);
    LocationService &location = Platform::current().location();
    if (location.authorization() == LocationService::Authorization::NotDetermined) {
        location.requestWhenInUseAuthorization();
        // The rider's answer is not waited for: one who takes longer taps again.
        struct PauseAwaiter
        {
            FriendsMapModel *model;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle)
            {
                // The entry goes in first because the timer's callback needs its iterator. A
                // std::list keeps that iterator valid while other pauses come and go.
                const auto pause = model->m_pauses.insert(model->m_pauses.end(), PermissionPause{handle, {}});
                FriendsMapModel *owner = model;
                pause->timer = Platform::current().clock().schedule(permissionWaitMs, [owner, pause] { owner->endPause(pause); });
            }
            void await_resume() const noexcept {}
        };
        PauseAwaiter pause{this};
        co_await pause;
        if (!self || !alive())
            co_return std::nullopt;
    }
    // Read anew, since the rider may have answered the prompt during the pause.
    if (!LocationService::allowsUse(Platform::current().location().authorization()))
        co_return std::nullopt;
    co_return co_await m_positions.next();
}

// Busy spans the fix, the call and the load, so each early return that leaves the model alive has
// to clear it.
QCoro::Task<> FriendsMapModel::start(int durationMinutes)
{
    QPointer<FriendsMapModel> self(this);
    setBusy(true);
    setMessage(QString());
    const std::optional<LocationFix> fix = co_await currentLocation();
    if (!self || !alive())
        co_return;
    if (!fix) {
        setMessage(Platform::current().location().hasSource() ? permissionText() : noLocationSourceText());
        setBusy(false);
        co_return;
    }
    const FriendCallOutcome outcome = co_await tryFriendFunction(QStringLiteral("shareFriendLocation"), liveShareStart(*fix, durationMinutes));
    if (!self || !alive())
        co_return;
    if (outcome.failed()) {
        setMessage(*outcome.failure);
        setBusy(false);
        co_return;
    }
    // Taken from the answer before the load, so the share shows at once and stays shown even if
    // that load fails.
    setMyExpiresAt(optDouble(outcome.answer, QStringLiteral("expiresAt")).value_or(0));
    co_await load();
    if (!self || !alive())
        co_return;
    setBusy(false);
}

QCoro::Task<> FriendsMapModel::update()
{
    // Tested before the location is touched, so the refresh cycle never prompts a rider who shares
    // nothing.
    if (!sharing())
        co_return;
    QPointer<FriendsMapModel> self(this);
    const std::optional<LocationFix> fix = co_await currentLocation();
    if (!self || !alive() || !fix)
        co_return;
    try {
        co_await callFriendFunction(QStringLiteral("shareFriendLocation"), liveShareUpdate(*fix));
    } catch (...) {
        // A missed update is made good by the next one, 30 s later.
    }
}

QCoro::Task<> FriendsMapModel::stop()
{
    QPointer<FriendsMapModel> self(this);
    setBusy(true);
    const FriendCallOutcome outcome = co_await tryFriendFunction(QStringLiteral("stopFriendLocation"), QVariantMap());
    if (!self || !alive())
        co_return;
    if (outcome.failed()) {
        setMessage(*outcome.failure);
    } else {
        // Only after a success: a refused stop keeps the end time, and the share goes on being
        // shown as running.
        setMyExpiresAt(0);
        co_await load();
        if (!self || !alive())
            co_return;
    }
    setBusy(false);
}

void FriendsMapModel::endPause(std::list<PermissionPause>::iterator pause)
{
    // The handle is copied first, as erasing destroys the entry together with its timer. Nothing
    // of the model is used after the resume, which may run the waiting coroutine a long way on.
    const std::coroutine_handle<> waiter = pause->waiter;
    m_pauses.erase(pause);
    waiter.resume();
}

QString FriendsMapModel::ageText(double capturedAt) const
{
    if (capturedAt <= 0)
        return {};
    return friendPositionAge(m_now - qint64(capturedAt), Platform::current().locale().isGerman());
}

QVariantList FriendsMapModel::friendsData() const
{
    QVariantList data;
    for (const FriendPin &pin : m_friends)
        data.append(pin.toVariantMap());
    return data;
}

bool FriendsMapModel::sharing() const
{
    // Reads the clock rather than m_now, which stands still between ticks and while the map is
    // hidden.
    return m_myExpiresAt > double(Platform::current().clock().nowMs());
}

QString FriendsMapModel::expiresText() const
{
    if (m_myExpiresAt <= 0)
        return {};
    const QLocale locale(Platform::current().locale().isGerman() ? QLocale::German : QLocale::English);
    return locale.toString(QDateTime::fromMSecsSinceEpoch(qint64(m_myExpiresAt)).toLocalTime().time(), QLocale::ShortFormat);
}

QVariantMap FriendsMapModel::regionData() const
{
    return {{QStringLiteral("latitude"), m_region.centerLatitude},
            {QStringLiteral("longitude"), m_region.centerLongitude},
            {QStringLiteral("latitudeSpan"), m_region.latitudeSpan},
            {QStringLiteral("longitudeSpan"), m_region.longitudeSpan}};
}

void FriendsMapModel::setFriends(QList<FriendPin> friends)
{
    // Compared before the move replaces the old list. Going from 2 pins to 3 refits the map; 3
    // pins at new places do not.
    const bool countChanged = friends.size() != m_friends.size();
    m_friends = std::move(friends);
    Q_EMIT friendsChanged();
    // Moving pins keep the rider's view; a friend who appears or goes refits it.
    if (countChanged)
        fit();
}

void FriendsMapModel::setFriendCount(int count)
{
    if (m_friendCount == count)
        return;
    m_friendCount = count;
    Q_EMIT friendCountChanged();
}

void FriendsMapModel::setMyExpiresAt(double expiresAt)
{
    if (m_myExpiresAt != expiresAt) {
        m_myExpiresAt = expiresAt;
        Q_EMIT myExpiresAtChanged();
    }
    const qint64 left = qint64(expiresAt) - Platform::current().clock().nowMs();
    // Armed even when the end is unchanged. The ticker runs only while the map is shown, so this
    // single shot is what turns `sharing` false at the end otherwise: an end 90 s ahead gives
    // 90,000 ms. An end already past, or 0, drops the old timer.
    m_expiry = left > 0 ? Platform::current().clock().schedule(left, [this] { tick(); }) : TimerHandle();
    tick();
}

void FriendsMapModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void FriendsMapModel::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
}

void FriendsMapModel::fit()
{
    const std::optional<MapRegion> region = friendsRegion(m_friends);
    if (!region)
        return;
    m_region = *region;
    Q_EMIT regionChanged();
}

void FriendsMapModel::tick()
{
    m_now = Platform::current().clock().nowMs();
    Q_EMIT nowChanged();
    // m_wasSharing is the state last announced; comparing against it sends one signal per change
    // instead of one each second.
    if (sharing() != m_wasSharing) {
        m_wasSharing = !m_wasSharing;
        Q_EMIT sharingChanged();
    }
}

#include "moc_FriendsMapModel.cpp"
