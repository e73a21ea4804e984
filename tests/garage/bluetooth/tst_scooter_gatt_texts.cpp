/*
 * Compares the texts built from Bluetooth data with the exact strings expected. Three of the four
 * tests are data-driven: Qt Test runs the slot ending in _data first, then the slot of the same
 * name once per row, where QFETCH picks up the columns by name and type. A renamed or retyped
 * column therefore has to change in both slots. Only the capabilities test installs a platform,
 * because its labels follow the language set there.
 */
#include "ScooterGattTexts.h"
#include "TestRunner.h"

#include "bluetooth/Bluetooth.h"
#include "testing/TestPlatform.h"

#include <QTest>

// The texts the connection screen shows for what a device sends: values as hex, the capabilities
// line, the device label and the UUID texts.
class ScooterGattTextsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valuesShowAsCappedHex_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("no bytes give no text") << QByteArray() << "";
        QTest::newRow("one byte, two upper-case digits") << QByteArray(1, '\x0a') << "0A";
        QTest::newRow("bytes joined by single spaces") << QByteArray::fromHex("01ab") << "01 AB";
        QTest::newRow("text is shown as its bytes, never as text") << QByteArray("<b>") << "3C 62 3E";
        // The cap is inclusive: 64 bytes give 64 pairs and 63 spaces, with no ellipsis.
        QTest::newRow("at the cap all bytes show") << QByteArray(64, '\xff')
                                                  << QStringList(64, QStringLiteral("FF")).join(QLatin1Char(' '));
        // Of 465 bytes the first 64 show, all zeros; the 65th zero and the 0x11 bytes give way to
        // a space and one ellipsis. Zero bytes count like others and do not end the value.
        QTest::newRow("beyond the cap the rest is cut") << QByteArray(65, '\x00') + QByteArray(400, '\x11')
                                                       << QStringList(64, QStringLiteral("00")).join(QLatin1Char(' '))
                                                              + QStringLiteral(" \u2026");
    }

    void valuesShowAsCappedHex()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        QCOMPARE(scooterHexText(value), text);
    }

    void capabilitiesLine_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("notify");
        // Tells a missing value from an empty one: when false, the test passes nullopt and the
        // value column is ignored.
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("line");
        QTest::newRow("all three, joined by middle dots")
            << "en" << true << true << true << false << QString() << QStringLiteral("Capabilities: R\u00B7W\u00B7N");
        QTest::newRow("write alone") << "en" << false << true << false << false << QString()
                                     << QStringLiteral("Capabilities: W");
        QTest::newRow("none is an en dash") << "en" << false << false << false << false << QString()
                                            << QStringLiteral("Capabilities: \u2013");
        // A dot without spaces joins the flags, a dot with spaces sets off the value.
        QTest::newRow("a value follows the flags")
            << "en" << true << false << true << true << "01 AB"
            << QStringLiteral("Capabilities: R\u00B7N \u00B7 Last value: 01 AB");
        QTest::newRow("an empty value shows its label with nothing after")
            << "en" << true << false << false << true << "" << QStringLiteral("Capabilities: R \u00B7 Last value: ");
        QTest::newRow("in German") << "de" << false << false << true << true << "57"
                                   << QStringLiteral("Fähigkeiten: N \u00B7 Letzter Wert: 57");
    }

    void capabilitiesLine()
    {
        QFETCH(QString, language);
        QFETCH(bool, read);
        QFETCH(bool, write);
        QFETCH(bool, notify);
        QFETCH(bool, hasValue);
        QFETCH(QString, value);
        QFETCH(QString, line);
        TestPlatform p = TestPlatform::install();
        // Has to come before the line is built, since the labels are looked up in this language.
        p.setLanguage(language);
        const ScooterCharacteristicInfo info{QStringLiteral("180F"), QStringLiteral("2A19"), read, write, notify};
        QCOMPARE(scooterCapabilitiesLine(info, hasValue ? std::optional<QString>(value) : std::nullopt), line);
    }

    void deviceLabel()
    {
        const QUuid id(QStringLiteral("{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"));
        const QString idText = QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
        // A name is taken as it is, blanks included, even if it holds nothing else. Only a null
        // string or a missing name falls back to the identifier, in upper case and without braces.
        QCOMPARE(scooterDeviceLabel({QStringLiteral("  Ninebot "), id, -50}), QStringLiteral("  Ninebot "));
        QCOMPARE(scooterDeviceLabel({QStringLiteral("   "), id, -50}), QStringLiteral("   "));
        QCOMPARE(scooterDeviceLabel({QString(), id, -50}), idText);
        QCOMPARE(scooterDeviceLabel({std::nullopt, id, -50}), idText);
    }

    void uuidTexts_data()
    {
        QTest::addColumn<QUuid>("uuid");
        QTest::addColumn<QString>("text");
        QTest::newRow("a 16-bit number on the base UUID")
            << QUuid(QStringLiteral("{0000180a-0000-1000-8000-00805f9b34fb}")) << "180A";
        QTest::newRow("a 32-bit number on the base UUID")
            << QUuid(QStringLiteral("{12345678-0000-1000-8000-00805f9b34fb}")) << "12345678";
        // Padding stops at four digits: 0x00000001 gives 0001, while a number above 0xFFFF takes
        // all eight.
        QTest::newRow("a small number keeps four digits")
            << QUuid(QStringLiteral("{00000001-0000-1000-8000-00805f9b34fb}")) << "0001";
        // Differs from the base UUID in the last digit alone, so the 180a in front must not be
        // shortened.
        QTest::newRow("any other UUID in full, upper case")
            << QUuid(QStringLiteral("{0000180a-0000-1000-8000-00805f9b34fc}"))
            << "0000180A-0000-1000-8000-00805F9B34FC";
    }

    void uuidTexts()
    {
        QFETCH(QUuid, uuid);
        QFETCH(QString, text);
        QCOMPARE(bleUuidText(uuid), text);
    }
};

QUILLMERE_TEST_MAIN(ScooterGattTextsTest)
#include "tst_scooter_gatt_texts.moc"
