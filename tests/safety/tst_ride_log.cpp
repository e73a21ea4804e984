/*
 * Checks the ride log from its text format up to its storage per rider. A log is one text with a
 * line for each ride, holding start in milliseconds, duration, distance and top speed with "|"
 * between them. The first tests call encode() and decode() alone; the later ones install a fresh
 * TestPlatform, let add(), load(), clear() and forget() work on its settings and read the stored
 * text back. add() and forget() are told the rider, while load() and clear() go by who is signed
 * in.
 */
#include "engine/RideLog.h"
#include "TestRunner.h"

#include "backend/local/LocalAuth.h"
#include "testing/InMemorySettings.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include <QTest>

#include <limits>

namespace {

const QString rider = QStringLiteral("rider1");
// Globals of one file are initialised in the order they are written, so this has to stay below
// `rider`, which it reads.
const QString key = RideLog::keyFor(rider);

QDateTime at(qint64 ms)
{
    // UTC keeps the built times independent of the time zone of the machine that runs the tests.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// Takes the distance before the duration, the other way round from RideRecord and from the stored
// line; the return statement swaps them. The defaults describe a ride that add() accepts.
RideRecord loggedRide(qint64 startMs, double distance = 1000, double duration = 300, double maxSpeed = 9.5)
{
    return {at(startMs), duration, distance, maxSpeed};
}

QString storedText(const TestPlatform &platform)
{
    // The fallback text does not have the four fields of a ride, so decoding it gives an empty
    // list.
    return platform.settings->text(key).value_or(QStringLiteral("<none>"));
}

} // namespace

class RideLogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodesTheWorkedExample()
    {
        // Whole numbers get a fraction in the real fields, 90 becoming 90.0, while the start stays
        // a plain integer.
        QCOMPARE(RideLog::encode({RideRecord{at(2500), 90, 450.5, 8.25}}), QStringLiteral("2500|90.0|450.5|8.25"));
        QCOMPARE(RideLog::encode({}), QString());
    }

    void writesShortestRealsWithAFraction_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("whole") << 600.0 << QStringLiteral("600.0");
        QTest::newRow("half") << 1234.5 << QStringLiteral("1234.5");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0.0");
        QTest::newRow("negative") << -3.0 << QStringLiteral("-3.0");
        QTest::newRow("a tenth") << 0.1 << QStringLiteral("0.1");
        // Sixteen digits are the fewest that read back as the same double as 1.0 / 3.
        QTest::newRow("shortest") << 1.0 / 3 << QStringLiteral("0.3333333333333333");
        // A number written with an exponent gets no ".0" added.
        QTest::newRow("huge") << 1e21 << QStringLiteral("1e+21");
    }

    void writesShortestRealsWithAFraction()
    {
        QFETCH(double, value);
        QFETCH(QString, written);

        // The value under test goes into the duration, which is the second field of the line and
        // so section 1 when counted from zero.
        const QString line = RideLog::encode({RideRecord{at(0), value, 1, 1}});
        QCOMPARE(line.section(QLatin1Char('|'), 1, 1), written);
        // value(0) yields a default record if the line was not decoded, so the comparison fails
        // where first() on an empty list would be undefined.
        QCOMPARE(RideLog::decode(line).value(0).durationSeconds, value);
    }

    void roundTripKeepsEveryValue()
    {
        // The smallest positive double there is. Together with 1e300 and 0.1 + 0.2, which needs 17
        // digits, it shows any loss of digits or range on the way through the text.
        const double tiny = std::numeric_limits<double>::denorm_min();
        const QList<RideRecord> records{
            RideRecord{at(1765720800123), 1834.25, 12345.678, 13.9},
            RideRecord{at(-1500), 0.1 + 0.2, 1e300, tiny},
            RideRecord{at(0), 1, 100, 0},
        };
        // The starts are out of order in no single direction only by value, not by place: the list
        // must come back exactly as it went in.
        QCOMPARE(RideLog::decode(RideLog::encode(records)), records);
        QVERIFY(RideLog::encode(records).startsWith(QStringLiteral("1765720800123|")));
    }

    void decodeSkipsWhatItCannotRead_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("read");
        QTest::newRow("valid") << QStringLiteral("2500|90.0|450.5|8.25") << true;
        QTest::newRow("plus sign") << QStringLiteral("+2500|+90|450.5|8.25") << true;
        QTest::newRow("before 1970") << QStringLiteral("-2500|90|450.5|8.25") << true;
        // The real fields accept exponents in either case: 9e1 is 90 and 4.505E2 is 450.5. The
        // start does not, as "start with exponent" below shows.
        QTest::newRow("exponent") << QStringLiteral("2500|9e1|4.505E2|8.25") << true;
        QTest::newRow("three fields") << QStringLiteral("2500|90.0|450.5") << false;
        QTest::newRow("five fields") << QStringLiteral("2500|90.0|450.5|8.25|1") << false;
        QTest::newRow("empty start") << QStringLiteral("|90.0|450.5|8.25") << false;
        QTest::newRow("empty duration") << QStringLiteral("2500||450.5|8.25") << false;
        QTest::newRow("empty distance") << QStringLiteral("2500|90.0||8.25") << false;
        QTest::newRow("empty top speed") << QStringLiteral("2500|90.0|450.5|") << false;
        QTest::newRow("fractional start") << QStringLiteral("12.5|90.0|450.5|8.25") << false;
        QTest::newRow("start with exponent") << QStringLiteral("25e2|90.0|450.5|8.25") << false;
        QTest::newRow("sign only") << QStringLiteral("-|90.0|450.5|8.25") << false;
        QTest::newRow("two signs") << QStringLiteral("+-2500|90.0|450.5|8.25") << false;
        // One more than the largest signed 64-bit number, so the conversion has to fail rather
        // than wrap round to a negative time.
        QTest::newRow("start out of range") << QStringLiteral("9223372036854775808|90|450.5|8.25") << false;
        QTest::newRow("space in a number") << QStringLiteral("2500| 90.0|450.5|8.25") << false;
        // Lines are split at "\n" alone. The "\r" stays part of the last field, which is then no
        // number, and the line is dropped.
        QTest::newRow("carriage return") << QStringLiteral("2500|90.0|450.5|8.25\r") << false;
        QTest::newRow("decimal comma") << QStringLiteral("2500|90,5|450.5|8.25") << false;
        QTest::newRow("two signs in a real") << QStringLiteral("2500|+-90|450.5|8.25") << false;
        QTest::newRow("text") << QStringLiteral("ride|to|the|lake") << false;
    }

    void decodeSkipsWhatItCannotRead()
    {
        QFETCH(QString, line);
        QFETCH(bool, read);

        // The lines around a bad one still decode, and blank lines count for nothing.
        const QString text = QStringLiteral("1000|1.0|100.0|1.0\n\n") + line + QStringLiteral("\n3000|3.0|300.0|3.0\n");
        // The tested line stands between rides that start at 1000 and 3000 ms. If it is dropped
        // two rides remain, and those two must still be first and last.
        const QList<RideRecord> records = RideLog::decode(text);
        QCOMPARE(records.size(), read ? 3 : 2);
        QCOMPARE(records.first().startedAt, at(1000));
        QCOMPARE(records.last().startedAt, at(3000));
        // The readable rows spell the distance in two ways, 450.5 and 4.505E2, and both must give
        // the same number.
        if (read)
            QCOMPARE(records.at(1).distanceMeters, 450.5);
    }

    void encodeKeepsTheFirstFifty()
    {
        // Sixty lines with starts falling by a second each, so the newest is first and encode()
        // has to drop the ten oldest.
        QStringList lines;
        for (int i = 0; i < 60; ++i)
            lines.append(QStringLiteral("%1|60.0|%2.0|5.0").arg(1765720800000 - i * 1000).arg(100 + i));
        const QList<RideRecord> records = RideLog::decode(lines.join(QLatin1Char('\n')));
        // decode() has no limit of its own: it returns 60 rides, and the cut to 50 comes with
        // encode().
        QCOMPARE(records.size(), 60);
        QCOMPARE(RideLog::encode(records), lines.mid(0, 50).join(QLatin1Char('\n')));
    }

    void addStoresOnlyRealRides_data()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("stored");
        QTest::newRow("99.9 m") << 99.9 << 60.0 << false;
        // 100 m is the smallest distance that counts, while the duration only has to be above
        // zero.
        QTest::newRow("100 m in 1 s") << 100.0 << 1.0 << true;
        QTest::newRow("duration 0") << 5000.0 << 0.0 << false;
        QTest::newRow("negative duration") << 5000.0 << -1.0 << false;
        // Comparisons with NaN are false, so a check such as "distance < 100" would let it
        // through. These two rows hold add() to a condition that refuses it.
        QTest::newRow("distance not a number") << std::numeric_limits<double>::quiet_NaN() << 60.0 << false;
        QTest::newRow("duration not a number") << 5000.0 << std::numeric_limits<double>::quiet_NaN() << false;
    }

    void addStoresOnlyRealRides()
    {
        QFETCH(double, distance);
        QFETCH(double, duration);
        QFETCH(bool, stored);

        TestPlatform platform = TestPlatform::install();
        RideLog::add(loggedRide(1765720800000, distance, duration), rider);
        // A refused ride must not write the key at all, not even with an empty log.
        QCOMPARE(platform.settings->value(key).isValid(), stored);
        if (stored)
            QCOMPARE(RideLog::decode(storedText(platform)), QList<RideRecord>{loggedRide(1765720800000, distance, duration)});
    }

    void addKeepsTheNewestFiftyNewestFirst()
    {
        TestPlatform platform = TestPlatform::install();
        // Rides come in from oldest to newest, ride i starting at i seconds with 100 + i metres.
        // After 51 of them the first, with 101 m, has to be gone.
        for (int i = 1; i <= 51; ++i)
            RideLog::add(loggedRide(i * 1000, 100 + i), rider);

        const QString text = storedText(platform);
        // Fifty lines have 49 line breaks between them, and none follows the last one.
        QCOMPARE(text.count(QLatin1Char('\n')), 49);
        QVERIFY(!text.endsWith(QLatin1Char('\n')));
        const QList<RideRecord> records = RideLog::decode(text);
        QCOMPARE(records.size(), 50);
        QCOMPARE(records.first(), loggedRide(51000, 151));
        QCOMPARE(records.last(), loggedRide(2000, 102));
    }

    void startTimeKeepsWholeMilliseconds()
    {
        TestPlatform platform = TestPlatform::install();
        RideLog::add(loggedRide(1765720800999), rider);
        QVERIFY(storedText(platform).startsWith(QStringLiteral("1765720800999|")));
        QCOMPARE(RideLog::decode(storedText(platform)).first().startedAt, at(1765720800999));
    }

    // A damaged log loses only its unreadable lines; nothing else in the settings is touched.
    void addRepairsACorruptLog_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("kept");
        QTest::newRow("garbage around valid lines")
            << QVariant(QStringLiteral("\x01\x02|||\n2000|60.0|500.0|5.0\n%%%\n1000|60.0|400.0|4.0\n\n"))
            << 2;
        // A lone surrogate followed by zero bytes. The length 3 is passed because a plain C string
        // would end at the first zero byte.
        QTest::newRow("only garbage") << QVariant(QString(QChar(0xD800)) + QString::fromUtf8(QByteArray("\0|\0", 3))) << 0;
        QTest::newRow("an integer") << QVariant(qint64(42)) << 0;
        // The bytes spell a readable line, and so does the list below, but a log counts only if it
        // is stored as text.
        QTest::newRow("bytes") << QVariant(QByteArray("2000|60.0|500.0|5.0")) << 0;
        QTest::newRow("a list") << QVariant(QStringList{QStringLiteral("2000|60.0|500.0|5.0")}) << 0;
    }

    void addRepairsACorruptLog()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, kept);

        TestPlatform platform = TestPlatform::install();
        QVERIFY(platform.settings->setValue(key, stored));
        // A second key next to the log shows whether the repair writes anywhere else.
        platform.settings->setValue(QStringLiteral("quillmere.other"), QStringLiteral("untouched"));

        RideLog::add(loggedRide(3000), rider);
        const QList<RideRecord> records = RideLog::decode(storedText(platform));
        // The new ride always comes on top, followed by the lines that could still be read.
        QCOMPARE(records.size(), 1 + kept);
        QCOMPARE(records.first(), loggedRide(3000));
        if (kept == 2) {
            // The surviving lines keep their order below the new ride. The arguments are start,
            // distance, duration and top speed.
            QCOMPARE(records.at(1), loggedRide(2000, 500, 60, 5));
            QCOMPARE(records.at(2), loggedRide(1000, 400, 60, 4));
        }
        QCOMPARE(platform.settings->text(QStringLiteral("quillmere.other")), QStringLiteral("untouched"));
    }

    // Times no date can hold are dropped before they are converted; the lines around them stay.
    void startTimesOutsideTheCalendarAreDropped_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("kept");
        // Both ends of the range are included: this is the first millisecond of year 1 in UTC, and
        // the row after it, one millisecond earlier, is dropped.
        QTest::newRow("year 1") << QStringLiteral("-62135596800000") << true;
        QTest::newRow("before year 1") << QStringLiteral("-62135596800001") << false;
        QTest::newRow("end of year 9999") << QStringLiteral("253402300799999") << true;
        QTest::newRow("after year 9999") << QStringLiteral("253402300800000") << false;
        QTest::newRow("largest 64-bit") << QStringLiteral("9223372036854775807") << false;
        QTest::newRow("smallest 64-bit") << QStringLiteral("-9223372036854775808") << false;
    }

    void startTimesOutsideTheCalendarAreDropped()
    {
        QFETCH(QString, start);
        QFETCH(bool, kept);
        const QList<RideRecord> records =
            RideLog::decode(QStringLiteral("1000|60.0|400.0|4.0\n%1|60.0|500.0|5.0\n2000|60.0|600.0|6.0").arg(start));
        QCOMPARE(records.size(), kept ? 3 : 2);
        // The kept start has to come back to the exact millisecond, not moved to the nearest time
        // allowed.
        if (kept)
            QCOMPARE(records.at(1).startedAt.toMSecsSinceEpoch(), start.toLongLong());
    }

    // The log belongs to the rider who rode: the next account on the device starts with none, and
    // the rider finds their own again after signing back in.
    void eachRiderSeesOnlyTheirOwnRides()
    {
        TestPlatform platform = TestPlatform::install();
        const QString anna = awaitTask(platform.auth->createAccount(QStringLiteral("anna@example.com"),
                                                                    QStringLiteral("secret-123"))).uid;
        RideLog::add(loggedRide(1000), anna);
        QCOMPARE(RideLog::load(), QList<RideRecord>{loggedRide(1000)});

        platform.auth->signOut();
        // With nobody signed in there is no log to show, though the ride is still stored under its
        // rider's key.
        QVERIFY(RideLog::load().isEmpty());
        const QString ben = awaitTask(platform.auth->createAccount(QStringLiteral("ben@example.com"),
                                                                   QStringLiteral("secret-123"))).uid;
        QVERIFY(RideLog::load().isEmpty());
        RideLog::add(loggedRide(2000), ben);
        QCOMPARE(RideLog::load(), QList<RideRecord>{loggedRide(2000)});

        // "Delete all" deletes only the signed-in rider's log.
        RideLog::clear();
        QVERIFY(RideLog::load().isEmpty());
        platform.auth->signOut();
        // Signing in again leads to the same uid and so to the same key. The ride is there, which
        // shows that clear() left it alone.
        awaitTask(platform.auth->signInWithPassword(QStringLiteral("anna@example.com"), QStringLiteral("secret-123")));
        QCOMPARE(RideLog::load(), QList<RideRecord>{loggedRide(1000)});
    }

    // A log written before logs had owners could be anybody's: it is shown to nobody.
    void aLogWithoutOwnerIsShownToNobody()
    {
        TestPlatform platform = TestPlatform::install();
        // The bare settings key, without the rider that keyFor() works in, is where a log without
        // an owner lies.
        platform.settings->setValue(QString::fromLatin1(RideLog::settingsKey), QStringLiteral("1000|60.0|400.0|4.0"));
        awaitTask(platform.auth->createAccount(QStringLiteral("anna@example.com"), QStringLiteral("secret-123")));
        QVERIFY(RideLog::load().isEmpty());
    }

    void forgettingARiderDeletesTheirLogAndTheOneWithoutOwner()
    {
        TestPlatform platform = TestPlatform::install();
        platform.settings->setValue(QString::fromLatin1(RideLog::settingsKey), QStringLiteral("1000|60.0|400.0|4.0"));
        RideLog::add(loggedRide(2000), rider);
        RideLog::add(loggedRide(3000), QStringLiteral("rider2"));

        // Removes two keys, the rider's own and the one without owner, and must leave the log of
        // rider2 as it is.
        RideLog::forget(rider);

        QVERIFY(!platform.settings->value(key).isValid());
        QVERIFY(!platform.settings->value(QString::fromLatin1(RideLog::settingsKey)).isValid());
        // If the other log were missing, the empty text would decode to no rides and the
        // comparison would fail.
        QCOMPARE(RideLog::decode(platform.settings->text(RideLog::keyFor(QStringLiteral("rider2"))).value_or(QString())),
                 QList<RideRecord>{loggedRide(3000)});
    }
};

QUILLMERE_TEST_GUILESS_MAIN(RideLogTest)
#include "tst_ride_log.moc"
