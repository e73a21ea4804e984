/*
 * Tests how chat documents turn into records and how moments turn into short time labels.
 * Documents are passed in as maps with missing or wrongly typed fields, and the expected records
 * show which defaults take their place. Nothing is read from a database; the platform is installed
 * for each test, and the label test sets its language. Label moments are built in local time
 * against a fixed "now", so the results do not depend on the day of the run.
 */
#include "TestRunner.h"

#include "records/ChatRecords.h"
#include "records/ChatTimeLabel.h"

#include "backend/FieldValue.h"
#include "testing/TestPlatform.h"

#include <QDateTime>
#include <QTest>

namespace {

// Uses the machine's own time zone, so "09:05" is expected as 09:05 wherever the test runs.
qint64 localMs(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime).toMSecsSinceEpoch();
}

} // namespace

class ChatRecordsTest : public QObject
{
    Q_OBJECT

    TestPlatform p;

private Q_SLOTS:
    void init() { p = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void conversationIdsSortTheTwoRiders()
    {
        // Both argument orders must give one id, otherwise two riders could end up with two
        // conversations.
        QCOMPARE(Conversation::idFor("b", "a"), QStringLiteral("a_b"));
        QCOMPARE(Conversation::idFor("a", "b"), QStringLiteral("a_b"));
        QCOMPARE(Conversation::idFor("b7", "a3"), QStringLiteral("a3_b7"));
    }

    void conversationsReadLeniently_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("participants");
        QTest::addColumn<QStringList>("infoKeys");
        QTest::addColumn<QVariantMap>("readAt");
        QTest::newRow("no status reads as pending") << QVariantMap{} << "pending" << QStringList() << QStringList()
                                                    << QVariantMap();
        QTest::newRow("a numeric status reads as pending") << QVariantMap{{"status", 3}} << "pending" << QStringList()
                                                            << QStringList() << QVariantMap();
        // One wrong entry empties the whole list: "a" is valid text, but the 1 next to it discards
        // both.
        QTest::newRow("participants with a number are none")
            << QVariantMap{{"status", "accepted"}, {"participants", QVariantList{"a", 1}}} << "accepted" << QStringList()
            << QStringList() << QVariantMap();
        // Info entries are judged one by one, unlike participants: "a" holds text and goes, while
        // "b" holds a map and stays.
        QTest::newRow("an info entry that is text is dropped, the others stay")
            << QVariantMap{{"participants", QVariantList{"a", "b"}},
                           {"participantInfo", QVariantMap{{"a", "x"}, {"b", QVariantMap{{"isVerified", true}}}}}}
            << "pending" << QStringList{"a", "b"} << QStringList{"b"} << QVariantMap();
        // A mark that cannot be read keeps its key with the value 0, and a fraction is cut off
        // rather than rounded, so 2.9 becomes 2.
        QTest::newRow("a read mark of text reads as 0 and stays")
            << QVariantMap{{"readAt", QVariantMap{{"a", "soon"}, {"b", qint64(7)}, {"c", 2.9}}}} << "pending"
            << QStringList() << QStringList() << QVariantMap{{"a", qint64(0)}, {"b", qint64(7)}, {"c", qint64(2)}};
        QTest::newRow("read marks that are no map are none") << QVariantMap{{"readAt", QVariantList{1}}} << "pending"
                                                              << QStringList() << QStringList() << QVariantMap();
    }

    void conversationsReadLeniently()
    {
        QFETCH(QVariantMap, data);
        QFETCH(QString, status);
        QFETCH(QStringList, participants);
        QFETCH(QStringList, infoKeys);
        QFETCH(QVariantMap, readAt);
        const Conversation conversation = Conversation::fromDocument("a_b", data);
        QCOMPARE(conversation.status, status);
        QCOMPARE(conversation.participants, participants);
        QCOMPARE(QStringList(conversation.participantInfo.keys()), infoKeys);
        QVariantMap marks;
        // Copies the marks into a QVariantMap so that they can be compared with the expected
        // column in one step.
        for (auto it = conversation.readAt.cbegin(); it != conversation.readAt.cend(); ++it)
            marks.insert(it.key(), it.value());
        QCOMPARE(marks, readAt);
        // The one row that keeps an info entry gives it no username, which must read as empty
        // text; in the other rows the loop has nothing to visit.
        for (const ChatParticipant &participant : conversation.participantInfo)
            QCOMPARE(participant.username, QString());
    }

    void positionsNeedBothNumbers_data()
    {
        QTest::addColumn<QVariant>("location");
        QTest::addColumn<bool>("hasPosition");
        // An integer is accepted next to a floating-point number, so 13 is as good as 13.0.
        QTest::newRow("both numbers") << QVariant(QVariantMap{{"lat", 52.5}, {"lng", qint64(13)}}) << true;
        QTest::newRow("no lng") << QVariant(QVariantMap{{"lat", 52.5}}) << false;
        QTest::newRow("lat as text") << QVariant(QVariantMap{{"lat", "52.5"}, {"lng", 13.4}}) << false;
        QTest::newRow("lat not finite") << QVariant(QVariantMap{{"lat", qQNaN()}, {"lng", 13.4}}) << false;
        // QVariant would convert true to 1, so the reader has to look at the stored type and not
        // just at whether a conversion works.
        QTest::newRow("a flag is no coordinate") << QVariant(QVariantMap{{"lat", true}, {"lng", 13.4}}) << false;
        QTest::newRow("no map") << QVariant(QStringLiteral("52,13")) << false;
    }

    void positionsNeedBothNumbers()
    {
        QFETCH(QVariant, location);
        QFETCH(bool, hasPosition);
        const ChatMessage message = ChatMessage::fromDocument(
            "m", {{"senderUid", "a"}, {"text", "hi"}, {"location", location}, {"isHiddenByModerator", true}});
        // A bad location costs only the position: text and sender must still be read from the same
        // document.
        QCOMPARE(message.location.has_value(), hasPosition);
        QCOMPARE(message.text, QStringLiteral("hi"));
        QCOMPARE(message.senderUid, QStringLiteral("a"));
    }

    void participantMapsHaveThreeKeys()
    {
        const QVariantMap data = ChatParticipant{"u", "ben", std::nullopt, false}.asFirestoreData();
        // The missing avatar is written as a null value instead of being left out, so the map has
        // all three keys. QMap returns them sorted, which fixes the expected order.
        QCOMPARE(data.keys(), (QStringList{"avatarUrl", "isVerified", "username"}));
        QCOMPARE(data.value("avatarUrl").typeId(), QMetaType::Nullptr);
        // The uid is not part of the map and has to be passed in again for the round trip to
        // match.
        QCOMPARE(ChatParticipant::fromMap("u", data), (ChatParticipant{"u", "ben", std::nullopt, false}));
    }

    void theOtherRiderComesFromTheSnapshotOrTheId()
    {
        Conversation alone = Conversation::fromDocument("a_b", {{"participants", QVariantList{"a"}}});
        // With only "a" among the participants the result is an empty participant, although the id
        // "a_b" also names "b".
        QCOMPARE(alone.other("a"), (ChatParticipant{}));
        Conversation pair = Conversation::fromDocument(
            "a_b", {{"participants", QVariantList{"a", "b"}},
                    {"participantInfo", QVariantMap{{"b", QVariantMap{{"username", "ben"}, {"avatarUrl", "https://x/a.jpg"}}}}}});
        QCOMPARE(pair.other("a"), (ChatParticipant{"b", "ben", QStringLiteral("https://x/a.jpg"), false}));
        // There is no info entry for "a", so only the uid is filled in and the other fields keep
        // their defaults.
        QCOMPARE(pair.other("b"), (ChatParticipant{"a", {}, std::nullopt, false}));
    }

    void groupsReadLikeConversations()
    {
        // The invited field is plain text instead of a list and reads as no one invited. With only
        // the update time given, activity returns that 9.
        const ChatGroup group = ChatGroup::fromDocument(
            "g", {{"name", "Crew"}, {"members", QVariantList{"a"}}, {"invited", "b"},
                  {"memberInfo", QVariantMap{{"a", QVariantMap{{"username", "ana"}}}}}, {"updatedAtEpochMillis", 9}});
        QCOMPARE(group.name, QStringLiteral("Crew"));
        QCOMPARE(group.members, QStringList{"a"});
        QCOMPARE(group.invited, QStringList());
        QCOMPARE(group.memberInfo.value("a").username, QStringLiteral("ana"));
        QCOMPARE(group.activity(), qint64(9));
    }

    void timeLabels_data()
    {
        QTest::addColumn<qint64>("moment");
        QTest::addColumn<QString>("label");
        const qint64 now = localMs(2026, 3, 11, 12, 0); // a Wednesday
        QTest::newRow("zero is empty") << qint64(0) << QString();
        QTest::newRow("negative is empty") << qint64(-5) << QString();
        QTest::newRow("today is the time") << localMs(2026, 3, 11, 9, 5) << "09:05";
        // The calendar day decides, not the hours passed: 23:59 is only about twelve hours before
        // noon, yet it is already yesterday.
        QTest::newRow("yesterday") << localMs(2026, 3, 10, 23, 59) << "Gestern";
        // Only 47 hours lie between this moment and noon on the 11th, but two dates do, so it must
        // not be labelled as yesterday.
        QTest::newRow("the day before yesterday under 48 hours is the weekday") << localMs(2026, 3, 9, 13, 0) << "Mo.";
        QTest::newRow("six full days back is the weekday") << localMs(2026, 3, 5, 12, 0) << "Do.";
        // One week back falls on the same weekday as "now", where a weekday name would be
        // ambiguous; the label switches to the date from here.
        QTest::newRow("seven full days back is the date") << localMs(2026, 3, 4, 12, 0) << "04.03.26";
        QTest::newRow("a later day is the weekday") << localMs(2026, 3, 13, 8, 0) << "Fr.";
        Q_UNUSED(now);
    }

    void timeLabels()
    {
        QFETCH(qint64, moment);
        QFETCH(QString, label);
        // The expected labels are German although the language is English, so the label must not
        // follow the language setting.
        p.setLanguage("en");
        QCOMPARE(chatTimeLabel(moment, localMs(2026, 3, 11, 12, 0)), label);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(ChatRecordsTest)
#include "ChatRecordsTest.moc"
