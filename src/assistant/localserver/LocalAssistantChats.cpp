/*
 * Runs a rider's assistant chats on the document database, from the first message to deletion.
 * Each server function takes the caller's uid first, and wherever a request names an existing
 * chat, its id becomes a path, the document is loaded and ownedChat() has to pass it before it is
 * used. Sending checks the request, then the usage, then the chat, builds the reply from retrieved
 * repair entries, and writes the chat before the usage. Continuing leaves the old chat as it is
 * and opens a new one with its own token count. Only sending reads and updates the usage counts.
 */
#include "LocalAssistantChats.h"

#include "LocalAssistantReplies.h"
#include "LocalAssistantUsage.h"
#include "LocalRepairRetrieval.h"

#include "backend/DocumentDatabase.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "core/Clock.h"
#include "records/ScooterProfile.h"
#include "text/DictionaryReaders.h"
#include "text/Graphemes.h"

#include <QDateTime>
#include <QTimeZone>

namespace {

const QString chatsCollection = QStringLiteral("aiChats");
// How many entries the retrieval is asked for: the first becomes the answer, a second one is only
// named as a further possibility by LocalReplies::chatReply().
constexpr int retrievedEntries = 2;

// The `reason` in the details lets a client tell apart refusals that share a code, such as "DAILY"
// and "IMAGES", which are both ResourceExhausted. The error is returned, not thrown, so the call
// site keeps its visible `throw`.
BackendError assistantRefusal(BackendCode code, const QString &message, const QString &reason, qint64 resetAt = 0)
{
    QVariantMap details{{QStringLiteral("reason"), reason}};
    // Only a limit that frees up again has a time; with the default 0 the key is left out instead
    // of being sent as a zero time.
    if (resetAt > 0)
        details.insert(QStringLiteral("resetAt"), resetAt);
    return BackendError(ErrorDomain::functions, code, message, details);
}

BackendError missingChat()
{
    return refuse(BackendCode::NotFound, QStringLiteral("Diesen Chat gibt es nicht."));
}

// The chat's document; refuses an id that cannot name one.
DocumentPath chatPath(const QString &chatId)
{
    const DocumentPath path(chatsCollection, chatId);
    if (chatId.isEmpty() || !path.isValid())
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Ungültige Chat-ID."));
    return path;
}

// An id that cannot be read becomes empty. For localAssistantSend() that means a new chat; the
// other functions hand it to chatPath(), which refuses it.
QString requestedChatId(const QVariantMap &request)
{
    return str(request, QStringLiteral("chatId")).value_or(QString());
}

// The stored chat when it exists and belongs to `uid`; a chat of another rider is as missing.
QVariantMap ownedChat(const DocumentSnapshot &snapshot, const QString &uid)
{
    // A document without a readable "ownerUid" yields no value, which differs from every uid, so
    // it is refused as well.
    if (!snapshot.exists || str(snapshot.data, QStringLiteral("ownerUid")) != uid)
        throw missingChat();
    return snapshot.data;
}

// A "messages" field of another type counts as no messages, so a caller can append to the result
// without checking it.
QVariantList storedMessages(const QVariantMap &chat)
{
    const QVariant messages = chat.value(QStringLiteral("messages"));
    return messages.typeId() == QMetaType::QVariantList ? messages.toList() : QVariantList();
}

QVariantMap chatMessage(const QString &role, const QString &text)
{
    return {{QStringLiteral("role"), role}, {QStringLiteral("text"), text}};
}

QVariantList assistantOpening(const QString &note)
{
    return {chatMessage(QStringLiteral("assistant"), note)};
}

// Searches from the end, so the newest question wins. A chat that holds only its opening note
// gives an empty text, and LocalReplies::continuation() then drops its second sentence.
QString lastUserQuestion(const QVariantList &messages)
{
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        const QVariantMap message = messages.at(i).toMap();
        if (str(message, QStringLiteral("role")) == QLatin1String("user"))
            return str(message, QStringLiteral("text")).value_or(QString());
    }
    return {};
}

// The photos of a message: base64 texts of JPEGs within the byte limit, at most the per-message
// limit; anything else is refused before any of it is counted.
int checkedImageCount(const QVariantMap &request, const LocalAssistantLimits &limits)
{
    // An absent or null "images" is a plain text message and costs nothing; any other value has to
    // be a list.
    const QVariant images = request.value(QStringLiteral("images"));
    if (!images.isValid() || images.isNull())
        return 0;
    if (images.typeId() != QMetaType::QVariantList)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Ungültige Bilder."));
    const QVariantList list = images.toList();
    if (list.size() > limits.maxImagesPerMessage)
        throw assistantRefusal(BackendCode::InvalidArgument,
                               QStringLiteral("Höchstens %1 Bilder pro Nachricht.").arg(limits.maxImagesPerMessage),
                               QStringLiteral("TOO_MANY_IMAGES"));
    for (const QVariant &image : list) {
        // Checked before decoding: base64 takes four characters for every three bytes.
        if (image.typeId() != QMetaType::QString || image.toString().size() > (limits.maxImageBytes + 2) / 3 * 4)
            throw refuse(BackendCode::InvalidArgument, QStringLiteral("Ungültige Bilder."));
        const auto decoded = QByteArray::fromBase64Encoding(image.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // The length test above is not exact: with 1'400'000 bytes allowed it admits 466'667 * 4 =
        // 1'866'668 characters, which can decode to 1'400'001 bytes, so the decoded size is tested
        // again. The three bytes are how a JPEG begins; nothing after them is examined.
        if (!decoded || decoded.decoded.size() > limits.maxImageBytes || !decoded.decoded.startsWith("\xFF\xD8\xFF"))
            throw refuse(BackendCode::InvalidArgument, QStringLiteral("Ein Bild ist kein gültiges JPEG."));
    }
    return int(list.size());
}

// Takes the UTC date of `nowMs` and goes to the start of the next one: 90'000'000 lies one hour
// into its day and gives 172'800'000. A time exactly at midnight gives the midnight 24 hours
// later.
qint64 nextUtcMidnight(qint64 nowMs)
{
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs, QTimeZone::utc()).date();
    return QDateTime(today.addDays(1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
}

QList<QVariantMap> documentData(const QuerySnapshot &snapshot)
{
    QList<QVariantMap> data;
    for (const DocumentSnapshot &document : snapshot.documents)
        data.append(document.data);
    return data;
}

// The vehicle the rider marked as active, else the garage's first.
LocalReplies::GarageVehicle activeVehicle(const QuerySnapshot &garage)
{
    LocalReplies::GarageVehicle result;
    // The first vehicle is taken as a fallback, later ones only when selected, and the first
    // selected one ends the search. With A, B (selected) and C, A is taken, B replaces it and C is
    // not looked at. An empty garage leaves `known` at its default.
    for (const DocumentSnapshot &document : garage.documents) {
        const ScooterProfile profile = ScooterProfile::fromDocument(document.id, document.data);
        if (result.known && !profile.isSelected)
            continue;
        result.known = true;
        result.vehicle = {profile.vehicleCategory.rawValue(), profile.brand, profile.model};
        result.name = displayName(profile);
        if (profile.isSelected)
            break;
    }
    return result;
}

// Leaves out "updatedAtEpochMillis": both callers add it before they store the chat, and
// localAssistantList() sorts by it. The token limit is copied into the chat, so a later change of
// the limits does not reach chats that already exist.
QVariantMap newChatData(const QString &uid, const QString &title, qint64 tokenLimit, qint64 now)
{
    return {{QStringLiteral("ownerUid"), uid},
            {QStringLiteral("title"), title},
            {QStringLiteral("closed"), false},
            {QStringLiteral("tokens"), qint64(0)},
            {QStringLiteral("tokenLimit"), tokenLimit},
            {QStringLiteral("messages"), QVariantList()},
            {QStringLiteral("createdAtEpochMillis"), now}};
}

QVariantMap replyAnswer(const QString &chatId, const QString &reply, qint64 tokens, qint64 tokenLimit, bool closed)
{
    return {{QStringLiteral("chatId"), chatId},
            {QStringLiteral("reply"), reply},
            {QStringLiteral("tokens"), tokens},
            {QStringLiteral("tokenLimit"), tokenLimit},
            {QStringLiteral("closed"), closed}};
}

// Rebuilds every message from its role and text instead of passing the stored one on, so an
// additional stored field would not reach the client and an unreadable one arrives as an empty
// text.
QVariantMap detailAnswer(const QString &chatId, const QVariantMap &chat)
{
    QVariantList messages;
    for (const QVariant &stored : storedMessages(chat)) {
        const QVariantMap message = stored.toMap();
        messages.append(chatMessage(str(message, QStringLiteral("role")).value_or(QString()),
                                    str(message, QStringLiteral("text")).value_or(QString())));
    }
    return {{QStringLiteral("id"), chatId},
            {QStringLiteral("closed"), chat.value(QStringLiteral("closed")).toBool()},
            {QStringLiteral("tokens"), int64(chat, QStringLiteral("tokens"))},
            {QStringLiteral("tokenLimit"), int64(chat, QStringLiteral("tokenLimit"))},
            {QStringLiteral("messages"), messages}};
}

QVariantMap summaryRecord(const DocumentSnapshot &chat)
{
    return {{QStringLiteral("id"), chat.id},
            {QStringLiteral("title"), str(chat.data, QStringLiteral("title")).value_or(QString())},
            {QStringLiteral("closed"), chat.data.value(QStringLiteral("closed")).toBool()}};
}

QVariantMap chatIdAnswer(const QString &chatId)
{
    return {{QStringLiteral("chatId"), chatId}};
}

QVariantMap chatsAnswer(const QVariantList &chats)
{
    return {{QStringLiteral("chats"), chats}};
}

} // namespace

// Adding 3 before the division rounds up: 4 characters cost 1, 5 cost 2, 10 cost 3. The lower
// bound matters only for an empty text. size() counts UTF-16 units, unlike the message limit,
// which counts graphemes.
qint64 localAssistantTokens(const QString &text)
{
    return std::max<qint64>(1, (qint64(text.size()) + 3) / 4);
}

// The parameters are taken by value because the coroutine goes on using them after its awaits,
// when the caller's own objects may be gone; `limits` below refers into that copy of `server`.
QCoro::Task<QVariant> localAssistantSend(LocalAssistantServer server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const LocalAssistantLimits &limits = server.limits;
    const QString text = str(request, QStringLiteral("text")).value_or(QString()).trimmed();
    // Tested after trimming, so a message of blanks alone is refused, and blanks at the ends do
    // not count towards the length limit.
    if (text.isEmpty())
        throw assistantRefusal(BackendCode::InvalidArgument, QStringLiteral("Bitte schreibe eine Frage."),
                               QStringLiteral("TOO_SHORT"));
    if (Graphemes::count(text) > limits.messageMaxChars)
        throw assistantRefusal(BackendCode::InvalidArgument,
                               QStringLiteral("Die Nachricht ist zu lang (höchstens %1 Zeichen).").arg(limits.messageMaxChars),
                               QStringLiteral("TOO_LONG"));
    const int imageCount = checkedImageCount(request, limits);

    // One reading of the clock serves the usage check, the reset time and all stamps written
    // below, so they agree even if midnight passes during an await.
    const qint64 now = server.clock->nowMs();
    LocalAssistantUsage usage = co_await loadLocalAssistantUsage(server.database, uid, now, limits);
    if (usage.messagesLeft(limits) == 0)
        throw assistantRefusal(BackendCode::ResourceExhausted, QStringLiteral("Tageslimit erreicht."),
                               QStringLiteral("DAILY"), nextUtcMidnight(now));
    // The images are accepted or refused together: with one left, a message with two is refused
    // whole, and nothing has been written yet.
    if (imageCount > usage.imagesLeft(limits))
        throw assistantRefusal(BackendCode::ResourceExhausted, QStringLiteral("Bildlimit erreicht."),
                               QStringLiteral("IMAGES"), usage.imagesResetAt(limits));

    const QString askedId = requestedChatId(request);
    QVariantMap chat;
    DocumentPath path;
    if (askedId.isEmpty()) {
        // The path, and with it the id for the answer, is fixed here, but the document comes into
        // being only with set() below. A failure in between leaves no empty chat behind.
        path = CollectionPath(chatsCollection).newDocument();
        chat = newChatData(uid, LocalReplies::chatTitle(text), limits.chatTokenLimit, now);
    } else {
        path = chatPath(askedId);
        const DocumentSnapshot stored = co_await server.database->getDocument(path);
        chat = ownedChat(stored, uid);
        // Looked at only after the ownership check, so another rider's full chat answers as
        // missing and not as full.
        if (chat.value(QStringLiteral("closed")).toBool())
            throw assistantRefusal(BackendCode::FailedPrecondition, QStringLiteral("Dieser Chat ist voll."),
                                   QStringLiteral("CHAT_FULL"));
    }

    const QuerySnapshot entries = co_await server.database->getDocuments(Query(CollectionPath(QStringLiteral("repairEntries"))));
    const QuerySnapshot garage = co_await server.database->getDocuments(
        Query(DocumentPath(QStringLiteral("users"), uid).collection(QStringLiteral("garage"))));
    const LocalReplies::GarageVehicle vehicle = activeVehicle(garage);
    // The whole message is the search text and the active vehicle goes along as context; earlier
    // messages of the chat play no part in the retrieval.
    const QList<LocalRetrieval::Match> matches =
        LocalRetrieval::bestEntries(documentData(entries), text, vehicle.vehicle, retrievedEntries);
    const QString reply = LocalReplies::chatReply(text, matches, vehicle, imageCount);

    // The limit is the one stored with the chat. A value below 1 counts as 1, so such a chat
    // closes with this exchange, as question and reply cost at least one token each.
    const qint64 tokenLimit = std::max<qint64>(1, int64(chat, QStringLiteral("tokenLimit")));
    const qint64 tokens = int64(chat, QStringLiteral("tokens")) + localAssistantTokens(text)
                          + imageCount * limits.tokensPerImage + localAssistantTokens(reply);
    // The exchange that crosses the limit is still answered and stored; only the next one is
    // refused. With 3900 of 4000 used, a question of 200 characters (50), one image (250) and a
    // reply of 400 characters (100) give 4300, and the chat closes.
    const bool closed = tokens >= tokenLimit;
    QVariantList messages = storedMessages(chat);
    messages.append(chatMessage(QStringLiteral("user"), text));
    messages.append(chatMessage(QStringLiteral("assistant"), reply));
    chat.insert(QStringLiteral("messages"), messages);
    chat.insert(QStringLiteral("tokens"), tokens);
    chat.insert(QStringLiteral("closed"), closed);
    chat.insert(QStringLiteral("updatedAtEpochMillis"), now);
    // Written before the usage, so when this write fails the exception leaves the rider's counts
    // as they were.
    co_await server.database->set(path, chat);

    usage.messagesToday += 1;
    // Each image adds an entry of its own with the same time, so the list counts images and not
    // messages.
    for (int i = 0; i < imageCount; ++i)
        usage.imageTimes.append(now);
    co_await storeLocalAssistantUsage(server.database, uid, usage);
    co_return replyAnswer(path.id(), reply, tokens, tokenLimit, closed);
}

// Does not ask whether the old chat is full, so an open one can be continued too. Neither the
// message nor the image counts are touched.
QCoro::Task<QVariant> localAssistantContinue(LocalAssistantServer server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const DocumentPath oldPath = chatPath(requestedChatId(request));
    const DocumentSnapshot stored = co_await server.database->getDocument(oldPath);
    const QVariantMap old = ownedChat(stored, uid);

    const qint64 now = server.clock->nowMs();
    const QString title = str(old, QStringLiteral("title")).value_or(QString());
    const QString lastQuestion = lastUserQuestion(storedMessages(old));
    // The question is shortened like a title to keep the note brief. The language is judged from
    // title and question together, since either may be empty or too short to tell.
    const QString note = LocalReplies::continuation(title, LocalReplies::chatTitle(lastQuestion),
                                                    LocalReplies::answersInGerman(title + QLatin1Char(' ') + lastQuestion));
    QVariantMap chat = newChatData(uid, title, server.limits.chatTokenLimit, now);
    chat.insert(QStringLiteral("messages"), assistantOpening(note));
    // The note takes up room in the new chat, so its cost replaces the 0 from newChatData().
    chat.insert(QStringLiteral("tokens"), localAssistantTokens(note));
    chat.insert(QStringLiteral("updatedAtEpochMillis"), now);
    const DocumentPath path = CollectionPath(chatsCollection).newDocument();
    co_await server.database->set(path, chat);
    co_return chatIdAnswer(path.id());
}

QCoro::Task<QVariant> localAssistantGet(LocalAssistantServer server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const DocumentPath path = chatPath(requestedChatId(request));
    const DocumentSnapshot stored = co_await server.database->getDocument(path);
    co_return detailAnswer(path.id(), ownedChat(stored, uid));
}

QCoro::Task<QVariant> localAssistantList(LocalAssistantServer server, QVariantMap request, CallContext context)
{
    Q_UNUSED(request);
    const QString uid = requireCaller(context);
    // Filtering by owner in the query takes the place of ownedChat() here, and the limit then
    // counts this rider's chats only.
    const Query query = Query(CollectionPath(chatsCollection))
                            .where(QStringLiteral("ownerUid"), Query::Op::Equal, uid)
                            .orderBy(QStringLiteral("updatedAtEpochMillis"), Query::Direction::Descending)
                            .limit(server.limits.listedChats);
    const QuerySnapshot chats = co_await server.database->getDocuments(query);
    QVariantList records;
    for (const DocumentSnapshot &chat : chats.documents)
        records.append(summaryRecord(chat));
    co_return chatsAnswer(records);
}

QCoro::Task<QVariant> localAssistantDelete(LocalAssistantServer server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const DocumentPath path = chatPath(requestedChatId(request));
    const DocumentSnapshot stored = co_await server.database->getDocument(path);
    // Called for its exception alone: without it, any signed-in rider who knew an id could delete
    // the chat.
    ownedChat(stored, uid);
    co_await server.database->deleteDocument(path);
    co_return QVariantMap();
}
