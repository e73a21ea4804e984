/*
 * Fetches the rider's friend relations through FriendRepository, turns them into row lists for QML
 * and runs the changes to them. Each offered change hands change() a callable that starts one
 * server call; the FriendState it yields is dropped, and new lists come only from the reload
 * through loadOverview() and setOverview(). A failure on either path ends as text in m_message.
 * The coroutines work on the model itself, so after each wait they check a QPointer before
 * touching a member again.
 */
#include "FriendsManageModel.h"

#include "FriendRepository.h"
#include "repository/ChatErrors.h"

namespace {

// Builds the rows anew on each read of a list property. A missing picture address becomes "", so
// QML gets a text under every key but "blocked".
QVariantList friendRows(const QList<FriendPerson> &people)
{
    QVariantList rows;
    for (const FriendPerson &person : people) {
        rows.append(QVariantMap{{QStringLiteral("uid"), person.uid},
                                {QStringLiteral("username"), person.username},
                                {QStringLiteral("displayName"), person.displayName},
                                {QStringLiteral("avatarUrl"), person.avatarUrl.value_or(QString())},
                                {QStringLiteral("name"), person.displayName.isEmpty() ? person.username : person.displayName},
                                {QStringLiteral("blocked"), person.blocked}});
    }
    return rows;
}

} // namespace

FriendsManageModel::FriendsManageModel(QObject *parent) : QObject(parent) {}

void FriendsManageModel::load()
{
    loadOverview();
}

void FriendsManageModel::accept(const QString &uid)
{
    change([uid] { return FriendRepository::shared().respond(uid, true); });
}

void FriendsManageModel::decline(const QString &uid)
{
    change([uid] { return FriendRepository::shared().respond(uid, false); });
}

void FriendsManageModel::remove(const QString &uid)
{
    change([uid] { return FriendRepository::shared().remove(uid); });
}

void FriendsManageModel::withdraw(const QString &uid)
{
    change([uid] { return FriendRepository::shared().remove(uid); });
}

QCoro::Task<> FriendsManageModel::loadOverview()
{
    QPointer<FriendsManageModel> self(this);
    std::optional<FriendOverview> overview;
    std::exception_ptr failure;
    try {
        overview = co_await FriendRepository::shared().overview();
    } catch (...) {
        // Kept for use after the handler: the check of `self` has to come first, since describing
        // the failure writes to the model.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        setMessage(describeChatFailure(failure));
    else
        setOverview(std::move(*overview));
}

// `call` is taken by value, so it and the uid it captured live in the coroutine until the server
// has answered.
QCoro::Task<> FriendsManageModel::change(std::function<QCoro::Task<FriendState>()> call)
{
    QPointer<FriendsManageModel> self(this);
    setBusy(true);
    setMessage(QString());
    std::exception_ptr failure;
    try {
        co_await call();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // The lists stay as they were: nothing is reloaded after a refused change.
        setMessage(describeChatFailure(failure));
    } else {
        // Busy stays on during the reload. loadOverview() turns its own failure into a message and
        // does not throw, so setBusy(false) is still reached.
        co_await loadOverview();
        if (!self)
            co_return;
    }
    setBusy(false);
}

QVariantList FriendsManageModel::incoming() const
{
    return friendRows(m_overview.incoming);
}

QVariantList FriendsManageModel::friends() const
{
    return friendRows(m_overview.friends);
}

QVariantList FriendsManageModel::outgoing() const
{
    return friendRows(m_overview.outgoing);
}

bool FriendsManageModel::empty() const
{
    return m_overview.friends.isEmpty() && m_overview.incoming.isEmpty() && m_overview.outgoing.isEmpty();
}

void FriendsManageModel::setOverview(FriendOverview overview)
{
    // An unchanged overview sends no signal, which spares QML rebuilding all three lists.
    if (m_overview == overview)
        return;
    m_overview = std::move(overview);
    Q_EMIT overviewChanged();
}

void FriendsManageModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void FriendsManageModel::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
}

#include "moc_FriendsManageModel.cpp"
