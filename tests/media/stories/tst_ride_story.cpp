/*
 * Feeds hand-built QVariant answers to RideStory::fromAnswer and RideStory::listFromAnswer and
 * checks which entries survive and with which values. Story entries are derived from one complete
 * map by changing or removing a single key, so a failing row points at that key. The functions
 * ending in _data supply rows of input and expected results, and the test function of the same
 * name fetches them by column name. A separate test checks the expiry rule on a story whose time
 * it sets itself.
 */
#include "stories/RideStory.h"
#include "TestRunner.h"

#include <QTest>

#include <limits>
#include <optional>

// Makes the type usable as a test-data column, which lenientFields_data needs for the avatar. The
// macro has to stand at global scope and before that first use.
Q_DECLARE_METATYPE(std::optional<QString>)

// Reading a story from the "listStories" answer: which entries are dropped, which fields fall back.
class TstRideStory : public QObject
{
    Q_OBJECT

    static QVariantMap complete()
    {
        // isReported is true here so that a fallback to false shows up as a change in
        // lenientFields.
        return {{QStringLiteral("id"), QStringLiteral("s1")},
                {QStringLiteral("authorUid"), QStringLiteral("mara")},
                {QStringLiteral("authorUsername"), QStringLiteral("mara_rides")},
                {QStringLiteral("imageUrl"), QStringLiteral("https://files.example/s1.jpg")},
                {QStringLiteral("authorAvatarUrl"), QStringLiteral("https://files.example/mara.jpg")},
                {QStringLiteral("isReported"), true},
                {QStringLiteral("expiresAtEpochMillis"), qint64(1'767'300'000'000)}};
    }

    static QVariantMap with(const QString &key, const QVariant &value)
    {
        // QMap::insert replaces the value of a key already present, so the entry differs from
        // complete() in this key alone.
        QVariantMap entry = complete();
        entry.insert(key, value);
        return entry;
    }

    static QVariantMap without(const QString &key)
    {
        // Removing a key that complete() does not hold changes nothing, so a misspelt key would
        // quietly test the complete entry.
        QVariantMap entry = complete();
        entry.remove(key);
        return entry;
    }

    static QVariantMap entryWithId(const QString &id)
    {
        return with(QStringLiteral("id"), id);
    }

private Q_SLOTS:
    void readsEveryField()
    {
        const std::optional<RideStory> story = RideStory::fromAnswer(complete());
        QVERIFY(story);
        QCOMPARE(story->id, QStringLiteral("s1"));
        QCOMPARE(story->uid, QStringLiteral("mara"));
        QCOMPARE(story->name, QStringLiteral("mara_rides"));
        QCOMPARE(story->image, QStringLiteral("https://files.example/s1.jpg"));
        QCOMPARE(story->avatar, std::optional<QString>(QStringLiteral("https://files.example/mara.jpg")));
        QVERIFY(story->reported);
        // The expiry arrives as a 64-bit integer and is held as a double. Integers up to 2^53,
        // about 9.007e15, fit a double exactly, so this value loses nothing in the conversion.
        QCOMPARE(story->expires, 1'767'300'000'000.0);
    }

    // Four fields are required: id, author uid, picture and expiry. Each row spoils one of them,
    // and the whole entry must then be refused.
    void droppedEntries_data()
    {
        QTest::addColumn<QVariantMap>("entry");
        QTest::newRow("id missing") << without(QStringLiteral("id"));
        // QVariant would convert 7 to the text "7" on request, so this row passes only if the
        // reader looks at the stored type.
        QTest::newRow("id a number") << with(QStringLiteral("id"), 7);
        QTest::newRow("author uid missing") << without(QStringLiteral("authorUid"));
        // The key is present and its variant is valid but holds a null pointer, which is a
        // different case from a missing key.
        QTest::newRow("author uid null") << with(QStringLiteral("authorUid"), QVariant::fromValue(nullptr));
        QTest::newRow("picture missing") << without(QStringLiteral("imageUrl"));
        QTest::newRow("picture a list") << with(QStringLiteral("imageUrl"), QVariantList{QStringLiteral("x")});
        QTest::newRow("expiry missing") << without(QStringLiteral("expiresAtEpochMillis"));
        // This text would parse as a number and the flag in the next row would convert to 1, yet
        // neither counts as an expiry.
        QTest::newRow("expiry sent as text") << with(QStringLiteral("expiresAtEpochMillis"), QStringLiteral("1767300000000"));
        QTest::newRow("expiry a flag") << with(QStringLiteral("expiresAtEpochMillis"), true);
        // NaN and infinity are genuine doubles, so a check of the type alone would let them
        // through. An infinite expiry would lie after every finite time.
        QTest::newRow("expiry not a number") << with(QStringLiteral("expiresAtEpochMillis"), std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("expiry infinite") << with(QStringLiteral("expiresAtEpochMillis"), std::numeric_limits<double>::infinity());
    }

    void droppedEntries()
    {
        QFETCH(QVariantMap, entry);
        QVERIFY(!RideStory::fromAnswer(entry));
    }

    // Name, avatar and the reported flag may be absent or of the wrong type without costing the
    // entry. The columns that a row does not target repeat the values of complete().
    void lenientFields_data()
    {
        QTest::addColumn<QVariantMap>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("avatar");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<double>("expires");
        // Declared as an optional because QTest compares the type of each value with its column,
        // and a plain QString would not match.
        const std::optional<QString> maraAvatar = QStringLiteral("https://files.example/mara.jpg");
        QTest::newRow("name missing reads as the app's name")
            << without(QStringLiteral("authorUsername")) << QStringLiteral("Quillmere") << maraAvatar << true << 1.7673e12;
        QTest::newRow("name a number reads as the app's name")
            << with(QStringLiteral("authorUsername"), 42) << QStringLiteral("Quillmere") << maraAvatar << true << 1.7673e12;
        QTest::newRow("empty name stays empty")
            << with(QStringLiteral("authorUsername"), QString()) << QString() << maraAvatar << true << 1.7673e12;
        QTest::newRow("null avatar is none")
            << with(QStringLiteral("authorAvatarUrl"), QVariant::fromValue(nullptr)) << QStringLiteral("mara_rides")
            << std::optional<QString>() << true << 1.7673e12;
        QTest::newRow("numeric avatar is none")
            << with(QStringLiteral("authorAvatarUrl"), 3) << QStringLiteral("mara_rides") << std::optional<QString>()
            << true << 1.7673e12;
        // An optional holding an empty string is not the same as an empty optional, which the two
        // rows above expect.
        QTest::newRow("empty avatar is kept empty")
            << with(QStringLiteral("authorAvatarUrl"), QString()) << QStringLiteral("mara_rides")
            << std::optional<QString>(QString()) << true << 1.7673e12;
        QTest::newRow("reported missing is not reported")
            << without(QStringLiteral("isReported")) << QStringLiteral("mara_rides") << maraAvatar << false << 1.7673e12;
        // QVariant::toBool would turn both 1 and the text "true" into true. Only a stored bool
        // counts as reported.
        QTest::newRow("reported as 1 is not reported")
            << with(QStringLiteral("isReported"), 1) << QStringLiteral("mara_rides") << maraAvatar << false << 1.7673e12;
        QTest::newRow("reported as text is not reported")
            << with(QStringLiteral("isReported"), QStringLiteral("true")) << QStringLiteral("mara_rides") << maraAvatar
            << false << 1.7673e12;
        QTest::newRow("integer expiry keeps its value as floating point")
            << with(QStringLiteral("expiresAtEpochMillis"), qint64(1'767'225'600'123)) << QStringLiteral("mara_rides")
            << maraAvatar << true << 1'767'225'600'123.0;
        QTest::newRow("fractional expiry is kept")
            << with(QStringLiteral("expiresAtEpochMillis"), 1'767'225'600'123.5) << QStringLiteral("mara_rides")
            << maraAvatar << true << 1'767'225'600'123.5;
    }

    void lenientFields()
    {
        QFETCH(QVariantMap, entry);
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, avatar);
        QFETCH(bool, reported);
        QFETCH(double, expires);
        const std::optional<RideStory> story = RideStory::fromAnswer(entry);
        // Stops the test on an empty optional, which the comparisons below must not dereference.
        QVERIFY(story);
        QCOMPARE(story->name, name);
        QCOMPARE(story->avatar, avatar);
        QCOMPARE(story->reported, reported);
        // The expires column is compared only in rows whose tag contains "expiry", so a row meant
        // to check that field needs the word in its tag.
        if (QByteArray(QTest::currentDataTag()).contains("expiry"))
            QCOMPARE(story->expires, expires);
    }

    void listAnswers_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QStringList>("ids");
        // The middle entry lacks its picture and is dropped by itself, which leaves "a" and "c" in
        // their order.
        const QVariantList three{entryWithId(QStringLiteral("a")), without(QStringLiteral("imageUrl")),
                                 entryWithId(QStringLiteral("c"))};
        QTest::newRow("the server's order, unreadable entries skipped")
            << QVariant(QVariantMap{{QStringLiteral("stories"), three}}) << QStringList{QStringLiteral("a"), QStringLiteral("c")};
        QTest::newRow("an empty list") << QVariant(QVariantMap{{QStringLiteral("stories"), QVariantList()}}) << QStringList();
        QTest::newRow("no stories key") << QVariant(QVariantMap{{QStringLiteral("other"), three}}) << QStringList();
        QTest::newRow("stories not a list")
            << QVariant(QVariantMap{{QStringLiteral("stories"), entryWithId(QStringLiteral("a"))}}) << QStringList();
        QTest::newRow("answer not a dictionary") << QVariant(three) << QStringList();
        QTest::newRow("answer null") << QVariant() << QStringList();
        // A map that cannot be read is skipped, but an element that is no map at all, here 5,
        // discards the whole list, including the readable "a".
        QTest::newRow("one element that is no dictionary empties the list")
            << QVariant(QVariantMap{{QStringLiteral("stories"), QVariantList{entryWithId(QStringLiteral("a")), 5}}})
            << QStringList();
    }

    void listAnswers()
    {
        QFETCH(QVariant, answer);
        QFETCH(QStringList, ids);
        QStringList read;
        for (const RideStory &story : RideStory::listFromAnswer(answer))
            read.append(story.id);
        QCOMPARE(read, ids);
    }

    // The comparison is strict: with an expiry of 1000 a story is live at 999 and no longer live
    // at 1000 itself.
    void liveMeansExpiryAfterNow()
    {
        RideStory story = *RideStory::fromAnswer(complete());
        story.expires = 1000.0;
        QVERIFY(story.isLive(999.0));
        QVERIFY(!story.isLive(1000.0));
        QVERIFY(!story.isLive(1001.0));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(TstRideStory)
#include "tst_ride_story.moc"
