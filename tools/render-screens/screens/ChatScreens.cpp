/*
 * Registers the pictures of the chat list, of single chats and of the button that leads to them.
 * Each callback first installs the chat rules and functions, then uses a ChatCast to create riders
 * and write their conversations, groups and messages straight into the local database. The screens
 * get no model, just a tab or the other rider's uid, and read the rest from the stored documents.
 * Two orders matter: riders must be added before anything names them, and Lena must be added last,
 * since the pictures show her side. All times are offsets from the test clock.
 */
#include "../ScreenRegistry.h"

#include "localserver/LocalChatFunctions.h"
#include "localserver/LocalChatRules.h"
#include "records/ChatRecords.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/RuledDocumentDatabase.h"
#include "core/Clock.h"
#include "../FixtureWait.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QPointF>

namespace {
namespace SCREENS_FILE {

const QUrl chatListView(QStringLiteral("qrc:/qt/qml/Quillmere/Chat/qml/ChatListView.qml"));
const QUrl chatView(QStringLiteral("qrc:/qt/qml/Quillmere/Chat/qml/ChatView.qml"));
const QUrl chatEntryButton(QStringLiteral("qrc:/qt/qml/Quillmere/Chat/qml/ChatEntryButton.qml"));

constexpr qint64 minuteMs = 60'000;
// 24 * 60 * 60,000 = 86,400,000 milliseconds.
constexpr qint64 dayMs = 24 * 60 * minuteMs;

// Waits for the write, so documents are stored in the order of the calls. It writes to
// platform.database and not through the RuledDocumentDatabase that installChatRules looks up, as
// the fixtures store documents on behalf of several riders.
void storeChatDocument(TestPlatform &platform, const QString &path, const QVariantMap &data)
{
    awaitFixture(platform.database->set(DocumentPath::parse(path), data));
}

// Riders of the chat pictures, by username; the last one made is signed in.
struct ChatCast
{
    // A reference, so a cast and its copies must not outlive the platform.
    TestPlatform &platform;
    // Filled by add alone. Looking up a name that was never added gives an empty uid without any
    // error, which would end up in the documents.
    QHash<QString, QString> uids;

    QString add(const QString &username, bool verified = false)
    {
        const QString uid =
            awaitFixture(platform.auth->createAccount(username + QStringLiteral("@example.com"), QStringLiteral("secret-123"))).uid;
        storeChatDocument(platform, QStringLiteral("users/") + uid,
                          {{QStringLiteral("username"), username}, {QStringLiteral("isVerified"), verified}});
        uids.insert(username, uid);
        return uid;
    }

    // The names and badges stored inside a conversation or group, keyed by uid. The verified flag
    // depends on the name mara_rides and not on what add was given, so a caller adding that rider
    // has to pass true for the profile to agree.
    QVariantMap info(const QStringList &names) const
    {
        QVariantMap map;
        for (const QString &name : names) {
            map.insert(uids.value(name), ChatParticipant{uids.value(name), name, std::nullopt, name == QLatin1String("mara_rides")}
                                             .asFirestoreData());
        }
        return map;
    }

    // A conversation between `from` (who asked) and `to`, with its last message.
    QString conversation(const QString &from, const QString &to, const QString &status, const QString &lastSender,
                         const QString &text, qint64 at, qint64 toMark)
    {
        // The rider who asked is a and the one asked is b; this direction is kept in requestedBy
        // and requestedTo.
        const QString a = uids.value(from);
        const QString b = uids.value(to);
        const QString id = Conversation::idFor(a, b);
        // The participants are taken from the id itself, so their order matches it whichever rider
        // asked. This needs uids without an underscore, because just the first two parts are used.
        const QStringList pair = id.split(QLatin1Char('_'));
        // The asking rider's read mark equals the time of the last message, so for that rider
        // nothing is unread. The other rider's mark is toMark: an earlier time leaves the message
        // unread, and 0 stands for a chat not opened yet. The creation time is set five minutes
        // before the last message.
        storeChatDocument(platform, QStringLiteral("conversations/") + id,
                          {{QStringLiteral("participants"), QVariantList{pair.at(0), pair.at(1)}},
                           {QStringLiteral("status"), status},
                           {QStringLiteral("requestedBy"), a},
                           {QStringLiteral("requestedTo"), b},
                           {QStringLiteral("participantInfo"), info({from, to})},
                           {QStringLiteral("lastMessageText"), text},
                           {QStringLiteral("lastMessageSenderUid"), uids.value(lastSender)},
                           {QStringLiteral("lastMessageAtEpochMillis"), at},
                           {QStringLiteral("createdAtEpochMillis"), at - 5 * minuteMs},
                           {QStringLiteral("updatedAtEpochMillis"), at},
                           {QStringLiteral("readAt"), QVariantMap{{a, at}, {b, toMark}}}});
        return id;
    }

    // Stores one message below its conversation; it does not touch the conversation's last
    // message, so callers keep the two in step. In the position x is the latitude and y the
    // longitude.
    void message(const QString &conversationId, const QString &id, const QString &sender, const QString &text, qint64 at,
                 std::optional<QPointF> position = std::nullopt)
    {
        QVariantMap data{{QStringLiteral("senderUid"), uids.value(sender)},
                         {QStringLiteral("text"), text},
                         {QStringLiteral("createdAtEpochMillis"), at}};
        // The location key exists only for messages that share a position.
        if (position) {
            data.insert(QStringLiteral("location"),
                        QVariantMap{{QStringLiteral("lat"), position->x()}, {QStringLiteral("lng"), position->y()}});
        }
        storeChatDocument(platform, QStringLiteral("conversations/") + conversationId + QStringLiteral("/messages/") + id, data);
    }

    // The first member becomes the creator, so members must not be empty. Invited riders are
    // listed apart from the members, but their names go into the same memberInfo.
    void group(const QString &id, const QString &name, const QStringList &members, const QStringList &invited,
               const QString &lastSender, const QString &text, qint64 at)
    {
        QVariantList memberIds;
        QVariantList invitedIds;
        for (const QString &member : members)
            memberIds.append(uids.value(member));
        for (const QString &rider : invited)
            invitedIds.append(uids.value(rider));
        // An empty lastSender finds no uid and is stored as an empty string, which suits a group
        // without messages.
        storeChatDocument(platform, QStringLiteral("groups/") + id,
                          {{QStringLiteral("name"), name},
                           {QStringLiteral("createdBy"), uids.value(members.first())},
                           {QStringLiteral("members"), memberIds},
                           {QStringLiteral("invited"), invitedIds},
                           {QStringLiteral("memberInfo"), info(members + invited)},
                           {QStringLiteral("lastMessageText"), text},
                           {QStringLiteral("lastMessageSenderUid"), uids.value(lastSender)},
                           {QStringLiteral("lastMessageAtEpochMillis"), at},
                           {QStringLiteral("updatedAtEpochMillis"), at}});
    }
};

void installChatRules(TestPlatform &platform)
{
    // The cast is to a reference, so it throws std::bad_cast if the backend's database is of
    // another type.
    registerLocalChatRules(dynamic_cast<RuledDocumentDatabase &>(*Platform::current().backend().database), *platform.database,
                           *platform.clock);
    // Rules and functions share the database and the test clock, so their times fit those of the
    // fixtures.
    registerLocalChatFunctions(*platform.functions, *platform.database, *platform.clock);
}

// Lena's chats: a group, an unread chat, one she answered; her requests: an invitation, a request
// to her, one she declined, and one she sent.
ChatCast lenasChats(RenderContext &context)
{
    TestPlatform &platform = context.platform;
    installChatRules(platform);
    ChatCast cast{platform, {}};
    // Only mara_rides gets a verified profile, in line with what info writes.
    for (const QString &name : {QStringLiteral("mara_rides"), QStringLiteral("jonas"), QStringLiteral("kim.e-bike"),
                                QStringLiteral("oskar"), QStringLiteral("tessa"), QStringLiteral("paul")})
        cast.add(name, name == QLatin1String("mara_rides"));
    // Added after the others so that she is the signed-in rider; moved up, the list would belong
    // to somebody else.
    cast.add(QStringLiteral("lena"));
    // Read once, so all offsets below count from the same moment.
    const qint64 now = platform.clock->nowMs();
    cast.group(QStringLiteral("g1"), QStringLiteral("Sonntagsrunde Leipzig"), {QStringLiteral("jonas"), QStringLiteral("lena")}, {},
               QStringLiteral("jonas"), QStringLiteral("Treffpunkt 10 Uhr an der Tankstelle"), now - 20 * minuteMs);
    // The unread chat: Lena's mark is 60 minutes old and the message 5, so it arrived 55 minutes
    // after she last looked.
    cast.conversation(QStringLiteral("mara_rides"), QStringLiteral("lena"), QStringLiteral("accepted"), QStringLiteral("mara_rides"),
                      QStringLiteral("Hast du die neuen Reifen schon montiert? Die alten waren ja ziemlich abgefahren."),
                      now - 5 * minuteMs, now - 60 * minuteMs);
    // Lena asked here, so her own mark is the time of the message; the last argument is Jonas's
    // mark.
    cast.conversation(QStringLiteral("lena"), QStringLiteral("jonas"), QStringLiteral("accepted"), QStringLiteral("lena"),
                      QStringLiteral("Bis morgen!"), now - dayMs, now - dayMs);
    // Her mark is the current time, well after the message of four days ago, so this chat is read.
    cast.conversation(QStringLiteral("kim.e-bike"), QStringLiteral("lena"), QStringLiteral("accepted"), QStringLiteral("kim.e-bike"),
                      QStringLiteral("Danke für den Tipp mit dem Akku."), now - 4 * dayMs, now);
    // The invitation: Lena is in the invited list and not among the members, and nobody has
    // written yet.
    cast.group(QStringLiteral("g2"), QStringLiteral("Schrauber-Treff"), {QStringLiteral("oskar")}, {QStringLiteral("lena")},
               QString(), QString(), now - 30 * minuteMs);
    // A pending request with the mark 0, as Lena has not opened it.
    cast.conversation(QStringLiteral("tessa"), QStringLiteral("lena"), QStringLiteral("pending"), QStringLiteral("tessa"),
                      QStringLiteral("Hi! Fährst du am Samstag auch zum Treffen am Stausee?"), now - 2 * 60 * minuteMs, 0);
    // The mark equals the message's time, so the declined request does not count as unread.
    cast.conversation(QStringLiteral("oskar"), QStringLiteral("lena"), QStringLiteral("declined"), QStringLiteral("oskar"),
                      QStringLiteral("Verkaufst du noch den Roller?"), now - 3 * dayMs, now - 3 * dayMs);
    // Lena's own request; the 0 is Paul's mark and does not affect what she sees as unread.
    cast.conversation(QStringLiteral("lena"), QStringLiteral("paul"), QStringLiteral("pending"), QStringLiteral("lena"),
                      QStringLiteral("Hallo Paul, ist die Werkstatt am Montag offen?"), now - 8 * dayMs, 0);
    return cast;
}

const ScreenRegistration chatList({
    QStringLiteral("chat-list"),
    chatListView,
    [](RenderContext &context) {
        // The returned cast can be dropped, because the documents stay in the platform's database.
        lenasChats(context);
        return QVariantMap{};
    },
});

const ScreenRegistration chatListRequests({
    QStringLiteral("chat-list-requests"),
    chatListView,
    [](RenderContext &context) {
        lenasChats(context);
        // Same data as the plain list, opened on the tab with the requests.
        return QVariantMap{{QStringLiteral("tab"), 1}};
    },
});

const ScreenRegistration chatListEmpty({
    QStringLiteral("chat-list-empty"),
    chatListView,
    [](RenderContext &context) {
        // The rules are needed here too, so that the list's reads work and come back empty rather
        // than failing.
        installChatRules(context.platform);
        ChatCast cast{context.platform, {}};
        cast.add(QStringLiteral("lena"));
        return QVariantMap{};
    },
});

// Tessa's request as Lena sees it: the decision bar.
const ScreenRegistration chatThreadRequest({
    QStringLiteral("chat-thread-request"),
    chatView,
    [](RenderContext &context) {
        TestPlatform &platform = context.platform;
        installChatRules(platform);
        ChatCast cast{platform, {}};
        cast.add(QStringLiteral("tessa"));
        cast.add(QStringLiteral("lena"));
        const qint64 now = platform.clock->nowMs();
        const QString id = cast.conversation(QStringLiteral("tessa"), QStringLiteral("lena"), QStringLiteral("pending"),
                                             QStringLiteral("tessa"), QStringLiteral("Hi! Fährst du am Samstag auch zum Treffen am Stausee?"),
                                             now - 10 * minuteMs, 0);
        // Repeats the text and time of the conversation's last message, so the list entry and the
        // thread tell the same story.
        cast.message(id, QStringLiteral("request"), QStringLiteral("tessa"),
                     QStringLiteral("Hi! Fährst du am Samstag auch zum Treffen am Stausee?"), now - 10 * minuteMs);
        // The screen is given the other rider and not the conversation's id, which
        // Conversation::idFor can derive from the two uids.
        return QVariantMap{{QStringLiteral("otherUid"), cast.uids.value(QStringLiteral("tessa"))}};
    },
});

// Lena's own request, still waiting: the notice in place of the composer.
const ScreenRegistration chatThreadPending({
    QStringLiteral("chat-thread-pending"),
    chatView,
    [](RenderContext &context) {
        TestPlatform &platform = context.platform;
        installChatRules(platform);
        ChatCast cast{platform, {}};
        cast.add(QStringLiteral("paul"));
        cast.add(QStringLiteral("lena"));
        const qint64 now = platform.clock->nowMs();
        // Lena comes first and is thus stored as the one who asked, which is what separates this
        // picture from Tessa's request.
        const QString id = cast.conversation(QStringLiteral("lena"), QStringLiteral("paul"), QStringLiteral("pending"),
                                             QStringLiteral("lena"), QStringLiteral("Hallo Paul, ist die Werkstatt am Montag offen?"),
                                             now - 3 * minuteMs, 0);
        cast.message(id, QStringLiteral("request"), QStringLiteral("lena"), QStringLiteral("Hallo Paul, ist die Werkstatt am Montag offen?"),
                     now - 3 * minuteMs);
        return QVariantMap{{QStringLiteral("otherUid"), cast.uids.value(QStringLiteral("paul"))}};
    },
});

// An open chat with a shared position.
const ScreenRegistration chatThreadLocation({
    QStringLiteral("chat-thread-location"),
    chatView,
    [](RenderContext &context) {
        TestPlatform &platform = context.platform;
        installChatRules(platform);
        ChatCast cast{platform, {}};
        cast.add(QStringLiteral("mara_rides"), true);
        cast.add(QStringLiteral("lena"));
        const qint64 now = platform.clock->nowMs();
        // Mara asked, but the last message is Lena's. Its time is that of message m3 below.
        const QString id = cast.conversation(QStringLiteral("mara_rides"), QStringLiteral("lena"), QStringLiteral("accepted"),
                                             QStringLiteral("lena"), QStringLiteral("📍 Standort geteilt"), now - minuteMs, now);
        cast.message(id, QStringLiteral("request"), QStringLiteral("mara_rides"), QStringLiteral("Wo steckst du? Wir warten schon."),
                     now - 12 * minuteMs);
        cast.message(id, QStringLiteral("m2"), QStringLiteral("lena"), QStringLiteral("Bin gleich da, stehe noch an der Ampel."),
                     now - 10 * minuteMs);
        // A position without text; the conversation above carries a line of its own for the list.
        // 51.3397 is stored as lat and 12.3731 as lng.
        cast.message(id, QStringLiteral("m3"), QStringLiteral("lena"), QString(), now - minuteMs, QPointF(51.3397, 12.3731));
        return QVariantMap{{QStringLiteral("otherUid"), cast.uids.value(QStringLiteral("mara_rides"))}};
    },
});

// A chat whose other rider deleted the account: the history under the name it had, read only.
const ScreenRegistration chatThreadGone({
    QStringLiteral("chat-thread-gone"),
    chatView,
    [](RenderContext &context) {
        TestPlatform &platform = context.platform;
        installChatRules(platform);
        ChatCast cast{platform, {}};
        cast.add(QStringLiteral("jonas"));
        cast.add(QStringLiteral("lena"));
        const qint64 now = platform.clock->nowMs();
        const QString id = cast.conversation(QStringLiteral("jonas"), QStringLiteral("lena"), QStringLiteral("accepted"),
                                             QStringLiteral("lena"), QStringLiteral("Danke für die Tour!"), now - dayMs, now);
        cast.message(id, QStringLiteral("request"), QStringLiteral("jonas"), QStringLiteral("Kommst du morgen mit zum Pass?"),
                     now - 2 * dayMs);
        cast.message(id, QStringLiteral("m2"), QStringLiteral("lena"), QStringLiteral("Danke für die Tour!"), now - dayMs);
        // Removes just the profile document. The conversation stays, and its participantInfo still
        // holds the name Jonas had. The uid also remains in the cast, so it can be handed to the
        // screen below.
        awaitFixture(platform.database->deleteDocument(DocumentPath(QStringLiteral("users"), cast.uids.value(QStringLiteral("jonas")))));
        return QVariantMap{{QStringLiteral("otherUid"), cast.uids.value(QStringLiteral("jonas"))}};
    },
});

// The feed header's messages button with three chats waiting.
const ScreenRegistration entryButton({
    QStringLiteral("chat-entry-button"),
    chatEntryButton,
    [](RenderContext &context) {
        // The number on the button comes from the chats and requests stored there, so changing
        // lenasChats can change this picture as well.
        lenasChats(context);
        return QVariantMap{};
    },
    QSize(120, 80),
    18,
});

} // namespace SCREENS_FILE
} // namespace
