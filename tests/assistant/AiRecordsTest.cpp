// The assistant's records read every answer leniently: a missing key or a value of another kind gives
// the field's default, and a list with one stray element reads as empty.
#include "TestRunner.h"

#include "client/AiRecords.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Wraps the fields as a status answer carries them, nested under "wish". A wish result has its
// fields at the top level instead and needs no wrapper.
QVariantMap withWish(const QVariantMap &wish)
{
    return {{QStringLiteral("wish"), wish}};
}

// Goes one level deeper, to wish.followUp, where a status answer keeps the question, the round and
// the message maximum.
QVariantMap withFollowUp(const QVariantMap &followUp)
{
    return withWish({{QStringLiteral("followUp"), followUp}});
}

} // namespace

class AiRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusReadsEveryField()
    {
        // Mixes int, qint64 and double on purpose, since a decoded answer may deliver a number as
        // any of them. The reader has to accept all three for its integer fields.
        const QVariantMap answer{
            {QStringLiteral("available"), true},
            {QStringLiteral("chatTokenLimit"), qint64(4000)},
            {QStringLiteral("messageMaxChars"), 1500},
            {QStringLiteral("messagesLeftToday"), 12.9},
            {QStringLiteral("imagesLeft"), qint64(2)},
            {QStringLiteral("maxImagesPerMessage"), qint64(3)},
            {QStringLiteral("wish"),
             QVariantMap{{QStringLiteral("available"), true},
                         {QStringLiteral("nextAt"), 1.7e12},
                         {QStringLiteral("minChars"), qint64(60)},
                         {QStringLiteral("maxChars"), qint64(1500)},
                         {QStringLiteral("maxImages"), qint64(2)},
                         {QStringLiteral("followUp"),
                          QVariantMap{{QStringLiteral("question"), QStringLiteral("Wofür genau?")},
                                      {QStringLiteral("round"), qint64(2)},
                                      {QStringLiteral("maxMessages"), qint64(3)}}}}}};
        const AiStatus status = AiStatus::fromAnswer(answer);
        QVERIFY(status.available);
        QCOMPARE(status.chatTokenLimit, 4000);
        QCOMPARE(status.messageMaxChars, 1500);
        // 12.9 was sent: a fraction is cut, not rounded, so the count shown is never higher than
        // what is really left.
        QCOMPARE(status.messagesLeftToday, 12);
        QCOMPARE(status.imagesLeft, 2);
        QCOMPARE(status.maxImagesPerMessage, 3);
        QVERIFY(status.wishAvailable);
        // The expected value is a full optional, so the check covers both that a time is present
        // and what it is.
        QCOMPARE(status.wishNextAt, std::optional<double>(1.7e12));
        QCOMPARE(status.wishMinChars, 60);
        QCOMPARE(status.wishMaxChars, 1500);
        QCOMPARE(status.wishMaxImages, 2);
        QCOMPARE(status.wishFollowUp, std::optional<QString>(QStringLiteral("Wofür genau?")));
        QCOMPARE(status.wishRound, 2);
        QCOMPARE(status.wishMaxMessages, 3);
        // The QVariant form must carry the same text as the optional field.
        QCOMPARE(status.wishFollowUpValue(), QVariant(QStringLiteral("Wofür genau?")));
    }

    void statusWithoutWishReadsDefaults()
    {
        // Two ways to have no usable wish: the key is missing, or it holds a text instead of a
        // map. Both must give the same status as a default-constructed one.
        for (const QVariantMap &answer : {QVariantMap(), QVariantMap{{QStringLiteral("wish"), QStringLiteral("soon")}}}) {
            const AiStatus status = AiStatus::fromAnswer(answer);
            QCOMPARE(status, AiStatus());
            QVERIFY(!status.wishAvailable);
            QVERIFY(!status.wishNextAt);
            QVERIFY(!status.wishFollowUp);
            // An absent time turns into a null QVariant rather than 0, so a reader of the value
            // can tell "no time" from a real one.
            QVERIFY(status.wishNextAtValue().isNull());
            // The default maximum is 5 and not 0, even though no follow-up was read at all.
            QCOMPARE(status.wishMaxMessages, 5);
        }
    }

    void mistypedValuesReadTheirDefaults_data()
    {
        QTest::addColumn<QVariantMap>("answer");
        QTest::addColumn<bool>("available");
        QTest::addColumn<qint64>("tokenLimit");
        // QVariant's own toBool() would turn 1 into true. The expected false shows that the stored
        // type is checked before the value is used.
        QTest::newRow("a number is no flag") << QVariantMap{{QStringLiteral("available"), 1}} << false << qint64(0);
        QTest::newRow("a text is no flag") << QVariantMap{{QStringLiteral("available"), QStringLiteral("true")}} << false << qint64(0);
        // toLongLong() would parse this text as 4000, so the reader must look at the type here as
        // well.
        QTest::newRow("a text is no number") << QVariantMap{{QStringLiteral("chatTokenLimit"), QStringLiteral("4000")}} << false << qint64(0);
        // -3.7 becomes -3. Rounding down would give -4, so the negative value tells the two apart.
        QTest::newRow("a fraction is cut toward zero") << QVariantMap{{QStringLiteral("chatTokenLimit"), -3.7}} << false << qint64(-3);
        // Converting NaN to an integer is undefined in C++, so it has to be caught before the
        // cast.
        QTest::newRow("not a number reads 0")
            << QVariantMap{{QStringLiteral("chatTokenLimit"), std::numeric_limits<double>::quiet_NaN()}} << false << qint64(0);
        // 1e300 is far above the largest qint64, about 9.2e18, and such a cast is undefined too.
        // The expected value is 0, not the nearest limit.
        QTest::newRow("beyond the 64-bit range reads 0") << QVariantMap{{QStringLiteral("chatTokenLimit"), 1e300}} << false << qint64(0);
    }

    void mistypedValuesReadTheirDefaults()
    {
        QFETCH(QVariantMap, answer);
        QFETCH(bool, available);
        QFETCH(qint64, tokenLimit);
        const AiStatus status = AiStatus::fromAnswer(answer);
        // Both fields are checked in each row, so the one that the answer leaves out must also
        // read its default.
        QCOMPARE(status.available, available);
        QCOMPARE(status.chatTokenLimit, tokenLimit);
    }

    void followUpMaximumFallsBackToFive_data()
    {
        QTest::addColumn<QVariant>("maxMessages");
        QTest::addColumn<qint64>("expected");
        // An invalid QVariant marks the row in which the key is not sent at all.
        QTest::newRow("missing gives 5") << QVariant() << qint64(5);
        // 0 and negative numbers are of the right kind but would allow no message, so they are
        // replaced by 5 just like a missing value.
        QTest::newRow("0 gives 5") << QVariant(qint64(0)) << qint64(5);
        QTest::newRow("negative gives 5") << QVariant(qint64(-2)) << qint64(5);
        QTest::newRow("text gives 5") << QVariant(QStringLiteral("3")) << qint64(5);
        QTest::newRow("1 stays 1") << QVariant(qint64(1)) << qint64(1);
        // A double is accepted when it holds a number, so 7.0 reads as 7 while the text "3" above
        // does not read as 3.
        QTest::newRow("7 stays 7") << QVariant(7.0) << qint64(7);
    }

    void followUpMaximumFallsBackToFive()
    {
        QFETCH(QVariant, maxMessages);
        QFETCH(qint64, expected);
        QVariantMap followUp;
        QVariantMap result;
        // The key is inserted only for a valid value; otherwise the map would hold the key with an
        // invalid QVariant, which is a different case from a missing key.
        if (maxMessages.isValid()) {
            followUp.insert(QStringLiteral("maxMessages"), maxMessages);
            result.insert(QStringLiteral("maxMessages"), maxMessages);
        }
        // The same value goes in at two places, under wish.followUp for a status and at the top
        // level for a wish result. Both readers must apply the same fallback.
        QCOMPARE(AiStatus::fromAnswer(withFollowUp(followUp)).wishMaxMessages, expected);
        QCOMPARE(AiWishResult::fromAnswer(result).maxMessages, expected);
    }

    void emptyQuestionsReadAsAbsent()
    {
        // In a status the question sits inside the followUp map, while in a wish result followUp
        // is the text itself. An empty text counts as no question in both, so has_value() is
        // enough to decide whether there is one to show.
        QVERIFY(!AiStatus::fromAnswer(withFollowUp({{QStringLiteral("question"), QString()}})).wishFollowUp);
        QVERIFY(!AiWishResult::fromAnswer({{QStringLiteral("followUp"), QString()}}).followUp);
        QVERIFY(AiWishResult::fromAnswer({{QStringLiteral("followUp"), QString()}}).followUpValue().isNull());
        QCOMPARE(AiWishResult::fromAnswer({{QStringLiteral("followUp"), QStringLiteral("Und?")}}).followUp,
                 std::optional<QString>(QStringLiteral("Und?")));
    }

    void nextAtIsZeroInAResultButAbsentInAStatus()
    {
        // The two records differ here: a result without the time reads 0.0, whereas a status keeps
        // an empty optional.
        QCOMPARE(AiWishResult::fromAnswer({}).nextAt, 0.0);
        QVERIFY(!AiStatus::fromAnswer(withWish({{QStringLiteral("available"), true}})).wishNextAt);
        QVERIFY(!AiStatus::fromAnswer(withWish({{QStringLiteral("nextAt"), QStringLiteral("1700")}})).wishNextAt);
        // QVariant can convert true to 1.0, which would pass for a time, so a bool must not count
        // as a number.
        QVERIFY(!AiStatus::fromAnswer(withWish({{QStringLiteral("nextAt"), true}})).wishNextAt);
        // A whole number is accepted for a double field, so 1700 reads as 1700.0.
        QCOMPARE(AiWishResult::fromAnswer({{QStringLiteral("nextAt"), qint64(1700)}}).nextAt, 1700.0);
    }

    void wishResultReadsEveryField()
    {
        const AiWishResult result = AiWishResult::fromAnswer({{QStringLiteral("reply"), QStringLiteral("Danke!")},
                                                              {QStringLiteral("nextAt"), 1.5},
                                                              {QStringLiteral("pending"), true},
                                                              {QStringLiteral("followUp"), QStringLiteral("Wie oft?")},
                                                              {QStringLiteral("round"), qint64(1)},
                                                              {QStringLiteral("maxMessages"), qint64(3)}});
        QCOMPARE(result.reply, QStringLiteral("Danke!"));
        QCOMPARE(result.nextAt, 1.5);
        QVERIFY(result.pending);
        QCOMPARE(result.followUp, std::optional<QString>(QStringLiteral("Wie oft?")));
        QCOMPARE(result.round, 1);
        QCOMPARE(result.maxMessages, 3);
    }

    void chatDetailFallsBackToTheAskedIdAndMakesFreshMessageIds()
    {
        // Has no "id", so the id that was asked for must be used. The second message has a role of
        // the wrong kind and no text.
        const QVariantMap answer{{QStringLiteral("closed"), true},
                                 {QStringLiteral("tokens"), qint64(120)},
                                 {QStringLiteral("tokenLimit"), qint64(4000)},
                                 {QStringLiteral("messages"),
                                  QVariantList{QVariantMap{{QStringLiteral("role"), QStringLiteral("user")},
                                                           {QStringLiteral("text"), QStringLiteral("Hallo")}},
                                               QVariantMap{{QStringLiteral("role"), 3}}}}};
        const AiChatDetail first = AiChatDetail::fromAnswer(answer, QStringLiteral("c1"));
        QCOMPARE(first.id, QStringLiteral("c1"));
        QVERIFY(first.closed);
        QCOMPARE(first.tokens, 120);
        QCOMPARE(first.tokenLimit, 4000);
        // The message with the unusable role stays in the list with an empty role. Only an element
        // that is no map at all would empty the list.
        QCOMPARE(first.messages.size(), 2);
        QCOMPARE(first.messages.at(0).role, QStringLiteral("user"));
        QCOMPARE(first.messages.at(0).text, QStringLiteral("Hallo"));
        QCOMPARE(first.messages.at(1).role, QString());
        QVERIFY(!first.messages.at(0).id.isNull());
        // The answer brings no message ids, so they are made while reading and must differ within
        // one chat.
        QVERIFY(first.messages.at(0).id != first.messages.at(1).id);
        // Reading the same answer again gives new ids, so a message cannot be matched by id across
        // two readings.
        const AiChatDetail second = AiChatDetail::fromAnswer(answer, QStringLiteral("c1"));
        QVERIFY(second.messages.at(0).id != first.messages.at(0).id);
        // An id in the answer wins over the one that was asked for.
        QCOMPARE(AiChatDetail::fromAnswer({{QStringLiteral("id"), QStringLiteral("c2")}}, QStringLiteral("c1")).id,
                 QStringLiteral("c2"));
    }

    void listsWithAStrayElementReadEmpty_data()
    {
        QTest::addColumn<QVariant>("list");
        QTest::addColumn<int>("count");
        const QVariantMap record{{QStringLiteral("id"), QStringLiteral("a")}};
        QTest::newRow("all records") << QVariant(QVariantList{record, record}) << 2;
        // One wrong element empties the whole list; the valid record beside it is not kept. The
        // expected count is therefore 0 and not 1.
        QTest::newRow("one text among records") << QVariant(QVariantList{record, QStringLiteral("b")}) << 0;
        // A single record in place of a list is not treated as a list of one.
        QTest::newRow("no list") << QVariant(record) << 0;
        QTest::newRow("empty list") << QVariant(QVariantList()) << 0;
    }

    void listsWithAStrayElementReadEmpty()
    {
        QFETCH(QVariant, list);
        QFETCH(int, count);
        // Runs the same list through the general reader and through the messages of a chat, so
        // both must follow the same all-or-nothing rule.
        QCOMPARE(AiReading::records({{QStringLiteral("chats"), list}}, QStringLiteral("chats")).size(), count);
        QCOMPARE(AiChatDetail::fromAnswer({{QStringLiteral("messages"), list}}, QString()).messages.size(), count);
    }

    void summaryAndItemReadTheirFields()
    {
        QCOMPARE(AiChatSummary::fromRecord({{QStringLiteral("id"), QStringLiteral("c")},
                                            {QStringLiteral("title"), QStringLiteral("Bremse")},
                                            {QStringLiteral("closed"), true}}),
                 (AiChatSummary{QStringLiteral("c"), QStringLiteral("Bremse"), true}));
        // The one field given is of the wrong kind, so the record has to equal a default one.
        QCOMPARE(AiChatSummary::fromRecord({{QStringLiteral("title"), 4}}), AiChatSummary());
        const AiWishItem item = AiWishItem::fromRecord({{QStringLiteral("id"), QStringLiteral("w")},
                                                        {QStringLiteral("category"), QStringLiteral("APP")},
                                                        {QStringLiteral("score"), 7.5},
                                                        {QStringLiteral("summary"), QStringLiteral("Kurz")},
                                                        {QStringLiteral("text"), QStringLiteral("Lang")},
                                                        {QStringLiteral("imageCount"), qint64(2)},
                                                        {QStringLiteral("user"), QStringLiteral("mara")}});
        // The score was sent as 7.5 and is cut to 7, like the integer fields of a status.
        QCOMPARE(item, (AiWishItem{QStringLiteral("w"), QStringLiteral("APP"), 7, QStringLiteral("Kurz"),
                                   QStringLiteral("Lang"), 2, QStringLiteral("mara")}));
        // "closed" is sent as a text and must read false, while the other four fields of the same
        // answer are still taken over.
        QCOMPARE(AiReply::fromAnswer({{QStringLiteral("chatId"), QStringLiteral("c")},
                                      {QStringLiteral("reply"), QStringLiteral("Ok")},
                                      {QStringLiteral("tokens"), qint64(10)},
                                      {QStringLiteral("tokenLimit"), qint64(4000)},
                                      {QStringLiteral("closed"), QStringLiteral("yes")}}),
                 (AiReply{QStringLiteral("c"), QStringLiteral("Ok"), 10, 4000, false}));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(AiRecordsTest)

#include "AiRecordsTest.moc"
