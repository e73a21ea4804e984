/*
 * Checks how a device locale turns its identifier into a bare language code and decides whether it
 * is German, and when it announces a change. Most tests set the identifier through
 * FakeDeviceLocale, while the last one reads the real environment through SystemDeviceLocale.
 */
#include "device/SystemDeviceLocale.h"
#include "testing/FakeDeviceLocale.h"
#include "TestRunner.h"

#include <QSignalSpy>
#include <QTest>

class DeviceLocaleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void languageCodeIsTheLanguagePartAlone_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("languageCode"); // empty: none
        QTest::addColumn<bool>("german");

        QTest::newRow("de") << "de" << "de" << true;
        QTest::newRow("de-AT") << "de-AT" << "de" << true;
        QTest::newRow("de_DE") << "de_DE" << "de" << true;
        // The language ends at the first separator, so the region and the encoding drop off
        // together.
        QTest::newRow("POSIX form") << "de_DE.UTF-8" << "de" << true;
        QTest::newRow("upper case") << "DE-ch" << "de" << true;
        QTest::newRow("en") << "en" << "en" << false;
        QTest::newRow("en_US") << "en_US" << "en" << false;
        QTest::newRow("fr") << "fr" << "fr" << false;
        QTest::newRow("three letters") << "gsw-CH" << "gsw" << false;
        QTest::newRow("unset") << "" << "" << false;
        // A single letter is no language code, while two and three letters are, as "gsw" shows.
        QTest::newRow("C locale") << "C" << "" << false;
        QTest::newRow("region alone") << "-AT" << "" << false;
        QTest::newRow("digits") << "419" << "" << false;
        // German is decided by the whole code, not by its first two letters, so "deu" is kept as a
        // code but does not count.
        QTest::newRow("german prefix of a longer word") << "deu" << "deu" << false;
    }

    void languageCodeIsTheLanguagePartAlone()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, languageCode);
        QFETCH(bool, german);

        const FakeDeviceLocale locale(identifier);
        QCOMPARE(locale.languageCode(), languageCode);
        QCOMPARE(locale.isGerman(), german);
    }

    void fakeAnnouncesOnlyRealChanges()
    {
        FakeDeviceLocale locale(QStringLiteral("de"));
        QSignalSpy changed(&locale, &DeviceLocale::changed);

        // Setting the identifier it already has must stay silent.
        locale.setIdentifier(QStringLiteral("de"));
        QCOMPARE(changed.count(), 0);
        locale.setIdentifier(QStringLiteral("en-GB"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!locale.isGerman());
    }

    // The test runs with LC_ALL=de_AT.UTF-8 (see tests.cmake); the region is joined by "-".
    void systemLocaleReadsAsAPhoneReportsIt()
    {
        // Depends on the environment variable, so started without it the test may fail on a
        // machine with another locale.
        const SystemDeviceLocale locale;
        QCOMPARE(locale.identifier(), QStringLiteral("de-AT"));
        QVERIFY(locale.isGerman());
    }
};

QUILLMERE_TEST_GUILESS_MAIN(DeviceLocaleTest)
#include "tst_devicelocale.moc"
