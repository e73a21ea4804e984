/*
 * Reads and writes one-to-one chats in the document database. The observers turn snapshots into
 * records and hand them to callbacks. send and shareLocation go through writeMessage, which checks
 * the two riders and translates a refused write, then through writeMessageChecked, which creates
 * the conversation or adds to it. A conversation document repeats the last message's preview and
 * holds each rider's read time, so a new message and these fields are committed together. Nothing
 * is kept between calls: database, account and clock come from the current Platform.
 */
#include "ChatRepository.h"

#include "ChatErrors.h"

#include "SocialIds.h"

#include "Platform.h"
#include "backend/Auth.h"
#include "backend/DocumentDatabase.h"
#include "core/Clock.h"
#include "text/DictionaryReaders.h"
#include "text/FeatureText.h"
#include "text/Graphemes.h"

#include <algorithm>

namespace {

const QString conversationsCollection = QStringLiteral("conversations");

DocumentDatabase &chatDatabase()
{
    return *Platform::current().backend().database;
}

DocumentPath conversationPath(const QString &id)
{
    return DocumentPath(conversationsCollection, id);
}

// The dotted key addresses one rider's entry inside the "readAt" map, which newConversation writes
// nested: for uid "u1" it is "readAt.u1". Updating it leaves the other rider's mark alone.
QString readMarkKey(const QString &uid)
{
    return QStringLiteral("readAt.") + uid;
}

QVariantMap readMark(const QString &uid, qint64 now)
{
    return {{readMarkKey(uid), now}};
}

QVariantMap answerFields(const QString &status, const QString &me, qint64 now)
{
    return {{QStringLiteral("status"), status},
            {QStringLiteral("updatedAtEpochMillis"), now},
            {readMarkKey(me), now}};
}

// Sets the sender's own read mark to the time of the message, so their own message is not newer
// than their mark.
QVariantMap lastMessageFields(const QString &preview, const QString &me, qint64 now)
{
    return {{QStringLiteral("lastMessageText"), preview},
            {QStringLiteral("lastMessageSenderUid"), me},
            {QStringLiteral("lastMessageAtEpochMillis"), now},
            {QStringLiteral("updatedAtEpochMillis"), now},
            {readMarkKey(me), now}};
}

// Builds the whole document for a first message. The sender's read mark is the message time, the
// addressee's is 0 and so lies before it.
QVariantMap newConversation(const QString &me, const ChatParticipant &mine, const ChatParticipant &theirs,
                            const QString &preview, qint64 now)
{
    QStringList participants{me, theirs.uid};
    // Compares whole code points, while QString's own order goes by UTF-16 units. U+1F600 starts
    // with the unit D83D and would come before U+FF01 by units, but comes after it here.
    std::sort(participants.begin(), participants.end(),
              [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    return {{QStringLiteral("participants"), QVariantList(participants.cbegin(), participants.cend())},
            {QStringLiteral("status"), QStringLiteral("pending")},
            {QStringLiteral("requestedBy"), me},
            {QStringLiteral("requestedTo"), theirs.uid},
            {QStringLiteral("participantInfo"),
             QVariantMap{{me, mine.asFirestoreData()}, {theirs.uid, theirs.asFirestoreData()}}},
            {QStringLiteral("lastMessageText"), preview},
            {QStringLiteral("lastMessageSenderUid"), me},
            {QStringLiteral("lastMessageAtEpochMillis"), now},
            {QStringLiteral("createdAtEpochMillis"), now},
            {QStringLiteral("updatedAtEpochMillis"), now},
            {QStringLiteral("readAt"), QVariantMap{{me, now}, {theirs.uid, qint64(0)}}}};
}

QVariantMap locationFields(double lat, double lng)
{
    return {{QStringLiteral("text"), QString()},
            {QStringLiteral("location"), QVariantMap{{QStringLiteral("lat"), lat}, {QStringLiteral("lng"), lng}}}};
}

QVariantMap textFields(const QString &text)
{
    return {{QStringLiteral("text"), text}};
}

// Rethrows to find the type behind the pointer, which must not be null. Anything other than a
// BackendError gives false.
bool isPermissionDenied(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendError &error) {
        return error.is(ErrorDomain::database, BackendCode::PermissionDenied);
    } catch (...) {
        return false;
    }
}

// Tells a lost race for a document from other failures, which writeMessageChecked passes on.
bool isAlreadyExists(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendError &error) {
        return error.is(ErrorDomain::database, BackendCode::AlreadyExists);
    } catch (...) {
        return false;
    }
}

} // namespace

qint64 ChatRepository::now()
{
    return Platform::current().clock().nowMs();
}

QString ChatRepository::signedInUid()
{
    const std::optional<AuthAccount> account = Platform::current().backend().auth->currentAccount();
    return account ? account->uid : QString();
}

// Trims first, so outer blanks neither count towards the limit nor save an empty text: "  hi "
// becomes "hi", and "   " throws. Length is counted in graphemes, not in QString's UTF-16 units.
QString ChatRepository::checkedText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw ChatError(ChatError::Kind::empty);
    if (Graphemes::count(trimmed) > ChatError::maxTextLength)
        throw ChatError(ChatError::Kind::tooLong);
    return trimmed;
}

// Picks the entries by position, so locationPreviews must keep its order of German, then English.
QString ChatRepository::locationPreview()
{
    const QStringList previews = locationPreviews();
    return featureText(previews.at(0), previews.at(1));
}

QStringList ChatRepository::locationPreviews()
{
    return {QStringLiteral("📍 Standort geteilt"), QStringLiteral("📍 Location shared")};
}

// The uid becomes part of the query when the listener is attached, so a change of account needs a
// new call.
std::optional<ListenerRegistration> ChatRepository::observeConversations(ConversationsCallback onChange,
                                                                         ErrorCallback onError) const
{
    const QString me = signedInUid();
    if (me.isEmpty()) {
        onChange({});
        return std::nullopt;
    }
    const Query query = Query(CollectionPath(conversationsCollection))
                            .where(QStringLiteral("participants"), Query::Op::ArrayContains, me);
    return chatDatabase().addSnapshotListener(
        query, [onChange = std::move(onChange), onError = std::move(onError)](const QuerySnapshot &snapshot,
                                                                              const std::optional<BackendError> &error) {
            if (error) {
                onError(*error);
                return;
            }
            QList<Conversation> conversations;
            conversations.reserve(snapshot.size());
            for (const DocumentSnapshot &document : snapshot.documents)
                conversations.append(Conversation::fromDocument(document.id, document.data));
            // Sorted here since the query asks for no order; conversations with equal activity
            // keep the order of the snapshot.
            std::stable_sort(conversations.begin(), conversations.end(),
                             [](const Conversation &a, const Conversation &b) { return a.activity() > b.activity(); });
            onChange(conversations);
        });
}

ListenerRegistration ChatRepository::observeConversation(const QString &id, ConversationCallback onChange,
                                                         ErrorCallback onError) const
{
    return chatDatabase().addSnapshotListener(
        conversationPath(id), [onChange = std::move(onChange), onError = std::move(onError)](
                                  const DocumentSnapshot &snapshot, const std::optional<BackendError> &error) {
            if (error) {
                onError(*error);
                return;
            }
            if (!snapshot.exists) {
                onChange(std::nullopt);
                return;
            }
            onChange(Conversation::fromDocument(snapshot.id, snapshot.data));
        });
}

ListenerRegistration ChatRepository::observeMessages(const QString &id, MessagesCallback onChange,
                                                     ErrorCallback onError) const
{
    return observeMessageWindow(conversationPath(id).collection(QStringLiteral("messages")), std::move(onChange),
                                std::move(onError));
}

// Ordering by creation time and keeping the end gives the newest messages in ascending order: of
// 450, numbers 151 to 450. Hidden ones are dropped after that cut, so with 10 of these hidden the
// callback gets 290.
ListenerRegistration ChatRepository::observeMessageWindow(const CollectionPath &messages, MessagesCallback onChange,
                                                          ErrorCallback onError)
{
    const Query query = Query(messages).orderBy(QStringLiteral("createdAtEpochMillis")).limitToLast(messageWindow);
    return chatDatabase().addSnapshotListener(
        query, [onChange = std::move(onChange), onError = std::move(onError)](const QuerySnapshot &snapshot,
                                                                              const std::optional<BackendError> &error) {
            if (error) {
                onError(*error);
                return;
            }
            QList<ChatMessage> visible;
            for (const DocumentSnapshot &document : snapshot.documents) {
                if (!isHiddenByModerator(document.data))
                    visible.append(ChatMessage::fromDocument(document.id, document.data));
            }
            onChange(visible);
        });
}

// Parameters are taken by value because the coroutine can outlive the caller's arguments once it
// suspends. The stored status is not looked at, so an addressee may accept a request after
// declining it.
QCoro::Task<> ChatRepository::answer(QString id, QString status)
{
    const QString me = signedInUid();
    if (me.isEmpty())
        throw ChatError(ChatError::Kind::notSignedIn);
    // Only the rider a request went to answers it; the requester waits.
    const DocumentSnapshot stored = co_await chatDatabase().getDocument(conversationPath(id));
    if (stored.exists && Conversation::fromDocument(id, stored.data).requestedTo != me)
        throw ChatError(ChatError::Kind::notAddressee);
    co_await chatDatabase().update(conversationPath(id), answerFields(status, me, now()));
}

QCoro::Task<> ChatRepository::accept(QString id) const
{
    return answer(std::move(id), QStringLiteral("accepted"));
}

QCoro::Task<> ChatRepository::decline(QString id) const
{
    return answer(std::move(id), QStringLiteral("declined"));
}

QCoro::Task<> ChatRepository::markRead(QString id) const
{
    const QString me = signedInUid();
    if (me.isEmpty())
        co_return;
    try {
        co_await chatDatabase().update(conversationPath(id), readMark(me, now()));
    } catch (...) {
        // A read mark that does not land is set again at the next visit.
    }
}

// An error from checkedText reaches the caller through the task, since this is a coroutine. The
// preview is cut from the trimmed text, so it does not start with blanks.
QCoro::Task<> ChatRepository::send(QString toUid, QString text) const
{
    const QString trimmed = checkedText(text);
    co_await writeMessage(std::move(toUid), textFields(trimmed), Graphemes::left(trimmed, ChatError::previewLength));
}

QCoro::Task<> ChatRepository::shareLocation(QString toUid, double lat, double lng) const
{
    const QString to = toUid;
    std::exception_ptr failure;
    try {
        co_await writeMessage(std::move(toUid), locationFields(lat, lng), locationPreview());
    } catch (const ChatError &error) {
        if (error.kind() != ChatError::Kind::blocked)
            throw;
        // Kept for later because C++ allows no co_await inside a catch handler, and the block
        // lookup below has to wait for the database.
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // The backend refuses a position to a rider the sender blocked; the sender is told that, not
    // that they might have been blocked.
    const DocumentSnapshot ownBlock = co_await chatDatabase().getDocument(SocialIds::blockRecord(signedInUid(), to));
    if (ownBlock.exists)
        throw ChatError(ChatError::Kind::positionToBlocked);
    // No block of the sender's own was found, so the original `blocked` error stands.
    std::rethrow_exception(failure);
}

QCoro::Task<ChatParticipant> ChatRepository::participant(QString uid)
{
    const DocumentSnapshot user = co_await chatDatabase().getDocument(DocumentPath(QStringLiteral("users"), uid));
    if (!user.exists)
        throw ChatError(ChatError::Kind::profileMissing);
    co_return ChatParticipant::fromMap(uid, user.data);
}

// The common gate of send and shareLocation. A permission refusal anywhere in the checked write,
// its reads included, comes out as `blocked`; other failures pass on unchanged.
QCoro::Task<> ChatRepository::writeMessage(QString toUid, QVariantMap fields, QString preview)
{
    const QString me = signedInUid();
    if (me.isEmpty())
        throw ChatError(ChatError::Kind::notSignedIn);
    if (toUid.isEmpty() || toUid == me)
        throw ChatError(ChatError::Kind::selfChat);
    std::exception_ptr failure;
    try {
        co_await writeMessageChecked(me, toUid, std::move(fields), std::move(preview));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    if (isPermissionDenied(failure))
        throw ChatError(ChatError::Kind::blocked);
    std::rethrow_exception(failure);
}

// Without a conversation, creates it together with its first message. In an accepted one, adds the
// message. In one requested of the sender, pending or declined, accepts first and then adds the
// message. A requester who writes again before an acceptance gets an error.
QCoro::Task<> ChatRepository::writeMessageChecked(QString me, QString toUid, QVariantMap fields, QString preview)
{
    const QString id = Conversation::idFor(me, toUid);
    // One time stamp serves both documents, so "lastMessageAtEpochMillis" equals the message's
    // "createdAtEpochMillis".
    const qint64 at = now();
    fields.insert(QStringLiteral("senderUid"), me);
    fields.insert(QStringLiteral("createdAtEpochMillis"), at);
    const DocumentPath path = conversationPath(id);
    const CollectionPath messages = path.collection(QStringLiteral("messages"));

    DocumentSnapshot stored = co_await chatDatabase().getDocument(path);
    if (!stored.exists) {
        const ChatParticipant mine = co_await participant(me);
        const ChatParticipant theirs = co_await participant(toUid);
        // Created only when absent: when the other rider's first message got there first, this one
        // goes into the conversation that now exists.
        WriteBatch creation;
        creation.create(path, newConversation(me, mine, theirs, preview, at));
        // The batch lands whole or not at all, so the new conversation does not appear without its
        // request message. `preview` and `fields` are copied, not moved, as the steps after a lost
        // race use them again.
        creation.create(messages.document(QStringLiteral("request")), fields);
        bool raced = false;
        try {
            co_await chatDatabase().commit(std::move(creation));
        } catch (...) {
            if (!isAlreadyExists(std::current_exception()))
                throw;
            raced = true;
        }
        if (!raced)
            co_return;
        // Example: A and B write to each other at the same moment and A's batch lands. B's create
        // fails, B reads A's request, finds itself the addressee, accepts, and adds its message
        // below.
        stored = co_await chatDatabase().getDocument(path);
    }

    const Conversation conversation = Conversation::fromDocument(id, stored.data);
    if (conversation.status != QLatin1String("accepted")) {
        if (conversation.requestedTo != me) {
            throw ChatError(conversation.status == QLatin1String("declined") ? ChatError::Kind::requestDeclined
                                                                              : ChatError::Kind::requestStillPending);
        }
        // Committed on its own before the message. If the batch below fails, the conversation
        // stays accepted without the message.
        co_await chatDatabase().update(path, answerFields(QStringLiteral("accepted"), me, now()));
    }
    // Message and preview go in one batch, so the conversation does not name a last message that
    // was not stored.
    WriteBatch batch;
    batch.set(messages.newDocument(), fields);
    batch.update(path, lastMessageFields(preview, me, at));
    co_await chatDatabase().commit(std::move(batch));
}
