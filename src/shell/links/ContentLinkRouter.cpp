/*
 * Screens incoming links, publishes the accepted ones as requests and reads their documents.
 * open() stores the pair and signals it; fetch() passes that pair to a free coroutine, which
 * awaits the database without touching the router.
 */
#include "ContentLinkRouter.h"

#include "Platform.h"
#include "backend/DocumentDatabase.h"

#include <QJSEngine>

#include <algorithm>

namespace {

const QString videoKind = QStringLiteral("video");

// Spelled out as ASCII ranges because QChar's own letter and digit tests also accept other
// scripts.
bool isIdCharacter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'
        || c == u'-';
}

// A free coroutine: it owns copies of the link, and the router may be gone by the time it resumes.
QCoro::Task<std::optional<LinkedContent>> readLinkedDocument(QString kind, QString id)
{
    const bool isVideo = kind == videoKind;
    const DocumentPath path(isVideo ? QStringLiteral("shorts") : QStringLiteral("posts"), id);
    const DocumentSnapshot snapshot = co_await Platform::current().backend().database->getDocument(path);
    if (!snapshot.exists)
        co_return std::nullopt;
    co_return LinkedContent{isVideo ? LinkedContent::Kind::ShortVideo : LinkedContent::Kind::Post, snapshot.id,
                            snapshot.data};
}

} // namespace

ContentLinkRouter &ContentLinkRouter::shared()
{
    return Platform::current().shared<ContentLinkRouter>();
}

ContentLinkRouter *ContentLinkRouterSingleton::create(QQmlEngine *, QJSEngine *)
{
    ContentLinkRouter *router = &ContentLinkRouter::shared();
    // The platform owns the router; the engine must never delete it.
    QJSEngine::setObjectOwnership(router, QJSEngine::CppOwnership);
    return router;
}

bool ContentLinkRouter::isKnownKind(const QString &kind)
{
    return kind == videoKind || kind == QLatin1String("post") || kind == QLatin1String("profile")
        || kind == QLatin1String("chat");
}

bool ContentLinkRouter::isValidId(const QString &id)
{
    // The empty check is needed, since all_of() is true for an empty range.
    return !id.isEmpty() && id.size() <= maximumIdLength && std::all_of(id.cbegin(), id.cend(), isIdCharacter);
}

void ContentLinkRouter::open(const QString &kind, const QString &id)
{
    if (!isKnownKind(kind) || !isValidId(id))
        return;
    m_kind = kind;
    m_id = id;
    // Counting up makes a repeat of the same link a new request, although kind and id stay equal.
    ++m_request;
    Q_EMIT requestChanged();
}

QCoro::Task<std::optional<LinkedContent>> ContentLinkRouter::fetch()
{
    // Not a coroutine itself: the members are copied into the by-value parameters during this
    // call, before anything can suspend.
    return readLinkedDocument(m_kind, m_id);
}

#include "moc_ContentLinkRouter.cpp"
