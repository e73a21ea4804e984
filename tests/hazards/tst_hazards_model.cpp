// The hazards model against the embedded backend: the standing-still gate with one and two fixes,
// the texts it shows, loading, reporting, deleting and the schema.
#include "HazardFixture.h"
#include "TestRunner.h"

#include "model/HazardsModel.h"

#include "device/Settings.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// About 111195 m per degree of latitude; gate() divides by it to place the second fix a given
// number of metres north of the first.
constexpr double modelMetresPerDegree = 6371008.8 * 3.14159265358979323846 / 180.0;

const QString noLocationText = QStringLiteral("Für Meldungen wird dein Standort benötigt.");
const QString unknownSpeedText = QStringLiteral("Die aktuelle Geschwindigkeit ist unbekannt. Bitte kurz warten, bis GPS verfügbar ist.");
const QString ridingText = QStringLiteral("Während der Fahrt gesperrt. Bitte zuerst sicher anhalten.");

LocationFix modelFix(double latitude, double speed, double accuracy, qint64 timestampMs)
{
    LocationFix fix;
    fix.latitude = latitude;
    fix.longitude = 13.405;
    fix.horizontalAccuracy = accuracy;
    fix.speed = speed;
    fix.timestampMs = timestampMs;
    return fix;
}

} // namespace

// The tests steer what the model waits for: the location answers, the permission prompt and the
// test clock. A position set by standAt() answers by itself, so awaitTask() can run a call to its
// end. Where the moment matters, requests are left open, a TaskProbe holds the running call, and
// the test answers or moves the clock step by step. The lists come from what the embedded backend
// stored, so a filled or empty reports() tells whether a call went out.
class HazardsModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One or two fixes decide whether the reports around the rider load; a report near the rider
    // shows whether the call went through.
    void gate_data()
    {
        QTest::addColumn<double>("firstSpeed");
        QTest::addColumn<double>("firstAccuracy");
        QTest::addColumn<bool>("secondFix");
        QTest::addColumn<double>("secondSpeed");
        QTest::addColumn<qint64>("gapMs");
        QTest::addColumn<double>("metres");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("moving");
        QTest::addColumn<bool>("loaded");
        // A first fix with a speed settles the matter alone; the columns for a second fix are then
        // not used.
        QTest::newRow("one fix standing loads") << 0.0 << 5.0 << false << 0.0 << qint64(0) << 0.0 << QString() << false << true;
        QTest::newRow("one fix at exactly 2.5 loads") << 2.5 << 5.0 << false << 0.0 << qint64(0) << 0.0 << QString() << false << true;
        QTest::newRow("one fix at 2.51 is riding") << 2.51 << 5.0 << false << 0.0 << qint64(0) << 0.0 << ridingText << true << false;
        QTest::newRow("invalid accuracy counts as no fix") << 0.0 << -1.0 << false << 0.0 << qint64(0) << 0.0 << noLocationText << false << false;
        // 50 m in 3 s would be riding, but the second fix brings its own speed of 1.0, which takes
        // precedence.
        QTest::newRow("two fixes, the second with a speed") << -1.0 << 5.0 << true << 1.0 << qint64(3000) << 50.0 << QString() << false << true;
        // 10 m over 4 s is 2.5 m/s, just at the limit, and still loads; 40 m in the next row makes
        // 10 m/s.
        QTest::newRow("two fixes 10 m in 4 s is 2.5 m/s") << -1.0 << 5.0 << true << -1.0 << qint64(4000) << 10.0 << QString() << false << true;
        QTest::newRow("two fixes 40 m in 4 s is riding") << -1.0 << 5.0 << true << -1.0 << qint64(4000) << 40.0 << ridingText << true << false;
        // Half a second is too short to derive a speed. The arithmetic would give 20 m/s, yet the
        // outcome is an unknown speed and moving stays false.
        QTest::newRow("a stale second fix gives no speed") << -1.0 << 5.0 << true << -1.0 << qint64(500) << 10.0 << unknownSpeedText << false << false;
        QTest::newRow("no second fix gives no speed") << -1.0 << 5.0 << false << 0.0 << qint64(0) << 0.0 << unknownSpeedText << false << false;
    }

    void gate()
    {
        QFETCH(double, firstSpeed);
        QFETCH(double, firstAccuracy);
        QFETCH(bool, secondFix);
        QFETCH(double, secondSpeed);
        QFETCH(qint64, gapMs);
        QFETCH(double, metres);
        QFETCH(QString, message);
        QFETCH(bool, moving);
        QFETCH(bool, loaded);
        HazardFixture f;
        f.p.setLanguage(QStringLiteral("de"));
        f.signUp(QStringLiteral("rider@example.com"));
        f.report(QStringLiteral("FIRE"), 52.53, 13.405);
        // With no answer set, requests stay open until the test answers them, which lets it look
        // at the model in between.
        f.p.location->setRequestAnswer(std::nullopt);

        HazardsModel model;
        TaskProbe<void> probe(model.load());
        QVERIFY(model.busy());
        const qint64 start = f.p.clock->nowMs();
        f.p.location->answerPendingRequests(LocationOutcome(modelFix(52.52, firstSpeed, firstAccuracy, start)));
        // Lets the model take in the first fix before the clock moves; its wait for the second one
        // has to be running by then.
        QCoreApplication::processEvents();
        if (firstSpeed < 0) {
            // The second fix comes 3 s later, not before.
            f.p.clock->advance(2999);
            // One millisecond short of the wait, no second request may be open yet.
            QCOMPARE(f.p.location->pendingRequests(), 0);
            f.p.clock->advance(1);
            QCOMPARE(f.p.location->pendingRequests(), 1);
            // gapMs goes into the timestamp alone. The clock has moved 3000 ms in each of these
            // rows, so a gap of 500 or 4000 shows that the speed is worked out from the fixes' own
            // times.
            if (secondFix)
                f.p.location->answerPendingRequests(LocationOutcome(modelFix(52.52 + metres / modelMetresPerDegree, secondSpeed, 5, start + gapMs)));
            else
                f.p.location->answerPendingRequests(LocationOutcome(LocationError{LocationError::Code::Unknown, QStringLiteral("no fix")}));
        }
        QVERIFY(probe.waitDone());
        QCOMPARE(model.message(), message);
        QCOMPARE(model.moving(), moving);
        // The one stored report lies 0.01 degrees north, about 1.1 km, and is listed only if the
        // call went through.
        QCOMPARE(model.reports().size(), loaded ? 1 : 0);
        QVERIFY(!model.busy());
    }

    // A device without any location source is no refused permission: the rider is told so.
    void aDeviceWithoutLocationSourceSaysSo()
    {
        HazardFixture f;
        f.p.setLanguage(QStringLiteral("de"));
        f.signUp(QStringLiteral("rider@example.com"));
        f.p.location->removeSource();
        HazardsModel model;
        TaskProbe<void> probe(model.load());
        QVERIFY(probe.waitDone());
        QCOMPARE(model.message(), QStringLiteral("Dieses Gerät hat keine Standortquelle."));
        QVERIFY(!model.busy());
    }

    void undecidedAccessWaitsThenAsksAgainNextTime()
    {
        HazardFixture f;
        f.p.setLanguage(QStringLiteral("en"));
        f.signUp(QStringLiteral("rider@example.com"));
        f.p.location->presetAuthorization(LocationService::Authorization::NotDetermined);
        // The prompt opens and stays unanswered, while standAt() below makes a fix available; the
        // undecided access is then the only thing holding the call up.
        f.p.location->setPromptAnswer(std::nullopt);
        f.standAt(52.52, 13.405);
        HazardsModel model;
        TaskProbe<void> probe(model.load());
        QVERIFY(f.p.location->isPromptOpen());
        // The wait for a decision lasts 1500 ms: at 1499 the call is still running, and one more
        // ends it with the text for a missing location.
        f.p.clock->advance(1499);
        QVERIFY(!probe.isDone());
        f.p.clock->advance(1);
        QVERIFY(probe.waitDone());
        QCOMPARE(model.message(), QStringLiteral("Your location is required for reports."));

        f.p.location->answerOpenPrompt(LocationService::Authorization::AuthorizedWhenInUse);
        awaitTask(model.load());
        QCOMPARE(model.message(), QString());
    }

    void ridingKeepsTheListsAndASecondTapIsIgnored()
    {
        HazardFixture f;
        f.signUp(QStringLiteral("rider@example.com"));
        f.report(QStringLiteral("FIRE"), 52.53, 13.405);
        f.standAt(52.52, 13.405);
        HazardsModel model;
        awaitTask(model.load());
        QCOMPARE(model.reports().size(), 1);

        // 8 m/s is above the 2.5 limit; the refused load must leave the earlier report in place
        // instead of emptying the list.
        f.standAt(52.52, 13.405, 8.0);
        awaitTask(model.load());
        QVERIFY(model.moving());
        QCOMPARE(model.reports().size(), 1);

        // While one gated call waits for its fix, another returns at once and asks for nothing.
        f.p.location->setRequestAnswer(std::nullopt);
        TaskProbe<void> first(model.load());
        // Wipes the log of requests, not the open one itself, so whatever is in it afterwards
        // would come from submit().
        f.p.location->clearRequests();
        awaitTask(model.submit(QStringLiteral("POLICE")));
        QVERIFY(f.p.location->requests().isEmpty());
        // Still busy on behalf of the first call: the one turned away must not clear a flag it
        // does not own.
        QVERIFY(model.busy());
        f.p.location->answerPendingRequests(LocationOutcome(f.p.location->fixNow(52.52, 13.405, 5, 0)));
        QVERIFY(first.waitDone());
        QVERIFY(!model.moving());
        QVERIFY(!model.busy());
    }

    void categoryReportTextsAndReloads()
    {
        HazardFixture f;
        f.p.setLanguage(QStringLiteral("en"));
        f.signUp(QStringLiteral("first@example.com"));
        f.standAt(52.52, 13.405);
        HazardsModel model;
        awaitTask(model.submit(QStringLiteral("OBSTACLE")));
        QCOMPARE(model.message(), QStringLiteral("Thanks! Your report is visible for 1–12 hours."));
        // No load() was called, so submit() refreshed both lists itself.
        QCOMPARE(model.ownReports().size(), 1);
        QCOMPARE(model.reports().size(), 1);

        f.signUp(QStringLiteral("second@example.com"));
        HazardsModel other;
        // Same category at the same place from another account: the backend adds to the existing
        // report, 1 + 1 confirmations, instead of storing a second.
        awaitTask(other.submit(QStringLiteral("OBSTACLE")));
        QCOMPARE(other.message(), QStringLiteral("Thanks! The existing report was confirmed."));
        QCOMPARE(other.reports().value(0).confirmations, 2);

        // A refused report shows the backend's text and keeps the lists.
        awaitTask(other.submit(QStringLiteral("UFO")));
        QCOMPARE(other.message(), QStringLiteral("Unknown category."));
        QCOMPARE(other.reports().size(), 1);
    }

    void freeTextReportNeedsTheGateEvenWithoutPosition()
    {
        HazardFixture f;
        f.p.setLanguage(QStringLiteral("de"));
        f.signUp(QStringLiteral("rider@example.com"));
        HazardsModel model;
        // The report is to go out without a position, yet 4 m/s still blocks it: the gate asks
        // whether the rider stands, not whether a place is needed.
        f.standAt(52.52, 13.405, 4.0);
        QVERIFY(!awaitTask(model.submitText(QStringLiteral("Ölspur in der Kurve"), {}, false)));
        QCOMPARE(model.message(), ridingText);

        f.standAt(52.52, 13.405);
        QVERIFY(awaitTask(model.submitText(QStringLiteral("Ölspur in der Kurve"), {}, false)));
        QCOMPARE(model.message(), QStringLiteral("Danke! Deine Meldung wurde übermittelt."));
        QCOMPARE(model.ownReports().size(), 1);
        QVERIFY(!model.ownReports()[0].hasLocation);
        // Without position it stays off the map.
        QVERIFY(model.reports().isEmpty());

        QVERIFY(!awaitTask(model.submitText(QStringLiteral("ab"), {}, true)));
        QVERIFY(!model.message().isEmpty());
        QVERIFY(awaitTask(model.submitText(QStringLiteral("Baustelle"), {}, true)));
        // Two reports were accepted by now, but only the one sent with a position is on the map.
        QCOMPARE(model.reports().size(), 1);
    }

    void sendingTheFormTrimsAndClearsThePicture()
    {
        HazardFixture f;
        f.signUp(QStringLiteral("rider@example.com"));
        f.standAt(52.52, 13.405);
        HazardsModel model;
        QTemporaryDir dir;
        // The longer side is brought down to 1280 and the shorter follows in proportion: 1500 ×
        // 1280 / 3000 = 640.
        QImage large(3000, 1500, QImage::Format_RGB32);
        large.fill(Qt::red);
        const QString path = dir.filePath(QStringLiteral("pick.png"));
        QVERIFY(large.save(path));
        model.pickImage(QUrl::fromLocalFile(path));
        QVERIFY(model.hasReportImage());
        QCOMPARE(QImage::fromData(model.reportImage()).size(), QSize(1280, 640));
        // A file that is no picture keeps the earlier one.
        QFile junk(dir.filePath(QStringLiteral("junk.jpg")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
        junk.close();
        model.pickImage(QUrl::fromLocalFile(junk.fileName()));
        QVERIFY(model.hasReportImage());

        // The spy has to listen before the start: the call below is not awaited, and the signal is
        // what tells the test that the report went out.
        QSignalSpy sent(&model, &HazardsModel::textReportSent);
        model.startSubmitText(QStringLiteral("  Ast auf dem Radweg \n"), true);
        QTRY_COMPARE(sent.size(), 1);
        QVERIFY(!model.hasReportImage());
        QCOMPARE(model.ownReports().value(0).text, QStringLiteral("Ast auf dem Radweg"));
    }

    void textRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sendable");
        QTest::newRow("two letters with blanks around them") << QStringLiteral("  ab \n") << false;
        QTest::newRow("three letters") << QStringLiteral("abc") << true;
        // Each letter is followed by a combining accent: four UTF-16 units but two visible
        // characters, which is under three. A plain length() would have let it through.
        QTest::newRow("three accented letters typed as pairs") << QStringLiteral("e\u0301e\u0301") << false;
    }

    void textRules()
    {
        QFETCH(QString, text);
        QFETCH(bool, sendable);
        QCOMPARE(HazardsModel::sendable(text), sendable);
    }

    void deletingRemovesThePinAtOnce()
    {
        HazardFixture f;
        f.p.setLanguage(QStringLiteral("en"));
        f.signUp(QStringLiteral("rider@example.com"));
        f.standAt(52.52, 13.405);
        HazardsModel model;
        awaitTask(model.submit(QStringLiteral("FIRE")));
        const QString id = model.ownReports().value(0).id;
        QCOMPARE(model.reports().value(0).id, id);
        awaitTask(model.deleteOwn(id));
        QCOMPARE(model.message(), QStringLiteral("Your report was deleted."));
        QVERIFY(model.reports().isEmpty());
        QVERIFY(model.ownReports().isEmpty());
        QVERIFY(!model.busy());

        // A second delete of the same id reaches the backend, which no longer knows it; its text
        // replaces the success message.
        awaitTask(model.deleteOwn(id));
        QCOMPARE(model.message(), QStringLiteral("Report not found."));
        QVERIFY(!model.busy());
    }

    void schema()
    {
        {
            // The 2 given to the fixture is what loadConfig() has to bring back; until then the
            // model stands at its default of 1.
            HazardFixture f(2);
            f.signUp(QStringLiteral("rider@example.com"));
            HazardsModel model;
            QCOMPARE(model.schema(), 1);
            awaitTask(model.loadConfig());
            QCOMPARE(model.schema(), 2);
        }
        {
            // Without the function the grid of categories stays, and no text shows.
            TestPlatform::install();
            // No backend is set up in this block; the model has to keep its default and stay
            // silent about the failed call.
            HazardsModel model;
            awaitTask(model.loadConfig());
            QCOMPARE(model.schema(), 1);
            QCOMPARE(model.message(), QString());
            Platform::uninstall();
        }
    }

    void mapDetailLine_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("distance");
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<int>("confirmations");
        QTest::addColumn<QString>("detail");
        QTest::newRow("one confirmation has no suffix") << "en" << 1234.0 << qint64(5 * 60'000) << 1 << QStringLiteral("1.2 km · 5 minutes ago");
        // 0.05 km rounds up to 0.1, and a single minute takes the singular.
        QTest::newRow("two confirmations end with 2×") << "en" << 50.0 << qint64(60'000) << 2 << QStringLiteral("0.1 km · 1 minute ago · 2×");
        QTest::newRow("german units") << "de" << 25000.0 << qint64(3 * 3'600'000) << 3 << QStringLiteral("25,0 km · vor 3 Stunden · 3×");
    }

    void mapDetailLine()
    {
        QFETCH(QString, language);
        QFETCH(double, distance);
        QFETCH(qint64, ageMs);
        QFETCH(int, confirmations);
        QFETCH(QString, detail);
        HazardFixture f;
        f.p.setLanguage(language);
        HazardsModel model;
        const QVariantMap pin{{QStringLiteral("distanceMeters"), distance},
                              {QStringLiteral("createdAt"), double(f.p.clock->nowMs() - ageMs)},
                              {QStringLiteral("confirmations"), confirmations}};
        QCOMPARE(HazardsModel::mapDetail(pin, double(f.p.clock->nowMs())), detail);
    }

    // The moment the ages count to moves on with the clock while the screen shows them, and when
    // reports arrive; hidden, nothing renews it.
    void agesCountOnWhileShown()
    {
        HazardFixture f;
        f.p.setLanguage(QStringLiteral("de"));
        f.signUp(QStringLiteral("rider@example.com"));
        f.report(QStringLiteral("FIRE"), 52.53, 13.405);
        HazardsModel model;
        const qint64 made = f.p.clock->nowMs();
        QCOMPARE(qint64(model.now()), made);

        model.setShowing(true);
        // The clock moves by whole ticks, so the last one falls exactly on the expected moment.
        f.p.clock->advance(5 * HazardsModel::ageTickMs);
        QCOMPARE(qint64(model.now()), made + 5 * HazardsModel::ageTickMs);

        model.setShowing(false);
        f.p.clock->advance(60'000);
        QCOMPARE(qint64(model.now()), made + 5 * HazardsModel::ageTickMs);
        f.standAt(52.52, 13.405);
        awaitTask(model.load());
        QCOMPARE(model.reports().size(), 1);
        // setShowing(false) stopped the ticks but not this path: arriving reports set the moment
        // to the present, so their ages are right even while hidden.
        QCOMPARE(qint64(model.now()), f.p.clock->nowMs());
    }
};

QUILLMERE_TEST_MAIN(HazardsModelTest)
#include "tst_hazards_model.moc"
