/*
 * Calls the backend's friend functions and reads their answers into records. The calls about one
 * rider differ only in function name and request and share stateOf(), which reads the answer's
 * "status"; overview() reads three lists instead. A failed call reaches the caller as an
 * exception, except through tryFriendFunction(), which returns it as a value.
 */
#include "FriendRepository.h"

#include "repository/ChatErrors.h"

#include "Platform.h"
#include "backend/Functions.h"

namespace {

QVariantMap uidRequest(const QString &uid)
{
    return {{QStringLiteral("uid"), uid}};
}

QVariantMap respondRequest(const QString &uid, bool accept)
{
    return {{QStringLiteral("uid"), uid}, {QStringLiteral("accept"), accept}};
}

} // namespace

FriendRepository &FriendRepository::shared()
{
    return Platform::current().shared<FriendRepository>();
}

QCoro::Task<QVariantMap> callFriendFunction(QString name, QVariantMap request)
{
    const QVariant answer = co_await Platform::current().backend().functions->call(std::move(name), std::move(request));
    // An answer that is no dictionary counts as an empty one, so stateOf() yields no relation and
    // overview() three empty lists rather than a failure.
    if (answer.typeId() != QMetaType::QVariantMap)
        co_return QVariantMap();
    co_return answer.toMap();
}

QCoro::Task<FriendCallOutcome> tryFriendFunction(QString name, QVariantMap request)
{
    FriendCallOutcome outcome;
    try {
        outcome.answer = co_await callFriendFunction(std::move(name), std::move(request));
    } catch (...) {
        // Described inside the handler, where the current exception is still available; the answer
        // then stays as constructed.
        outcome.failure = describeChatFailure(std::current_exception());
    }
    co_return outcome;
}

QCoro::Task<FriendState> FriendRepository::stateOf(QString name, QVariantMap request)
{
    const QVariantMap answer = co_await callFriendFunction(std::move(name), std::move(request));
    co_return friendStateFrom(answer.value(QStringLiteral("status")));
}

QCoro::Task<FriendOverview> FriendRepository::overview() const
{
    const QVariantMap answer = co_await callFriendFunction(QStringLiteral("listFriends"), QVariantMap());
    FriendOverview overview;
    overview.friends = friendPeople(answer.value(QStringLiteral("friends")));
    overview.incoming = friendPeople(answer.value(QStringLiteral("incoming")));
    overview.outgoing = friendPeople(answer.value(QStringLiteral("outgoing")));
    co_return overview;
}

QCoro::Task<FriendState> FriendRepository::status(QString uid) const
{
    // Hands on the task without waiting: stateOf() takes its arguments by value, so nothing in it
    // refers to this call's uid.
    return stateOf(QStringLiteral("getFriendStatus"), uidRequest(uid));
}

QCoro::Task<FriendState> FriendRepository::request(QString uid) const
{
    return stateOf(QStringLiteral("sendFriendRequest"), uidRequest(uid));
}

QCoro::Task<FriendState> FriendRepository::respond(QString uid, bool accept) const
{
    return stateOf(QStringLiteral("respondFriendRequest"), respondRequest(uid, accept));
}

QCoro::Task<FriendState> FriendRepository::remove(QString uid) const
{
    return stateOf(QStringLiteral("removeFriend"), uidRequest(uid));
}
