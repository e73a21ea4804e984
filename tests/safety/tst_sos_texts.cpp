/*
 * Checks the SosTexts functions that turn times and record fields into what the SOS screens show:
 * the countdown ring, its title, and the lines for delivery, incident and caretakers. Every time
 * is passed in as an argument, so these tests move no clock and a row is plain input and expected
 * output. The fixture is needed for the language: English applies until a test switches it. Text
 * comes back either as a string or as a map with a text entry plus a tone or counting entry.
 */
#include "SosTexts.h"
#include "TestRunner.h"

#include "EnglishPlatformTest.h"

#include <QTest>

namespace {

// The ring tests build their times as offsets from this instant, so the expected values depend on
// the differences alone.
constexpr qint64 start = 1'767'225'600'000;

// Takes the map by value and adds an id, which makes it a record of an existing incident. The row
// for no incident yet bypasses this helper to pass a truly empty map.
QVariantMap incidentFields(QVariantMap fields)
{
    fields.insert(QStringLiteral("id"), QStringLiteral("Inc1234567"));
    return fields;
}

QVariantMap caretaker(const QString &label)
{
    return {{QStringLiteral("label"), label}};
}

} // namespace

class SosTextsTest : public EnglishPlatformTest
{
    Q_OBJECT

private Q_SLOTS:
    // The fraction is time left divided by the total, and seconds are rounded up. With a 10 s
    // total and 9.6 s gone, 0.4 s remain: 0.4 / 10 gives 0.04, shown as 1 second. An end already
    // in the past gets a total of 1 instead of a negative length, with fraction and seconds held
    // at 0.
    void theRingEmptiesAsTheCountdownRunsOut_data()
    {
        QTest::addColumn<qint64>("leftAtAppearanceMs");
        QTest::addColumn<qint64>("laterMs");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("seconds");
        QTest::newRow("60 s, at appearance") << qint64(60'000) << qint64(0) << 60.0 << 1.0 << 60;
        QTest::newRow("60 s, 15 s later") << qint64(60'000) << qint64(15'000) << 60.0 << 0.75 << 45;
        QTest::newRow("20 s of 60 left, starts full") << qint64(20'000) << qint64(0) << 20.0 << 1.0 << 20;
        QTest::newRow("2.1 s left shows 3") << qint64(2'100) << qint64(0) << 2.1 << 1.0 << 3;
        QTest::newRow("0.4 s left shows 1") << qint64(10'000) << qint64(9'600) << 10.0 << 0.04 << 1;
        QTest::newRow("already past: total 1, empty, 0") << qint64(-5'000) << qint64(0) << 1.0 << 0.0 << 0;
    }

    void theRingEmptiesAsTheCountdownRunsOut()
    {
        QFETCH(qint64, leftAtAppearanceMs);
        QFETCH(qint64, laterMs);
        QFETCH(double, total);
        QFETCH(double, fraction);
        QFETCH(int, seconds);
        const qint64 endsAt = start + leftAtAppearanceMs;
        // The total is taken once, at appearance, and reused for the later moment. Recomputing it
        // at that moment would make time left and total equal, and the ring would stay full.
        const double totalSeconds = SosTexts::totalSeconds(endsAt, start);
        QCOMPARE(totalSeconds, total);
        // An absolute tolerance, because QCOMPARE compares doubles relatively, which does not work
        // for tiny deviations from the expected 0.0.
        QVERIFY(qAbs(SosTexts::ringFraction(endsAt, start + laterMs, totalSeconds) - fraction) < 1e-9);
        QCOMPARE(SosTexts::secondsLeft(endsAt, start + laterMs), seconds);
    }

    void aLaterEndCapsTheRingAndNoLengthShowsNoProgress()
    {
        // 45 s left on a 30 s ring would be 1.5 and is capped at 1. A total of 0 yields 0 instead
        // of a division by zero.
        QCOMPARE(SosTexts::ringFraction(start + 45'000, start, 30), 1.0);
        QCOMPARE(SosTexts::ringFraction(start + 45'000, start, 0), 0.0);
    }

    void theTitleNamesTheCause()
    {
        QCOMPARE(SosTexts::countdownTitle(true), QStringLiteral("Possible fall detected"));
        QCOMPARE(SosTexts::countdownTitle(false), QStringLiteral("SOS triggered"));
        // The same calls answer in German right after the switch, so the title must be looked up
        // per call and not kept from the first one.
        p.setLanguage(QStringLiteral("de"));
        QCOMPARE(SosTexts::countdownTitle(true), QStringLiteral("Möglicher Sturz erkannt"));
        QCOMPARE(SosTexts::countdownTitle(false), QStringLiteral("SOS ausgelöst"));
    }

    void theDeliveryLineFollowsTheSubmission_data()
    {
        QTest::addColumn<QString>("delivery");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tone");
        QTest::newRow("pending") << QStringLiteral("PENDING") << QStringLiteral("Submitting to the server …") << QStringLiteral("pending");
        QTest::newRow("retrying") << QStringLiteral("RETRYING")
                                  << QStringLiteral("No connection – SOS is NOT on the server yet. Retrying. Call emergency services if in danger.")
                                  << QStringLiteral("retrying");
        QTest::newRow("confirmed") << QStringLiteral("CONFIRMED")
                                   << QStringLiteral("Registered on the server – contacts are notified after the countdown.")
                                   << QStringLiteral("confirmed");
        QTest::newRow("none") << QString() << QString() << QString();
        // States are matched with exact case; anything unknown gives no text and no tone, just
        // like an empty state.
        QTest::newRow("lower case is none") << QStringLiteral("confirmed") << QString() << QString();
    }

    void theDeliveryLineFollowsTheSubmission()
    {
        QFETCH(QString, delivery);
        QFETCH(QString, text);
        QFETCH(QString, tone);
        const QVariantMap line = SosTexts::deliveryLine(delivery);
        // A missing key also reads as an empty string here, so an empty map and a map with empty
        // entries both satisfy the rows without a line.
        QCOMPARE(line.value(QStringLiteral("text")).toString(), text);
        QCOMPARE(line.value(QStringLiteral("tone")).toString(), tone);
    }

    void theIncidentLineCountsOnTheServersTimesThenTellsTheDelivery_data()
    {
        QTest::addColumn<QVariantMap>("incident");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("counting");
        // Must equal the server time handed to incidentLine in the test function below. Seconds
        // left are dispatchAt minus this time minus the milliseconds since receipt: 30'000 -
        // 10'000 gives 20 s. The device's own wall clock does not enter into it.
        const qint64 serverNow = 5'000'000;
        const QString preparing = QStringLiteral("Preparing email submission.");
        QTest::newRow("30 s ahead, received 10 s ago")
            << incidentFields({{QStringLiteral("dispatchAt"), serverNow + 30'000}}) << qint64(10'000) << QStringLiteral("SOS: 20 s") << true;
        QTest::newRow("a part second rounds up") << incidentFields({{QStringLiteral("dispatchAt"), serverNow + 30'000}}) << qint64(29'500)
                                                 << QStringLiteral("SOS: 1 s") << true;
        // Exactly zero left already ends the counting, so "SOS: 0 s" is not shown and the delivery
        // state decides the text.
        QTest::newRow("30 s after receipt the delivery takes over")
            << incidentFields({{QStringLiteral("dispatchAt"), serverNow + 30'000}}) << qint64(30'000) << preparing << false;
        // Both fields are set on purpose, to pin down which one takes precedence.
        QTest::newRow("contact opened wins over the mail")
            << incidentFields({{QStringLiteral("viewerOpenedAt"), qint64(1)},
                         {QStringLiteral("deliveryState"), QStringLiteral("ACCEPTED_BY_MAIL_PROVIDER")}})
            << qint64(0) << QStringLiteral("A contact opened the protected location.") << false;
        QTest::newRow("mail accepted") << incidentFields({{QStringLiteral("deliveryState"), QStringLiteral("ACCEPTED_BY_MAIL_PROVIDER")}})
                                       << qint64(0)
                                       << QStringLiteral("Email accepted by the mail provider. Delivery and reading are not confirmed.")
                                       << false;
        QTest::newRow("mail retried") << incidentFields({{QStringLiteral("deliveryState"), QStringLiteral("RETRY_PENDING")}}) << qint64(0)
                                      << QStringLiteral("Email submission will be retried. Contact the person directly if needed.")
                                      << false;
        // A state in the wrong case, or one that is not text as in the next row, falls back to the
        // preparing line.
        QTest::newRow("other state") << incidentFields({{QStringLiteral("deliveryState"), QStringLiteral("retry_pending")}}) << qint64(0)
                                     << preparing << false;
        QTest::newRow("state not text") << incidentFields({{QStringLiteral("deliveryState"), 3}}) << qint64(0) << preparing << false;
        QTest::newRow("no dispatch time") << incidentFields({}) << qint64(0) << preparing << false;
        QTest::newRow("no incident yet") << QVariantMap() << qint64(0) << preparing << false;
    }

    void theIncidentLineCountsOnTheServersTimesThenTellsTheDelivery()
    {
        QFETCH(QVariantMap, incident);
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, text);
        QFETCH(bool, counting);
        const QVariantMap line = SosTexts::incidentLine(incident, 5'000'000, elapsedMs);
        QCOMPARE(line.value(QStringLiteral("text")).toString(), text);
        QCOMPARE(line.value(QStringLiteral("counting")).toBool(), counting);
    }

    void theCaretakerLineNamesWhoTakesCare_data()
    {
        QTest::addColumn<QVariant>("caretakers");
        QTest::addColumn<QString>("line");
        // The middle entry has no label and is skipped without leaving a gap; the others keep
        // their list order, joined by a comma.
        QTest::newRow("two and one without label")
            << QVariant(QVariantList{caretaker(QStringLiteral("Anna")), QVariantMap{{QStringLiteral("uid"), QStringLiteral("x")}},
                                     caretaker(QStringLiteral("Ben"))})
            << QStringLiteral("Taking care: Anna, Ben");
        QTest::newRow("nobody") << QVariant(QVariantList()) << QString();
        // An invalid QVariant stands for a record without the key; the test function then leaves
        // the key out.
        QTest::newRow("missing") << QVariant() << QString();
        QTest::newRow("not a list") << QVariant(QStringLiteral("Anna")) << QString();
        // QVariant could convert 7 to the text "7". The empty result expected here means a label
        // counts only if it really is a string.
        QTest::newRow("labels not text") << QVariant(QVariantList{QVariantMap{{QStringLiteral("label"), 7}}}) << QString();
    }

    void theCaretakerLineNamesWhoTakesCare()
    {
        QFETCH(QVariant, caretakers);
        QFETCH(QString, line);
        QVariantMap record;
        // Inserting an invalid value would still create the key, and the case of an absent key
        // would go untested.
        if (caretakers.isValid())
            record.insert(QStringLiteral("caretakers"), caretakers);
        QCOMPARE(SosTexts::caretakerLine(record), line);
    }

    void theCaretakerLineIsGermanOnAGermanDevice()
    {
        p.setLanguage(QStringLiteral("de"));
        QCOMPARE(SosTexts::caretakerLine({{QStringLiteral("caretakers"), QVariantList{caretaker(QStringLiteral("Anna"))}}}),
                 QStringLiteral("Kümmert sich: Anna"));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(SosTextsTest)
#include "tst_sos_texts.moc"
