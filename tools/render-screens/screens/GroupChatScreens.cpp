/*
 * Prepares the pictures of the chat groups: an open group, a pending invitation, the new-group
 * form with and without contacts, and the invitation card alone. Except for the card, each screen
 * builds a GroupCast, which registers the local chat rules and functions, then adds riders, then
 * writes groups, messages or chats that name those riders by username. Usernames become uids
 * through the table that add() fills, so the riders have to come first. Each lambda finishes by
 * returning the map of values for its view, which is empty for the new-group form.
 */
#include "../ScreenRegistry.h"

#include "localserver/LocalChatFunctions.h"
#include "localserver/LocalChatRules.h"
#include "records/ChatRecords.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/RuledDocumentDatabase.h"
#include "../FixtureWait.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

namespace {
namespace SCREENS_FILE {

// Objects of one file are constructed in the order of their definition, so the URLs have to stand
// above the registrations that take them; a registration moved further up would read a QUrl that
// is not constructed yet.
const QUrl groupChatView(QStringLiteral("qrc:/qt/qml/Quillmere/Chat/groups/qml/GroupChatView.qml"));
const QUrl newGroupView(QStringLiteral("qrc:/qt/qml/Quillmere/Chat/groups/qml/NewGroupView.qml"));
const QUrl inviteCard(QStringLiteral("qrc:/qt/qml/Quillmere/Chat/qml/ChatGroupInviteCard.qml"));

constexpr qint64 groupMinuteMs = 60'000;

// The riders of the group pictures by username; the last one added is signed in.
struct GroupCast
{
    TestPlatform &platform;
    // Filled by add() alone. Looking up a name that was not added gives an empty string and no
    // error, so a misspelt rider ends up as an empty uid in the stored documents.
    QHash<QString, QString> uids;

    explicit GroupCast(TestPlatform &testPlatform) : platform(testPlatform)
    {
        // The rules are registered on the backend's database, which has to be a
        // RuledDocumentDatabase, or the reference cast throws std::bad_cast. The helpers below
        // write to platform.database instead, the store passed here as the second argument.
        registerLocalChatRules(dynamic_cast<RuledDocumentDatabase &>(*Platform::current().backend().database), *platform.database,
                               *platform.clock);
        registerLocalChatFunctions(*platform.functions, *platform.database, *platform.clock);
    }

    void store(const QString &path, const QVariantMap &data)
    {
        awaitFixture(platform.database->set(DocumentPath::parse(path), data));
    }

    void add(const QString &username)
    {
        // The user document is named after the uid, so the account has to be created first.
        const QString uid =
            awaitFixture(platform.auth->createAccount(username + QStringLiteral("@example.com"), QStringLiteral("secret-123"))).uid;
        store(QStringLiteral("users/") + uid, {{QStringLiteral("username"), username}, {QStringLiteral("isVerified"), false}});
        uids.insert(username, uid);
    }

    QVariantList ids(const QStringList &names) const
    {
        QVariantList list;
        for (const QString &name : names)
            list.append(uids.value(name));
        return list;
    }

    void group(const QString &id, const QString &name, const QStringList &members, const QStringList &invited)
    {
        // Keyed by uid and covering the invited as well as the members: for g2 it holds both oskar
        // and lena, although only oskar is in the members list.
        QVariantMap info;
        for (const QString &rider : members + invited)
            info.insert(uids.value(rider), ChatParticipant{uids.value(rider), rider, std::nullopt, false}.asFirestoreData());
        store(QStringLiteral("groups/") + id, {{QStringLiteral("name"), name},
                                               {QStringLiteral("members"), ids(members)},
                                               {QStringLiteral("invited"), ids(invited)},
                                               {QStringLiteral("memberInfo"), info},
                                               {QStringLiteral("updatedAtEpochMillis"), platform.clock->nowMs()}});
    }

    void message(const QString &groupId, const QString &id, const QString &sender, const QString &text, qint64 minutesAgo,
                 bool position = false)
    {
        // The age is subtracted from the platform clock: 50 minutes ago becomes now minus
        // 3,000,000 ms. Larger values therefore mean older messages.
        QVariantMap data{{QStringLiteral("senderUid"), uids.value(sender)},
                         {QStringLiteral("text"), text},
                         {QStringLiteral("createdAtEpochMillis"), platform.clock->nowMs() - minutesAgo * groupMinuteMs}};
        // The location key is left out entirely for ordinary messages instead of being stored as
        // null.
        if (position) {
            data.insert(QStringLiteral("location"),
                        QVariantMap{{QStringLiteral("lat"), 51.3397}, {QStringLiteral("lng"), 12.3731}});
        }
        store(QStringLiteral("groups/") + groupId + QStringLiteral("/messages/") + id, data);
    }

    // An accepted one-to-one chat of the signed-in rider with `other`, for the new group's contacts.
    void acceptedChat(const QString &me, const QString &other, qint64 minutesAgo)
    {
        // The id is split again at its underscore, so the participants list follows the order that
        // idFor chose. A uid with an underscore of its own would be cut in the wrong place.
        const QString id = Conversation::idFor(uids.value(me), uids.value(other));
        // participantInfo describes the other rider only, and the last ChatParticipant value is
        // true just for mara_rides.
        store(QStringLiteral("conversations/") + id,
              {{QStringLiteral("participants"), QVariantList{id.section(QLatin1Char('_'), 0, 0), id.section(QLatin1Char('_'), 1, 1)}},
               {QStringLiteral("status"), QStringLiteral("accepted")},
               {QStringLiteral("participantInfo"),
                QVariantMap{{uids.value(other), ChatParticipant{uids.value(other), other, std::nullopt, other == QLatin1String("mara_rides")}
                                                    .asFirestoreData()}}},
               {QStringLiteral("lastMessageAtEpochMillis"), platform.clock->nowMs() - minutesAgo * groupMinuteMs}});
    }
};

// Lena in her riding group: the others' messages under their names, her own, a shared position.
const ScreenRegistration groupChat({
    QStringLiteral("group-chat"),
    groupChatView,
    [](RenderContext &context) {
        GroupCast cast(context.platform);
        // Lena is added last so that the picture is taken from her side; with another order, m3
        // would no longer be the signed-in rider's own message.
        for (const QString &name : {QStringLiteral("jonas"), QStringLiteral("mara_rides"), QStringLiteral("lena")})
            cast.add(name);
        cast.group(QStringLiteral("g1"), QStringLiteral("Sonntagsrunde Leipzig"),
                   {QStringLiteral("jonas"), QStringLiteral("mara_rides"), QStringLiteral("lena")}, {});
        cast.message(QStringLiteral("g1"), QStringLiteral("m1"), QStringLiteral("jonas"),
                     QStringLiteral("Wer fährt Sonntag mit zum Stausee?"), 50);
        cast.message(QStringLiteral("g1"), QStringLiteral("m2"), QStringLiteral("mara_rides"),
                     QStringLiteral("Bin dabei! Treffpunkt 10 Uhr an der Tankstelle?"), 42);
        cast.message(QStringLiteral("g1"), QStringLiteral("m3"), QStringLiteral("lena"), QStringLiteral("Passt, ich bringe Kaffee mit."), 30);
        // The shared position has an empty text and, at 5 minutes, is the latest of the four
        // messages.
        cast.message(QStringLiteral("g1"), QStringLiteral("m4"), QStringLiteral("mara_rides"), QString(), 5, true);
        return QVariantMap{{QStringLiteral("groupId"), QStringLiteral("g1")}};
    },
});

// Lena invited: the answers in place of the composer.
const ScreenRegistration groupChatInvited({
    QStringLiteral("group-chat-invited"),
    groupChatView,
    [](RenderContext &context) {
        GroupCast cast(context.platform);
        cast.add(QStringLiteral("oskar"));
        cast.add(QStringLiteral("lena"));
        // Lena is listed as invited and not as a member, which is the only thing that sets this
        // group's state apart from the one above. No messages are written for it.
        cast.group(QStringLiteral("g2"), QStringLiteral("Schrauber-Treff"), {QStringLiteral("oskar")}, {QStringLiteral("lena")});
        return QVariantMap{{QStringLiteral("groupId"), QStringLiteral("g2")}};
    },
});

// The new group with three riders to choose from, newest chat first.
const ScreenRegistration newGroup({
    QStringLiteral("group-new"),
    newGroupView,
    [](RenderContext &context) {
        GroupCast cast(context.platform);
        for (const QString &name : {QStringLiteral("mara_rides"), QStringLiteral("jonas"), QStringLiteral("kim.e-bike"),
                                    QStringLiteral("lena")})
            cast.add(name);
        // The ages of 5, 60 and 600 minutes put mara_rides first and kim.e-bike, ten hours back,
        // last. A chat has to be stored for each rider who is to be offered, since the accounts
        // alone make no contact.
        cast.acceptedChat(QStringLiteral("lena"), QStringLiteral("mara_rides"), 5);
        cast.acceptedChat(QStringLiteral("lena"), QStringLiteral("jonas"), 60);
        cast.acceptedChat(QStringLiteral("lena"), QStringLiteral("kim.e-bike"), 600);
        return QVariantMap{};
    },
});

// A rider without accepted chats: nobody to choose.
const ScreenRegistration newGroupEmpty({
    QStringLiteral("group-new-empty"),
    newGroupView,
    [](RenderContext &context) {
        GroupCast cast(context.platform);
        cast.add(QStringLiteral("lena"));
        return QVariantMap{};
    },
});

// The invitation card as the chat list shows it, with a name that wraps.
const ScreenRegistration groupInviteCard({
    QStringLiteral("group-invite-card"),
    inviteCard,
    [](RenderContext &) {
        // The card gets its group from these values alone, so no cast is built and no group g2 is
        // stored.
        return QVariantMap{{QStringLiteral("groupId"), QStringLiteral("g2")},
                           {QStringLiteral("name"), QStringLiteral("Schrauber-Treff Simson & Co. – Werkstattabende in Leipzig-Plagwitz")}};
    },
    QSize(390, 220),
    0,
});

} // namespace SCREENS_FILE
} // namespace
