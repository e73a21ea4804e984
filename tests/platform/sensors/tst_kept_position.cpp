/*
 * Tests the small store that keeps the last known position in a JSON file. A position is handed to
 * keep() with a flag that says whether the device is at rest, and KeptPosition decides when it
 * reaches the disk; load() is static and reads it back, or explains why it can't. Since the
 * writing happens on another thread, the tests call waitForWrites() or destroy the keeper before
 * they look at the file. Time runs on a test clock, so the write interval passes without real
 * waiting.
 */
#include "backend/local/JsonFile.h"
#include "sensors/KeptPosition.h"
#include "testing/FakeLocationService.h"
#include "testing/TestClock.h"
#include "TestRunner.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The defaults suit tests that care only about the latitude, which serves as the mark that tells
// one kept position from another.
LocationTrack::Point at(double latitude, double longitude = 16.3738, double accuracy = 5)
{
    LocationTrack::Point point;
    point.latitude = latitude;
    point.longitude = longitude;
    point.horizontalAccuracy = accuracy;
    return point;
}

// The latitude kept in `path`; NaN when nothing readable is kept.
double keptLatitude(const QString &path)
{
    // NaN equals no expected latitude, so a missing or unreadable file fails the comparison
    // without a separate check.
    const std::optional<LocationTrack::Point> kept = KeptPosition::load(path);
    return kept ? kept->latitude : std::nan("");
}

} // namespace

// The device's last position outlives the app, as a phone's last fix does: written whole, on a thread
// of its own, not at every fix, and read back strictly.
class KeptPositionTest : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole class and the file name is fixed, which is why cleanup removes
    // the file after each test and each data row.
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("position.json")); }

private Q_SLOTS:
    void cleanup() { QFile::remove(path()); }

    void aKeptPositionReadsBackAsItWasKept()
    {
        TestClock clock;
        {
            // The inner scope matters: destroying the keeper completes its write, so the file can
            // be read straight afterwards.
            KeptPosition keeper(path(), clock);
            keeper.keep(at(48.209607, 16.3738, 7.5), true);
        }
        const std::optional<LocationTrack::Point> kept = KeptPosition::load(path());
        QVERIFY(kept);
        QCOMPARE(kept->latitude, 48.209607);
        QCOMPARE(kept->longitude, 16.3738);
        QCOMPARE(kept->horizontalAccuracy, 7.5);
        // The file tells where someone is, so its owner may read it and other users may not.
        QVERIFY(QFile::permissions(path()).testFlag(QFile::ReadOwner));
        QVERIFY(!QFile::permissions(path()).testFlag(QFile::ReadOther));
    }

    // While the device moves, a position is written once per interval (the latest of it); coming
    // to rest writes at once; the app's end writes what was not written yet.
    void aMovingDeviceIsWrittenOncePerIntervalAndAtRestAtOnce()
    {
        TestClock clock;
        // Held by pointer so that the test can destroy it at a chosen moment, which stands for the
        // app's end.
        auto keeper = std::make_unique<KeptPosition>(path(), clock);
        keeper->keep(at(48.0), false);
        clock.advance(KeptPosition::writeIntervalMs - 1'000);
        keeper->keep(at(48.1), false);
        // Waiting first makes the absence check meaningful: a write started too early would have
        // landed by now.
        keeper->waitForWrites();
        QVERIFY(!QFile::exists(path()));
        // Completes the interval begun by the first position, 48.0. The second did not restart it,
        // or a device that keeps moving would never be written; what lands is the newer 48.1.
        clock.advance(1'000);
        keeper->waitForWrites();
        QCOMPARE(keptLatitude(path()), 48.1);

        keeper->keep(at(48.2), false);
        clock.advance(1'000);
        keeper->waitForWrites();
        QCOMPARE(keptLatitude(path()), 48.1);
        // Rest overtakes the pending 48.2, which is dropped and not written later over 48.3.
        keeper->keep(at(48.3), true);
        keeper->waitForWrites();
        QCOMPARE(keptLatitude(path()), 48.3);
        // Nothing is left to write: the interval that ran passes without a write.
        QFile::remove(path());
        // With the file removed, a leftover write from the interval begun at 48.2 would show up as
        // a new file.
        clock.advance(KeptPosition::writeIntervalMs);
        keeper->waitForWrites();
        QVERIFY(!QFile::exists(path()));

        keeper->keep(at(48.4), false);
        keeper.reset();
        QCOMPARE(keptLatitude(path()), 48.4);
    }

    // The replayed device reports where it moves, and where it came to rest.
    void theReplayedDeviceSaysWhereItMovesAndRests()
    {
        TestClock clock;
        FakeLocationService location(clock);
        location.answerRequestsWithCurrentPosition(at(48.0));
        KeptPosition keeper(path(), clock);
        // The signal carries the position and the at-rest flag in the order keep() takes them, so
        // the two can be joined directly.
        connect(&location, &FakeLocationService::positionMoved, &keeper, &KeptPosition::keep);
        location.replay(LocationTrack::parse("0, 48.1, 16.37, 5, 6\n1, 48.2, 16.37, 5, 0\n"));
        // Between the two fixes, at 0 s and 1 s: the first was reported as moving, so it only
        // starts the interval and no file appears.
        clock.advance(500);
        keeper.waitForWrites();
        QVERIFY(!QFile::exists(path()));
        // Now 1.5 s in, past the final fix. It arrives as a rest position and is written at once,
        // although the write interval has not been waited for.
        clock.advance(1'000);
        keeper.waitForWrites();
        QCOMPARE(keptLatitude(path()), 48.2);
    }

    void whatCannotBeReadIsSaidAndNotUsed_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("error");
        // Goes through the real writer, so the checksum matches whatever the object holds. Rows
        // built this way can only be refused for their contents.
        const auto checksummed = [this](const QJsonObject &object) {
            QString error;
            writeChecksummedJsonObject(path(), object, &error);
            QFile file(path());
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        };
        const QJsonObject good{{QStringLiteral("latitude"), 48.2}, {QStringLiteral("longitude"), 16.37},
                               {QStringLiteral("accuracy"), 5}};
        QByteArray flipped = checksummed(good);
        // Turns 48.2 into 48.7, still a valid latitude in valid JSON, so the checksum alone can
        // reveal the change.
        flipped[flipped.indexOf("48.2") + 3] = '7';
        QJsonObject renamed = good;
        renamed.remove(QStringLiteral("latitude"));
        renamed.insert(QStringLiteral("latitudE"), 48.2);
        QJsonObject offTheGlobe = good;
        // Just past the pole at 90, with a correct checksum: the range has to be checked on
        // reading as well.
        offTheGlobe.insert(QStringLiteral("latitude"), 91);
        QJsonObject text = good;
        text.insert(QStringLiteral("accuracy"), QStringLiteral("5"));

        // Empty contents stand for no file at all, which is normal on a first start and must give
        // no error text.
        QTest::newRow("nothing kept yet") << QByteArray() << false;
        QTest::newRow("a digit flipped") << flipped << true;
        QTest::newRow("a key renamed") << checksummed(renamed) << true;
        QTest::newRow("off the globe") << checksummed(offTheGlobe) << true;
        QTest::newRow("a number as text") << checksummed(text) << true;
        QTest::newRow("cut short") << checksummed(good).left(20) << true;
    }

    void whatCannotBeReadIsSaidAndNotUsed()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, error);
        // Building the rows above wrote to this same path, so without this the first row would
        // find a file where it expects none.
        QFile::remove(path());
        if (!contents.isEmpty()) {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        QString problem;
        QVERIFY(!KeptPosition::load(path(), &problem));
        // Each row expects load() to return nothing; the message is what separates a damaged file
        // from one that was never written.
        QCOMPARE(!problem.isEmpty(), error);
    }
};

QUILLMERE_TEST_MAIN(KeptPositionTest)
#include "tst_kept_position.moc"
