#include "LocalCommentRules.h"

#include "data/localserver/ItemAuthorBlocks.h"
#include "data/records/FeedWrittenFields.h"

#include "backend/local/RuledDocumentDatabase.h"
#include "backend/local/WrittenTime.h"
#include "core/Clock.h"
#include "session/User.h"
#include "text/DictionaryReaders.h"

#include <QStringList>

namespace {

using Kind = WriteBatch::Write::Kind;

bool isCommentPath(const QStringList &segments)
{
    return segments.size() == 4 && (segments[0] == QLatin1String("shorts") || segments[0] == QLatin1String("posts"))
        && segments[2] == QLatin1String("comments");
}

// The author fields of a new comment must be the caller's own, as stored in their record.
bool carriesCallerAsAuthor(const QVariantMap &data, const User &caller)
{
    const QVariant avatar = data.value(QStringLiteral("authorAvatarUrl"));
    const bool avatarMatches = caller.avatarUrl ? str(data, QStringLiteral("authorAvatarUrl")) == caller.avatarUrl
                                                : (avatar.isNull() || !data.contains(QStringLiteral("authorAvatarUrl")));
    return str(data, QStringLiteral("authorUid")) == caller.uid
        && str(data, QStringLiteral("authorUsername")) == caller.username && avatarMatches
        && data.value(QStringLiteral("authorIsVerified")) == QVariant(caller.isVerified);
}

// A rider's new comment holds the comment record's fields, each of its kind and within its bound, as
// the app writes them: anything else (a picture address, say, or a map where the text belongs) would
// reach every reader's query and listener with no screen that means to show it. The sticker is the
// sticker function's, and the author's heart comes from the server alone.
bool holdsOnlyWrittenFields(const QVariantMap &data)
{
    return !commentWrittenFields().refusal(data) && !data.contains(QStringLiteral("stickerId"))
        && !data.value(QStringLiteral("heartedByAuthor")).toBool();
}

QCoro::Task<> checkCommentWrite(DocumentDatabase *database, const Clock *clock, WriteBatch::Write write, QString uid)
{
    const QStringList segments = write.path.toString().split(u'/');
    if (!isCommentPath(segments))
        co_return;
    if (uid.isEmpty())
        throw RuledDocumentDatabase::refused(QStringLiteral("Bitte melde dich an."));
    const DocumentSnapshot record = co_await database->getDocument(DocumentPath(QStringLiteral("users"), uid));
    const User caller = User::fromDocument(uid, record.data);
    const DocumentSnapshot stored = co_await database->getDocument(write.path);
    // The comments sheet lists the oldest first: a new comment, the administrator's too, is dated now.
    const bool creates = !stored.exists && write.kind != Kind::Update && write.kind != Kind::Delete
        && write.kind != Kind::DeleteExisting;
    if (creates && !writtentime::isNearNow(write.data.value(QStringLiteral("createdAtEpochMillis")), clock->nowMs()))
        throw RuledDocumentDatabase::refused(QStringLiteral("Der Kommentar trägt eine falsche Zeit."));
    if (creates && !holdsOnlyWrittenFields(write.data))
        throw RuledDocumentDatabase::refused(QStringLiteral("Der Kommentar enthält fremde Felder."));
    const DocumentPath item(segments[0], segments[1]);
    if (creates && co_await itemAuthorBlocked(*database, item, uid))
        throw RuledDocumentDatabase::refused(QStringLiteral("Dieser Beitrag nimmt keinen Kommentar von dir an."));
    const std::optional<QString> thread = str(write.data, QStringLiteral("parentCommentId"));
    // A comment answers somebody only inside a thread: the sheet would show the name, and no block
    // check has a thread to look in.
    if (creates && !thread && write.data.contains(QStringLiteral("replyToUsername")))
        throw RuledDocumentDatabase::refused(QStringLiteral("Eine Antwort gehört zu einem Kommentar."));
    if (creates && thread
        && co_await answeredRiderBlocked(*database, item.collection(QStringLiteral("comments")), *thread,
                                         str(write.data, QStringLiteral("replyToUsername")).value_or(QString()), uid))
        throw RuledDocumentDatabase::refused(QStringLiteral("Diese Unterhaltung nimmt keine Antwort von dir an."));
    if (caller.role == UserRole::admin)
        co_return;

    switch (write.kind) {
    case Kind::Delete:
    case Kind::DeleteExisting:
        if (stored.exists && str(stored.data, QStringLiteral("authorUid")) != uid)
            throw RuledDocumentDatabase::refused(QStringLiteral("Nur eigene Kommentare lassen sich löschen."));
        co_return;
    case Kind::Update:
        throw RuledDocumentDatabase::refused(QStringLiteral("Kommentare lassen sich nicht ändern."));
    case Kind::Set:
    case Kind::Merge:
    case Kind::Create:
        if (stored.exists)
            throw RuledDocumentDatabase::refused(QStringLiteral("Kommentare lassen sich nicht ändern."));
        if (!carriesCallerAsAuthor(write.data, caller) || str(write.data, QStringLiteral("parentId")) != segments[1])
            throw RuledDocumentDatabase::refused(QStringLiteral("Der Kommentar passt nicht zu deinem Konto."));
        co_return;
    }
}

} // namespace

void registerLocalCommentRules(RuledDocumentDatabase &rules, DocumentDatabase &database, const Clock &clock)
{
    rules.addRule([database = &database, clock = &clock](WriteBatch::Write write, QString uid) {
        return checkCommentWrite(database, clock, std::move(write), std::move(uid));
    });
}
