/*
 * Reads and changes group chats for the signed-in rider. Listeners turn snapshots into records and
 * pass them to the caller's callbacks; the registrations go back to the caller, and nothing is
 * kept here. Creation goes through a server function, while answers, leaving, read marks and
 * messages are partial updates whose field maps are built by the small helpers below. Most
 * operations first require a signed-in rider, and the time stamps written come from
 * ChatRepository::now().
 */
#include "ChatGroupRepository.h"

#include "ChatErrors.h"
#include "ChatRepository.h"

#include "Platform.h"
#include "backend/DocumentDatabase.h"
#include "backend/FieldValue.h"
#include "backend/Functions.h"
#include "text/DictionaryReaders.h"
#include "text/Graphemes.h"

#include <algorithm>
#include <memory>

namespace {

const QString groupsCollection = QStringLiteral("groups");

DocumentDatabase &groupDatabase()
{
    return *Platform::current().backend().database;
}

DocumentPath groupPath(const QString &id)
{
    return DocumentPath(groupsCollection, id);
}

// For operations that make no sense without a rider. observeGroups and markRead ask for the uid
// themselves, because for them a missing rider is an ordinary case and not a failure.
QString signedInOrThrow()
{
    const QString me = ChatRepository::signedInUid();
    if (me.isEmpty())
        throw ChatGroupError(ChatGroupError::Kind::notSignedIn);
    return me;
}

QList<ChatGroup> groupsOf(const QuerySnapshot &snapshot)
{
    QList<ChatGroup> groups;
    for (const DocumentSnapshot &document : snapshot.documents)
        groups.append(ChatGroup::fromDocument(document.id, document.data));
    return groups;
}

// The two halves of the rider's groups, shared by their two listeners.
struct GroupHalves
{
    QList<ChatGroup> members;
    QList<ChatGroup> invited;
    ChatGroupRepository::GroupsCallback onChange;

    // Merges both halves by id, members first, with an invited copy replacing a member copy in its
    // place: members A, B and invited B, C give A, B, C with the invited B. A group can be in both
    // halves for a moment, because the two listeners report a change separately. The stable sort
    // keeps this order among groups of equal activity. The half that reports first is emitted
    // while the other is still empty, so an early list may be partial.
    void emitMerged() const
    {
        QList<ChatGroup> merged;
        for (const QList<ChatGroup> *half : {&members, &invited}) {
            for (const ChatGroup &group : *half) {
                const auto same = std::find_if(merged.begin(), merged.end(),
                                               [&group](const ChatGroup &known) { return known.id == group.id; });
                if (same != merged.end())
                    *same = group;
                else
                    merged.append(group);
            }
        }
        std::stable_sort(merged.begin(), merged.end(),
                         [](const ChatGroup &a, const ChatGroup &b) { return a.activity() > b.activity(); });
        onChange(merged);
    }
};

QVariantMap createRequest(const QString &name, const QStringList &invited)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("invited"), QVariantList(invited.cbegin(), invited.cend())}};
}

// The array operations name just this rider, so changes others make to the lists at the same time
// are not overwritten, as they would be by writing back a list read earlier. The dotted key
// "readAt.<uid>" likewise sets one entry of the map and leaves the other riders' marks alone. With
// the mark at the time of joining, a last message from before counts as read.
QVariantMap acceptFields(const QString &me, qint64 now)
{
    return {{QStringLiteral("invited"), FieldValue::arrayRemove({me})},
            {QStringLiteral("members"), FieldValue::arrayUnion({me})},
            {QStringLiteral("updatedAtEpochMillis"), now},
            {QStringLiteral("readAt.") + me, now}};
}

QVariantMap declineFields(const QString &me, qint64 now)
{
    return {{QStringLiteral("invited"), FieldValue::arrayRemove({me})}, {QStringLiteral("updatedAtEpochMillis"), now}};
}

// Leaving also withdraws an open invitation, so a rider who was only invited is out of the group and
// its card goes away.
QVariantMap leaveFields(const QString &me, qint64 now)
{
    return {{QStringLiteral("members"), FieldValue::arrayRemove({me})},
            {QStringLiteral("invited"), FieldValue::arrayRemove({me})},
            {QStringLiteral("updatedAtEpochMillis"), now}};
}

// One time stamp serves all three places, so the group rises in the lists and the sender's own
// mark reaches exactly up to the message just sent.
QVariantMap groupLastMessage(const QString &preview, const QString &me, qint64 now)
{
    return {{QStringLiteral("lastMessageText"), preview},
            {QStringLiteral("lastMessageSenderUid"), me},
            {QStringLiteral("lastMessageAtEpochMillis"), now},
            {QStringLiteral("updatedAtEpochMillis"), now},
            {QStringLiteral("readAt.") + me, now}};
}

// updatedAtEpochMillis is left out on purpose of order: activity() includes it, so setting it here
// would move a group up the list merely for being opened.
QVariantMap groupReadMark(const QString &me, qint64 now)
{
    return {{QStringLiteral("readAt.") + me, now}};
}

// The text is written as an empty string and not omitted, which is how a position message looks to
// its readers.
QVariantMap groupLocationFields(double lat, double lng)
{
    return {{QStringLiteral("text"), QString()},
            {QStringLiteral("location"), QVariantMap{{QStringLiteral("lat"), lat}, {QStringLiteral("lng"), lng}}}};
}

QVariantMap groupTextFields(const QString &text)
{
    return {{QStringLiteral("text"), text}};
}

} // namespace

std::vector<ListenerRegistration> ChatGroupRepository::observeGroups(GroupsCallback onChange) const
{
    const QString me = ChatRepository::signedInUid();
    std::vector<ListenerRegistration> registrations;
    if (me.isEmpty()) {
        onChange({});
        return registrations;
    }
    // Both listeners' callbacks share ownership of the halves, which therefore live as long as
    // either callback does, well beyond this call.
    auto halves = std::make_shared<GroupHalves>();
    halves->onChange = std::move(onChange);
    for (const bool memberHalf : {true, false}) {
        const QString field = memberHalf ? QStringLiteral("members") : QStringLiteral("invited");
        const Query query = Query(CollectionPath(groupsCollection)).where(field, Query::Op::ArrayContains, me);
        registrations.push_back(groupDatabase().addSnapshotListener(
            query, [halves, memberHalf](const QuerySnapshot &snapshot, const std::optional<BackendError> &error) {
                QList<ChatGroup> &half = memberHalf ? halves->members : halves->invited;
                // A failed listener clears its half, so groups it reported earlier disappear from
                // the merged list while the other half stays.
                half = error ? QList<ChatGroup>() : groupsOf(snapshot);
                halves->emitMerged();
            }));
    }
    return registrations;
}

// A snapshot leads to exactly one callback: onError for a failure, onChange with nothing for a
// group that does not exist, or onChange with the record.
ListenerRegistration ChatGroupRepository::observeGroup(const QString &id, GroupCallback onChange, ErrorCallback onError) const
{
    return groupDatabase().addSnapshotListener(
        groupPath(id), [onChange = std::move(onChange), onError = std::move(onError)](
                           const DocumentSnapshot &snapshot, const std::optional<BackendError> &error) {
            if (error) {
                onError(*error);
                return;
            }
            if (!snapshot.exists) {
                onChange(std::nullopt);
                return;
            }
            onChange(ChatGroup::fromDocument(snapshot.id, snapshot.data));
        });
}

ListenerRegistration ChatGroupRepository::observeMessages(const QString &id, MessagesCallback onChange,
                                                          ErrorCallback onError) const
{
    // Hidden by a moderator: left out here as in one-to-one threads.
    return ChatRepository::observeMessageWindow(groupPath(id).collection(QStringLiteral("messages")), std::move(onChange),
                                                std::move(onError));
}

// The first occurrence decides the order: b, "", a, b, c with `me` = a gives b, c.
QStringList ChatGroupRepository::invitedList(const QStringList &memberUids, const QString &me)
{
    QStringList invited;
    for (const QString &uid : memberUids) {
        if (!uid.isEmpty() && uid != me && !invited.contains(uid))
            invited.append(uid);
    }
    return invited;
}

// Checks run before the server is asked, and the member limit applies to the cleaned list, so
// duplicates and the rider's own id do not use up places: 19 invited riders plus the creator make
// 20. The parameters are taken by value because a coroutine may outlive its caller's arguments.
QCoro::Task<QString> ChatGroupRepository::createGroup(QString name, QStringList memberUids) const
{
    const QString me = signedInOrThrow();
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw ChatGroupError(ChatGroupError::Kind::emptyName);
    // Counted in characters as a reader sees them, after trimming, so an emoji made of several
    // code points counts once.
    if (Graphemes::count(trimmed) > ChatGroupError::maxNameLength)
        throw ChatGroupError(ChatGroupError::Kind::nameTooLong);
    const QStringList invited = invitedList(memberUids, me);
    if (invited.isEmpty())
        throw ChatGroupError(ChatGroupError::Kind::noMembers);
    if (invited.size() > ChatGroupError::maxInvited)
        throw ChatGroupError(ChatGroupError::Kind::tooManyMembers);
    const QVariant answer =
        co_await Platform::current().backend().functions->call(QStringLiteral("createChatGroup"), createRequest(trimmed, invited));
    // An answer that is no map, has no "id" or has an empty one ends in the same refusal,
    // creationFailed.
    const std::optional<QString> id =
        answer.typeId() == QMetaType::QVariantMap ? str(answer.toMap(), QStringLiteral("id")) : std::nullopt;
    if (!id || id->isEmpty())
        throw ChatGroupError(ChatGroupError::Kind::creationFailed);
    co_return *id;
}

// Reads the group before writing, so that a missing group and a missing invitation get their own
// refusals. Only then can a denied update be taken for a block.
QCoro::Task<> ChatGroupRepository::accept(QString id) const
{
    const QString me = signedInOrThrow();
    const DocumentSnapshot stored = co_await groupDatabase().getDocument(groupPath(id));
    if (!stored.exists)
        throw ChatGroupError(ChatGroupError::Kind::profileMissing);
    if (!ChatGroup::fromDocument(id, stored.data).invited.contains(me))
        throw ChatGroupError(ChatGroupError::Kind::notInvited);
    bool refused = false;
    try {
        co_await groupDatabase().update(groupPath(id), acceptFields(me, ChatRepository::now()));
    } catch (const BackendError &error) {
        // The invitation stands, so what refuses it is a block of one of the group's riders.
        if (!error.is(ErrorDomain::database, BackendCode::PermissionDenied))
            throw;
        // Remembered here and thrown below as joinBlocked, the kind describeAnswerFailure shows
        // without its prefix. Other backend errors pass on unchanged.
        refused = true;
    }
    if (refused)
        throw ChatGroupError(ChatGroupError::Kind::joinBlocked);
}

// Looks first whether the group exists, because updating a missing document is an error, whereas
// declining a group that is gone should simply succeed. Errors of the read itself reach the
// caller.
QCoro::Task<> ChatGroupRepository::changeMembership(QString id, QVariantMap fields)
{
    const DocumentSnapshot stored = co_await groupDatabase().getDocument(groupPath(id));
    if (!stored.exists)
        co_return;
    co_await groupDatabase().update(groupPath(id), std::move(fields));
}

QCoro::Task<> ChatGroupRepository::decline(QString id) const
{
    const QString me = signedInOrThrow();
    co_await changeMembership(std::move(id), declineFields(me, ChatRepository::now()));
}

QCoro::Task<> ChatGroupRepository::leave(QString id) const
{
    const QString me = signedInOrThrow();
    // Stays empty when the backend denies the read, so the check below treats a denied group and a
    // missing one alike.
    std::optional<DocumentSnapshot> stored;
    try {
        stored = co_await groupDatabase().getDocument(groupPath(id));
    } catch (const BackendError &error) {
        // The backend shows a group only to its members and invited riders: one it refuses (after
        // declining on the group's screen, say) has nothing left to leave.
        if (!error.is(ErrorDomain::database, BackendCode::PermissionDenied))
            throw;
    }
    if (!stored || !stored->exists)
        co_return;
    co_await groupDatabase().update(groupPath(id), leaveFields(me, ChatRepository::now()));
}

QCoro::Task<> ChatGroupRepository::markRead(QString id) const
{
    const QString me = ChatRepository::signedInUid();
    if (me.isEmpty())
        co_return;
    try {
        // An update and not a set: for a group that is gone it fails, and the failure is dropped,
        // instead of creating a document that holds nothing but a read mark.
        co_await groupDatabase().update(groupPath(id), groupReadMark(me, ChatRepository::now()));
    } catch (...) {
        // Set again at the next visit.
    }
}

// Adds sender and time to the given fields, then writes the message and the group's preview in one
// batch. Both succeed or neither does, so the lists cannot announce a message that was not stored.
// The same `at` goes into both, which keeps the group's last message time equal to the message's
// own.
QCoro::Task<> ChatGroupRepository::writeMessage(QString groupId, QVariantMap fields, QString preview)
{
    const QString me = signedInOrThrow();
    const qint64 at = ChatRepository::now();
    fields.insert(QStringLiteral("senderUid"), me);
    fields.insert(QStringLiteral("createdAtEpochMillis"), at);
    WriteBatch batch;
    batch.set(groupPath(groupId).collection(QStringLiteral("messages")).newDocument(), fields);
    batch.update(groupPath(groupId), groupLastMessage(preview, me, at));
    co_await groupDatabase().commit(std::move(batch));
}

QCoro::Task<> ChatGroupRepository::sendMessage(QString groupId, QString text) const
{
    // The checked text is both what is stored and what the preview is cut from: 250 characters are
    // kept whole in the message and shortened to 200 in the group.
    const QString trimmed = ChatRepository::checkedText(text);
    co_await writeMessage(std::move(groupId), groupTextFields(trimmed), Graphemes::left(trimmed, ChatError::previewLength));
}

QCoro::Task<> ChatGroupRepository::shareLocation(QString groupId, double lat, double lng) const
{
    // The message's text is empty, so the preview has to come from elsewhere; otherwise the
    // group's row would have nothing to show.
    co_await writeMessage(std::move(groupId), groupLocationFields(lat, lng), ChatRepository::locationPreview());
}
