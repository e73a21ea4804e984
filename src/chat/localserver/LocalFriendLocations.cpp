/*
 * Lets riders share a live position for a limited time and shows them the running shares of their
 * friends. A share is one document per rider, with position fields and an end time. Starting
 * writes the whole record; later positions refresh it without touching the end. No timer ends a
 * share: readers compare its end with the clock, and a friend's lookup deletes ended ones it
 * meets. That lookup builds on the confirmed friends and the block check of the friend functions.
 */
#include "LocalFriendLocations.h"
#include "LocalFriendFunctions.h"

#include "SocialIds.h"

#include "backend/BackendError.h"
#include "backend/DocumentDatabase.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "core/Clock.h"
#include "text/DictionaryReaders.h"
#include "text/DoubleReader.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 minuteMs = 60'000;
// Limits one start, not the total: starting again sets a new end counted from that moment. The
// refusal text in shareLocation names the same 240.
constexpr qint64 longestShareMinutes = 240;

// Keyed by the rider alone, so there is at most one share per rider and a new start replaces the
// old one.
DocumentPath shareOf(const QString &uid)
{
    return DocumentPath(friendLocationsCollection, uid);
}

QString sharingCaller(const CallContext &context)
{
    const QString uid = requireCaller(context);
    // The uid becomes a document id in shareOf, so its form is checked before any path is built.
    if (!SocialIds::isValidUid(uid))
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Invalid caller."));
    return uid;
}

// The position fields of a share from the request's "location", checked to lie on the Earth.
QVariantMap positionFrom(const QVariantMap &request, qint64 now)
{
    const QVariant location = request.value(QStringLiteral("location"));
    if (location.typeId() != QMetaType::QVariantMap)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"location\" is missing."));
    const QVariantMap record = location.toMap();
    const std::optional<double> latitude = optDouble(record, QStringLiteral("latitude"));
    const std::optional<double> longitude = optDouble(record, QStringLiteral("longitude"));
    // The limits themselves are valid: latitude 90 passes, 90.1 is refused.
    if (!latitude || !longitude || std::abs(*latitude) > 90 || std::abs(*longitude) > 180)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"location\" holds no position."));
    // An odd accuracy is trimmed, not refused: 350 becomes 200, -5 becomes 0, and a missing one
    // counts as 0.
    const double accuracy = std::clamp(optDouble(record, QStringLiteral("accuracy")).value_or(0), 0.0, 200.0);
    // The end time is deliberately absent from these fields, since shareLocation also uses them to
    // update a running share. The capture time is the caller's own when given, while "updatedAt"
    // comes from the backend's clock.
    return {{QStringLiteral("latitude"), *latitude},
            {QStringLiteral("longitude"), *longitude},
            {QStringLiteral("accuracy"), accuracy},
            {QStringLiteral("capturedAt"), optDouble(record, QStringLiteral("capturedAt")).value_or(double(now))},
            {QStringLiteral("updatedAt"), now}};
}

QVariantMap expiryAnswer(qint64 expiresAt)
{
    return {{QStringLiteral("expiresAt"), expiresAt}};
}

QVariantMap stoppedAnswer()
{
    return {{QStringLiteral("stopped"), true}};
}

// One friend's pin: who, and the position fields of the share.
QVariantMap pinOf(const QString &uid, const QVariantMap &user, const QVariantMap &share)
{
    QVariantMap pin{{QStringLiteral("uid"), uid}, {QStringLiteral("username"), str(user, QStringLiteral("username")).value_or(QString())}};
    // The share's end and update time are not copied, so friends do not learn when a share runs
    // out.
    for (const QString &key : {QStringLiteral("latitude"), QStringLiteral("longitude"), QStringLiteral("accuracy"), QStringLiteral("capturedAt")})
        pin.insert(key, share.value(key));
    return pin;
}

QVariantMap locationsAnswer(const QVariantList &visible, qint64 friendCount, std::optional<qint64> mine)
{
    // Without a running share of the caller, "myShare" is present with an explicit null.
    return {{QStringLiteral("friends"), visible},
            {QStringLiteral("friendCount"), friendCount},
            {QStringLiteral("myShare"), mine ? QVariant(expiryAnswer(*mine)) : QVariant::fromValue(nullptr)}};
}

// The end of a share that still runs at `now`; none for a missing or ended one.
std::optional<qint64> runningUntil(const DocumentSnapshot &share, qint64 now)
{
    if (!share.exists)
        return std::nullopt;
    const std::optional<qint64> expiresAt = optInt64(share.data, QStringLiteral("expiresAt"));
    // The end is exclusive: a share ending at 5000 no longer runs at 5000. A record without an end
    // counts as ended too.
    if (!expiresAt || *expiresAt <= now)
        return std::nullopt;
    return expiresAt;
}

QCoro::Task<QVariant> shareLocation(DocumentDatabase *database, Clock *clock, QVariantMap request, CallContext context)
{
    const QString uid = sharingCaller(context);
    const qint64 now = clock->nowMs();
    QVariantMap fields = positionFrom(request, now);
    const DocumentPath path = shareOf(uid);
    // The key's presence separates starting from moving. A null duration therefore goes to the
    // check below and is refused, not taken for a position update.
    if (request.contains(QStringLiteral("durationMinutes"))) {
        const QVariant minutes = request.value(QStringLiteral("durationMinutes"));
        // Fractional types are refused even for whole values such as 30.0. The range is checked
        // before multiplying, so at most 240 * 60,000 = 14,400,000 ms are added.
        const bool whole = minutes.typeId() == QMetaType::Int || minutes.typeId() == QMetaType::LongLong;
        if (!whole || minutes.toLongLong() < 1 || minutes.toLongLong() > longestShareMinutes)
            throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"durationMinutes\" must be 1 to 240 whole minutes."));
        // With now at 1,000,000, 30 minutes give an end of 2,800,000.
        const qint64 expiresAt = now + minutes.toLongLong() * minuteMs;
        fields.insert(QStringLiteral("expiresAt"), expiresAt);
        // Any earlier share is replaced, so a new start can also shorten a running one.
        co_await database->set(path, fields);
        co_return expiryAnswer(expiresAt);
    }
    // A late position cannot revive an ended share; the rider has to start again with a duration.
    const std::optional<qint64> expiresAt = runningUntil(co_await database->getDocument(path), now);
    if (!expiresAt)
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("No live location share is running."));
    // The fields hold no end, so moving does not prolong the share, and the answer repeats the
    // stored end.
    co_await database->update(path, fields);
    co_return expiryAnswer(*expiresAt);
}

QCoro::Task<QVariant> stopLocation(DocumentDatabase *database, QVariantMap, CallContext context)
{
    const QString uid = sharingCaller(context);
    // Deletes without looking at the end, so stopping an expired share gives the same answer as
    // stopping a running one.
    co_await database->deleteDocument(shareOf(uid));
    co_return stoppedAnswer();
}

QCoro::Task<QVariant> friendLocations(DocumentDatabase *database, Clock *clock, QVariantMap, CallContext context)
{
    const QString uid = sharingCaller(context);
    // Read once, so every share in this call is judged against the same moment.
    const qint64 now = clock->nowMs();
    const QStringList friends = co_await confirmedLocalFriends(database, uid);
    QVariantList visible;
    for (const QString &other : friends) {
        // A block, made by either rider, keeps each one's position from the other for as long as it
        // stands; the friendship and the share stay as they are.
        if (co_await blockBetween(database, uid, other))
            continue;
        const DocumentSnapshot share = co_await database->getDocument(shareOf(other));
        if (!runningUntil(share, now)) {
            // Ended shares are cleared away here, when a friend without a block asks; a missing
            // one needs no delete.
            if (share.exists)
                co_await database->deleteDocument(shareOf(other));
            continue;
        }
        const DocumentSnapshot user = co_await database->getDocument(SocialIds::userDocument(other));
        const QVariantMap pin = pinOf(other, user.data, share.data);
        visible.append(pin);
    }
    // Friends come in the random order of their ids: the freshest position first reads the same at
    // every call.
    std::stable_sort(visible.begin(), visible.end(), [](const QVariant &a, const QVariant &b) {
        const QVariantMap left = a.toMap();
        const QVariantMap right = b.toMap();
        const double leftAt = left.value(QStringLiteral("capturedAt")).toDouble();
        const double rightAt = right.value(QStringLiteral("capturedAt")).toDouble();
        // Newest capture first: 9000 comes before 7000. Equal times fall back to the username.
        if (leftAt != rightAt)
            return leftAt > rightAt;
        return left.value(QStringLiteral("username")).toString() < right.value(QStringLiteral("username")).toString();
    });
    // The caller's own ended share is reported as none but not deleted here.
    const std::optional<qint64> mine = runningUntil(co_await database->getDocument(shareOf(uid)), now);
    // The count covers all confirmed friends, not just the pins: with five friends, one behind a
    // block and two of the rest sharing, it is 5 beside two pins.
    co_return locationsAnswer(visible, friends.size(), mine);
}

} // namespace

// The handlers keep pointers to the database and, except for stopping, the clock; both must live
// as long as the handlers can be called.
void registerLocalFriendLocations(LocalFunctions &functions, DocumentDatabase &database, Clock &clock)
{
    DocumentDatabase *db = &database;
    Clock *time = &clock;
    functions.setHandler(QStringLiteral("shareFriendLocation"),
                         LocalFunctions::Handler([db, time](QVariantMap request, CallContext context) {
                             return shareLocation(db, time, std::move(request), std::move(context));
                         }));
    functions.setHandler(QStringLiteral("stopFriendLocation"),
                         LocalFunctions::Handler([db](QVariantMap request, CallContext context) {
                             return stopLocation(db, std::move(request), std::move(context));
                         }));
    functions.setHandler(QStringLiteral("getFriendLocations"),
                         LocalFunctions::Handler([db, time](QVariantMap request, CallContext context) {
                             return friendLocations(db, time, std::move(request), std::move(context));
                         }));
}
