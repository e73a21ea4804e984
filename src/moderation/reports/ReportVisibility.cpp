#include "ReportVisibility.h"

#include "ReportContentKey.h"

#include "Platform.h"
#include "backend/Auth.h"
#include "backend/DocumentDatabase.h"

#include <QJSEngine>
#include <QPointer>

namespace {

Query reportsOf(const QString &uid)
{
    return Query(CollectionPath(QStringLiteral("contentReports")))
        .where(QStringLiteral("reporterUid"), Query::Op::Equal, uid);
}

} // namespace

ReportVisibility::ReportVisibility()
{
    // contains() compares the owner with the signed-in account, so its answers change with the
    // account even before the next refresh().
    if (Auth *auth = Platform::current().backend().auth.get())
        connect(auth, &Auth::accountChanged, this, &ReportVisibility::notifyChanged);
}

ReportVisibility::~ReportVisibility() = default;

ReportVisibility &ReportVisibility::shared()
{
    return Platform::current().shared<ReportVisibility>();
}

ReportVisibility *ReportVisibilitySingleton::create(QQmlEngine *, QJSEngine *)
{
    ReportVisibility *visibility = &ReportVisibility::shared();
    // The platform owns the object; the engine must never delete it.
    QJSEngine::setObjectOwnership(visibility, QJSEngine::CppOwnership);
    return visibility;
}

std::optional<QString> ReportVisibility::signedInUid()
{
    const Auth *auth = Platform::current().backend().auth.get();
    if (!auth)
        return std::nullopt;
    const std::optional<AuthAccount> account = auth->currentAccount();
    if (!account)
        return std::nullopt;
    return account->uid;
}

QCoro::Task<> ReportVisibility::refresh()
{
    const std::optional<QString> uid = signedInUid();
    if (!uid) {
        unbind();
        co_return;
    }
    if (m_ownerUid != uid)
        rebind(*uid);

    DocumentDatabase &database = *Platform::current().backend().database;
    // Everything up to here runs without suspending, so overlapping refreshes attach one listener.
    if (!m_listener.isActive()) {
        QPointer<ReportVisibility> self(this);
        const QString owner = *uid;
        m_listener = database.addSnapshotListener(
            reportsOf(owner), [self, owner](const QuerySnapshot &snapshot, const std::optional<BackendError> &error) {
                if (error || !self)
                    return;
                self->apply(snapshot.documents, owner);
            });
    }

    QPointer<ReportVisibility> self(this);
    const QString owner = *uid;
    QuerySnapshot snapshot;
    try {
        snapshot = co_await database.getDocuments(reportsOf(owner));
    } catch (const std::exception &) {
        // The listener delivers when the backend answers again; until then the keys stay.
        co_return;
    }
    if (self)
        self->apply(snapshot.documents, owner);
}

void ReportVisibility::mark(const QString &key)
{
    const std::optional<QString> uid = signedInUid();
    if (!uid)
        return;
    if (m_ownerUid != uid) {
        // The next refresh() attaches the listener of this account.
        m_listener.remove();
        m_ownerUid = uid;
        m_keys.clear();
    }
    m_keys.insert(key);
    notifyChanged();
}

bool ReportVisibility::contains(const QString &key) const
{
    if (m_ownerUid != signedInUid())
        return false;
    return m_keys.contains(key);
}

void ReportVisibility::unbind()
{
    m_listener.remove();
    m_ownerUid.reset();
    setKeys({});
}

void ReportVisibility::rebind(const QString &uid)
{
    m_listener.remove();
    m_ownerUid = uid;
    setKeys({});
}

void ReportVisibility::apply(const QList<DocumentSnapshot> &documents, const QString &uid)
{
    // A delivery for an account that is no longer the owner or no longer signed in is stale.
    if (m_ownerUid != uid || signedInUid() != uid)
        return;
    QSet<QString> keys;
    for (const DocumentSnapshot &document : documents) {
        if (std::optional<QString> key = reportContentKey(document.data))
            keys.insert(*key);
    }
    setKeys(std::move(keys));
}

void ReportVisibility::setKeys(QSet<QString> keys)
{
    if (keys == m_keys)
        return;
    m_keys = std::move(keys);
    notifyChanged();
}

void ReportVisibility::notifyChanged()
{
    ++m_revision;
    Q_EMIT changed();
}

#include "moc_ReportVisibility.cpp"
