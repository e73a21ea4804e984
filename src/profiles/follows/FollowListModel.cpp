/*
 * Fills a list model with user records read by coroutines. load() hands run() a guarded pointer, a
 * new generation number and copies of the owner and kind, so a setter called during a run does not
 * change what that run reads. run() fetches the ids and the owner's record, then the listed users,
 * and finishes through setUsers() and setState(), which inform the views. Setting ownerUid or kind
 * only announces the new definition; the rows change with a later load().
 */
#include "FollowListModel.h"

#include "SocialIds.h"
#include "SocialRepository.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "device/DeviceLocale.h"
#include "session/AuthRepository.h"
#include "text/FeatureText.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <vector>

namespace {

// Turns an exception into "no rider", so one unreadable record costs one row and not the whole
// list. The parameters are taken by value because the coroutine outlives the loop pass that starts
// it.
QCoro::Task<std::optional<User>> readRider(AuthRepository repository, QString uid)
{
    try {
        co_return co_await repository.getUserById(uid);
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace

FollowListModel::FollowListModel(QObject *parent) : QAbstractListModel(parent) {}

void FollowListModel::setOwnerUid(const QString &uid)
{
    if (uid == m_ownerUid)
        return;
    m_ownerUid = uid;
    Q_EMIT definitionChanged();
}

void FollowListModel::setKind(const QString &kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    Q_EMIT definitionChanged();
}

QString FollowListModel::title() const
{
    return followers() ? QStringLiteral("Follower") : QStringLiteral("Gefolgt");
}

QString FollowListModel::emptyMessage() const
{
    return followers() ? QStringLiteral("Noch keine Follower.") : QStringLiteral("Folgt noch niemandem.");
}

bool FollowListModel::isOwnList() const
{
    return SocialIds::signedInRider() == m_ownerUid;
}

QString FollowListModel::failureMessage() const
{
    if (!m_failed)
        return {};
    if (m_withheld)
        return featureText(QStringLiteral("Diese Liste ist privat: Die Person zeigt sie nicht jedem."),
                           QStringLiteral("This list is private: its owner does not show it to everyone."));
    return QStringLiteral("Die Liste konnte nicht geladen werden.");
}

void FollowListModel::setState(bool loading, bool failed, bool withheld)
{
    // Stays silent when no flag changes, so bindings are not evaluated again for nothing.
    if (loading == m_isLoading && failed == m_failed && withheld == m_withheld)
        return;
    m_isLoading = loading;
    m_failed = failed;
    m_withheld = withheld;
    Q_EMIT stateChanged();
}

void FollowListModel::setUsers(QList<User> users)
{
    beginResetModel();
    m_users = std::move(users);
    endResetModel();
}

QList<User> FollowListModel::sortedByUsername(QList<User> users)
{
    // A collator places "Ö" beside "O"; plain code-point order would put it after "z". Every
    // language other than German uses the English rules.
    QCollator collator(QLocale(Platform::current().locale().isGerman() ? QLocale::German : QLocale::English));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(users.begin(), users.end(),
                     [&collator](const User &a, const User &b) { return collator.compare(a.username, b.username) < 0; });
    return users;
}

QCoro::Task<> FollowListModel::load()
{
    // Raising the number here outdates the runs before it: if run 1 still waits when a second load
    // passes 2, run 1 later finds 2 != 1 and stops.
    return run(QPointer(this), ++m_generation, m_ownerUid, followers());
}

void FollowListModel::startLoad()
{
    // The returned task can be dropped: a QCoro task starts at once and runs on without its
    // handle.
    load();
}

QCoro::Task<> FollowListModel::run(QPointer<FollowListModel> self, int generation, QString owner, bool followers)
{
    // Needs no check of `self`: the body runs inside load() up to its first suspension, so the
    // model still exists here.
    self->setState(true, false);
    QStringList ids;
    std::optional<User> ownerProfile;
    bool failed = false;
    bool withheld = false;
    const AuthRepository repository;
    try {
        const SocialRepository social;
        if (followers)
            ids = co_await social.getFollowerUids(owner);
        else
            ids = co_await social.getFollowingUids(owner);
        ownerProfile = co_await repository.getUserById(owner);
    } catch (const BackendError &error) {
        failed = true;
        // The backend's rules refuse another rider's list as its owner's privacy choice asks.
        withheld = error.code() == int(BackendCode::PermissionDenied);
    } catch (...) {
        failed = true;
    }
    // The model may be destroyed or reloaded during any wait, so `self` is tested before its
    // generation is read. An outdated run leaves the flags alone, because they now belong to the
    // newer one.
    if (!self || self->m_generation != generation)
        co_return;
    if (failed) {
        // The rows and owner record of an earlier successful load stay in place; only the flags
        // change.
        self->setState(false, true, withheld);
        co_return;
    }
    self->m_ownerProfile = std::move(ownerProfile);

    // Every rider is asked for at once; the answers are collected as they come.
    std::vector<QCoro::Task<std::optional<User>>> reads;
    reads.reserve(size_t(ids.size()));
    for (const QString &id : std::as_const(ids))
        reads.push_back(readRider(repository, id));
    QList<User> riders;
    // Awaiting in id order makes the input of the stable sort independent of which answer arrives
    // first.
    for (QCoro::Task<std::optional<User>> &read : reads) {
        std::optional<User> rider = co_await std::move(read);
        if (rider)
            riders.append(std::move(*rider));
    }
    if (!self || self->m_generation != generation)
        co_return;
    // setUsers() must come before setState(): `count` is announced by stateChanged, which
    // setUsers() does not emit. The setState() call does emit it, since loading is still true at
    // this point.
    self->setUsers(sortedByUsername(std::move(riders)));
    self->setState(false, false);
}

int FollowListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_users.size());
}

QVariant FollowListModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid, out-of-range and child indexes, so the at() below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const User &user = m_users.at(index.row());
    switch (role) {
    case UidRole:
        return user.uid;
    case UsernameRole:
        return user.username;
    case IsVerifiedRole:
        return user.isVerified;
    case AvatarUrlRole:
        return user.avatarUrl.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> FollowListModel::roleNames() const
{
    return {{UidRole, "uid"}, {UsernameRole, "username"}, {IsVerifiedRole, "isVerified"}, {AvatarUrlRole, "avatarUrl"}};
}

#include "moc_FollowListModel.cpp"
