/*
 * Checks the binary relay packet from both ends: packets are built with a device key for signing
 * and a server key for sealing, then read or opened again and compared with fixed bytes. Tests
 * with a `_data` partner run once per row of its table, and the class has no fields, so tests pass
 * nothing on through it. Three outcomes are kept apart: an unusable position is still written, as
 * a marker; a wrong length or a time past the field's range throws PacketError; a bad server key
 * throws CryptoError. The last tests go below the packet, to signatures, curve points and key
 * derivation.
 */
#include "PacketFixture.h"
#include "TestRunner.h"

#include "localserver/RelayPacketOpening.h"

#include <QTest>

#include <cmath>
#include <limits>

// Table columns and QFETCH pass values through Qt's meta-type system, so the optional position has
// to be known to it before the tables below use it.
Q_DECLARE_METATYPE(std::optional<RelayPacket::Location>)

class RelayPacketTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layoutAndRoundTrip();
    void withoutPositionSealsTheMarker();
    void positionFields_data();
    void positionFields();
    void creationTime_data();
    void creationTime();
    void refusesWrongLengths_data();
    void refusesWrongLengths();
    void serverKeyOffTheCurveIsNotInvalidInput();
    void header_data();
    void header();
    void freshEphemeralKeysChangeEverythingButTheHeader();
    void everySingleBitFlipIsRejected();
    void ourSignaturesAlwaysHaveTheLowS();
    void publicKeysOffTheCurveAreRefused_data();
    void publicKeysOffTheCurveAreRefused();
    void keyDerivationKeepsNothingFromOneCallToTheNext();
};

void RelayPacketTest::layoutAndRoundTrip()
{
    const PacketFixture f;
    // The fix is 12 s older than the whole creation second. The extra 0.4 s passed to build is
    // dropped, so the age comes back as exactly 12.
    const RelayPacket::Location fix{48.20823, 16.37382, 8, 1'700'000'000'000 - 12'000};
    const QByteArray packet = f.build(1'700'000'000.4, fix, true);

    QCOMPARE(packet.size(), 171);
    // The readable header is 14 bytes: version 01, flag byte 01 for automatic, the 8-byte key id,
    // and the creation second in big-endian order, where 6553f100 is 1,700,000,000.
    QCOMPARE(packet.left(14).toHex(), QByteArray("0101") + f.keyId.toHex() + QByteArray("6553f100"));
    // The ephemeral public key follows the header; 0x04 is the prefix of an uncompressed curve
    // point.
    QCOMPARE(quint8(packet.at(14)), quint8(0x04));
    QVERIFY(RelayPacketOpening::signatureValid(packet, f.device));
    const std::optional<RelayPacketOpening::Opened> opened = RelayPacketOpening::open(packet, f.server);
    QVERIFY(opened && opened->position);
    // Coordinates are stored as whole hundred-thousandths of a degree. 48.20823 becomes 4820823,
    // so a value with five decimals survives the round trip.
    QCOMPARE(opened->position->latitude, 48.20823);
    QCOMPARE(opened->position->longitude, 16.37382);
    QCOMPARE(opened->position->accuracyMeters, 8);
    QCOMPARE(opened->position->ageSeconds, 12);
    QCOMPARE(RelayPacket::info(), QByteArray("quillmere-relay-v1"));
}

// A packet without a position still seals 12 bytes, so its length does not change. The marker
// 7fffffff sits in the latitude field, where it cannot be mistaken for a fix: 90 degrees is only
// 9,000,000.
void RelayPacketTest::withoutPositionSealsTheMarker()
{
    const PacketFixture f;
    QCOMPARE(f.plainOf(f.build(1'700'000'000)).toHex(), QByteArray("7fffffff0000000000000000"));
    QVERIFY(!RelayPacketOpening::open(f.build(1'700'000'000), f.server)->position);
}

// The expected text is the sealed plaintext in hex: latitude and longitude as signed 4-byte
// numbers, then accuracy in metres and age in seconds as unsigned 2-byte numbers, all big-endian.
void RelayPacketTest::positionFields_data()
{
    QTest::addColumn<std::optional<RelayPacket::Location>>("location");
    QTest::addColumn<QByteArray>("plainHex");

    // Created at 1,700,000,000.9 s, which the packet keeps as 1,700,000,000.
    constexpr qint64 second = 1'700'000'000'000;
    // Returns the optional itself, because a value streamed into a row must have exactly the type
    // its column was declared with.
    const auto at = [](double lat, double lon, double accuracy, qint64 capturedAtMs) {
        return std::optional<RelayPacket::Location>(RelayPacket::Location{lat, lon, accuracy, capturedAtMs});
    };
    // The halves show the rounding rule on both sides of zero; fffffffd is -3 in two's complement.
    QTest::newRow("a scaled -2.5 goes away from zero to -3, 2.5 to 3")
        << at(-2.5 / 100000, 2.5 / 100000, 0, second) << QByteArray("fffffffd" "00000003" "0000" "0000");
    QTest::newRow("a scaled 2.4 rounds to 2")
        << at(2.4 / 100000, 2.4 / 100000, 0, second) << QByteArray("00000002" "00000002" "0000" "0000");
    QTest::newRow("accuracy 12.5 m is written as 13")
        << at(0, 0, 12.5, second) << QByteArray("00000000" "00000000" "000d" "0000");
    // The value is clamped, not wrapped: keeping just the low 16 bits of 70000 would claim an
    // accuracy of 4464 m.
    QTest::newRow("accuracy 70000 m is held at 65535")
        << at(0, 0, 70000, second) << QByteArray("00000000" "00000000" "ffff" "0000");
    // The age counts from the written second, not from the time passed in: 29.8 s rounds to 30
    // (001e), while counting from the .9 would give 30.7 s and round to 31.
    QTest::newRow("a fix 29.8 s before the whole creation second is 30 s old")
        << at(0, 0, 0, second - 29'800) << QByteArray("00000000" "00000000" "0000" "001e");
    QTest::newRow("a fix 0.4 s after the whole creation second is 0 s old")
        << at(0, 0, 0, second + 400) << QByteArray("00000000" "00000000" "0000" "0000");
    // 20 hours are 72,000 s, more than the 2-byte age field can hold.
    QTest::newRow("a fix 20 hours old is held at 65535 s")
        << at(0, 0, 0, second - 72'000'000) << QByteArray("00000000" "00000000" "0000" "ffff");
    // One unusable value discards the whole fix. The marker replaces the latitude and the other
    // fields become zero, so the valid 48.2 and 16.4 leave no trace in the plaintext.
    QTest::newRow("a negative accuracy is no fix at all")
        << at(48.2, 16.4, -1, second) << QByteArray("7fffffff" "00000000" "0000" "0000");
    // Every ordered comparison with NaN is false, so a test for `accuracy < 0` alone would let
    // this value through.
    QTest::newRow("an unknown accuracy is no fix at all")
        << at(48.2, 16.4, std::numeric_limits<double>::quiet_NaN(), second)
        << QByteArray("7fffffff" "00000000" "0000" "0000");
    QTest::newRow("a latitude beyond the pole is no fix at all")
        << at(91, 16.4, 5, second) << QByteArray("7fffffff" "00000000" "0000" "0000");
    QTest::newRow("an infinite longitude is no fix at all")
        << at(48.2, std::numeric_limits<double>::infinity(), 5, second)
        << QByteArray("7fffffff" "00000000" "0000" "0000");
}

// Each row is sealed with fresh input and opened again, so the comparison covers the plaintext
// that really travels in the packet.
void RelayPacketTest::positionFields()
{
    QFETCH(std::optional<RelayPacket::Location>, location);
    QFETCH(QByteArray, plainHex);
    const PacketFixture f;
    QCOMPARE(f.plainOf(f.build(1'700'000'000.9, location)).toHex(), plainHex);
}

// Values below the field's range, and NaN, are written as 0 instead of being refused. The upper
// limit applies after the fraction is dropped: 4294967295.7 still fits in 32 bits, while
// 4294967296 is refused in the next table.
void RelayPacketTest::creationTime_data()
{
    QTest::addColumn<double>("createdAt");
    QTest::addColumn<qint64>("written");

    QTest::newRow("a fraction of 0.9 s is dropped, not rounded") << 1'700'000'000.9 << qint64(1'700'000'000);
    QTest::newRow("before 1970 is written as 0") << -5.0 << qint64(0);
    QTest::newRow("not a number is written as 0") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
    QTest::newRow("the field's last second") << 4294967295.7 << qint64(4294967295);
}

void RelayPacketTest::creationTime()
{
    QFETCH(double, createdAt);
    QFETCH(qint64, written);
    const PacketFixture f;
    QCOMPARE(RelayPacket::header(f.build(createdAt))->createdAt, written);
}

// Each row has one wrong value and leaves the others valid, so the exception can only come from
// that value. The packet takes the raw 64-byte signature; the 72-byte row stands for the longer
// DER encoding of the same kind of signature.
void RelayPacketTest::refusesWrongLengths_data()
{
    QTest::addColumn<int>("keyIdLength");
    QTest::addColumn<int>("signatureLength");
    QTest::addColumn<double>("createdAt");

    QTest::newRow("a key id of 7 bytes") << 7 << 64 << 1e9;
    QTest::newRow("a key id of 9 bytes") << 9 << 64 << 1e9;
    QTest::newRow("a signature of 63 bytes") << 8 << 63 << 1e9;
    QTest::newRow("a signature of 65 bytes") << 8 << 65 << 1e9;
    QTest::newRow("a DER signature of 72 bytes") << 8 << 72 << 1e9;
    QTest::newRow("a creation time past the field's range") << 8 << 64 << 4294967296.0;
}

void RelayPacketTest::refusesWrongLengths()
{
    QFETCH(int, keyIdLength);
    QFETCH(int, signatureLength);
    QFETCH(double, createdAt);
    const PacketFixture f;
    int signCalls = 0;
    const RelayPacket::Signer sign = [&](const QByteArray &) {
        ++signCalls;
        return QByteArray(signatureLength, 's');
    };
    QVERIFY_THROWS_EXCEPTION(RelayPacket::PacketError,
                             RelayPacket::build(QByteArray(keyIdLength, 'k'), createdAt, false, std::nullopt,
                                                f.server.publicX963(), sign, P256Key::generate()));
    // A wrong key id has to be refused before the device key is used. In the signature rows the
    // signer must run first, as its result is what is wrong.
    if (keyIdLength != 8)
        QCOMPARE(signCalls, 0);
}

// A damaged server key is reported as CryptoError, so a caller can tell it from the PacketError
// that invalid packet fields raise.
void RelayPacketTest::serverKeyOffTheCurveIsNotInvalidInput()
{
    const PacketFixture f;
    QByteArray offCurve = f.server.publicX963();
    // In the 65-byte form, byte 0 is the prefix, 1 to 32 are X and 33 to 64 are Y, so this changes
    // the last byte of Y and leaves the length and prefix valid.
    offCurve[64] = char(offCurve.at(64) ^ 1);
    QVERIFY_THROWS_EXCEPTION(CryptoError, RelayPacket::build(f.keyId, 1e9, false, std::nullopt, offCurve, f.signer(),
                                                             P256Key::generate()));
}

// Reading a header requires exactly 171 bytes and version 1. Of the flag byte only the lowest bit
// counts: 3 (binary 11) reads as automatic, 2 (binary 10) does not.
void RelayPacketTest::header_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<bool>("automatic");

    QByteArray valid = headerOnlyPacket(1'700'000'000);
    QTest::newRow("171 bytes of version 1") << valid << true << false;
    QTest::newRow("170 bytes") << valid.left(170) << false << false;
    QTest::newRow("172 bytes") << valid + 'x' << false << false;
    QByteArray version0 = valid;
    version0[0] = 0;
    QTest::newRow("version 0") << version0 << false << false;
    QByteArray version2 = valid;
    version2[0] = 2;
    QTest::newRow("version 2") << version2 << false << false;
    QByteArray three = valid;
    three[1] = 3;
    QTest::newRow("an odd flag byte reads as automatic") << three << true << true;
    QByteArray two = valid;
    two[1] = 2;
    QTest::newRow("an even flag byte reads as not automatic") << two << true << false;
}

void RelayPacketTest::header()
{
    QFETCH(QByteArray, packet);
    QFETCH(bool, reads);
    QFETCH(bool, automatic);
    // This key id has a leading zero digit, a zero byte and bytes above 7f, so lost padding, an
    // early string end or sign extension would show in the hex text. Eight bytes replace eight,
    // which keeps the length valid.
    if (reads)
        packet.replace(2, 8, QByteArray::fromHex("01AB00FF10203040"));
    const std::optional<RelayPacket::Header> header = RelayPacket::header(packet);
    QCOMPARE(header.has_value(), reads);
    if (!reads)
        return;
    QCOMPARE(header->automatic, automatic);
    QCOMPARE(header->keyIdHex, QStringLiteral("01ab00ff10203040"));
    QCOMPARE(header->createdAt, qint64(1'700'000'000));
}

void RelayPacketTest::freshEphemeralKeysChangeEverythingButTheHeader()
{
    const PacketFixture f;
    const RelayPacket::Location fix{48.2, 16.4, 5, 1'700'000'000'000};
    const QByteArray first = f.build(1'700'000'000, fix);
    const QByteArray second = f.build(1'700'000'000, fix);
    // Version, flag, key id and creation second come straight from the inputs, which are the same
    // for both builds.
    QCOMPARE(first.left(14), second.left(14));
    QCOMPARE(RelayPacket::header(first), RelayPacket::header(second));
    for (int i = 14; i < 171; i += 13)
        QVERIFY2(first.mid(i, 13) != second.mid(i, 13), qPrintable(QStringLiteral("bytes from %1").arg(i)));
}

void RelayPacketTest::everySingleBitFlipIsRejected()
{
    const PacketFixture f;
    const QByteArray packet = f.build(1'700'000'000, RelayPacket::Location{48.2, 16.4, 5, 1'700'000'000'000});
    // The untouched packet has to pass both checks first; otherwise the loop would succeed without
    // proving anything.
    QVERIFY(RelayPacketOpening::signatureValid(packet, f.device));
    QVERIFY(RelayPacketOpening::open(packet, f.server));
    for (int bit = 0; bit < 171 * 8; ++bit) {
        QByteArray flipped = packet;
        // Bits are counted from the lowest of each byte: bit 13 is byte 1, mask 0x20. Over 171
        // bytes this makes 1368 variants, each differing from the original in one bit.
        flipped[bit / 8] = char(flipped.at(bit / 8) ^ (1 << (bit % 8)));
        // A packet counts as accepted only if the signature holds and the sealed part opens, so a
        // flip may be caught by either check.
        const bool accepted = RelayPacketOpening::signatureValid(flipped, f.device)
                              && RelayPacketOpening::open(flipped, f.server).has_value();
        QVERIFY2(!accepted, qPrintable(QStringLiteral("bit %1 of byte %2").arg(bit % 8).arg(bit / 8)));
    }
}

// n / 2 of P-256's group order, rounded down, big-endian: the largest low s.
void RelayPacketTest::ourSignaturesAlwaysHaveTheLowS()
{
    // For ECDSA both s and n - s verify with the same r. Choosing the one that is at most n / 2
    // leaves a single form of each signature.
    const QByteArray largestLowS =
        QByteArray::fromHex("7FFFFFFF800000007FFFFFFFFFFFFFFFDE737D56D38BCF4279DCE5617E3192A8");
    const PacketFixture f;
    // Half of all signatures have a high s before it is chosen: 200 in a row cannot pass by chance.
    for (int n = 0; n < 200; ++n) {
        const QByteArray data = QByteArray::number(n).repeated(9);
        const QByteArray signature = f.device.signRaw(data);
        // The raw form is r and then s, 32 bytes each, which is why s is read from byte 32 on.
        QCOMPARE(signature.size(), 64);
        // Big-endian numbers of one length compare as their bytes do.
        QVERIFY2(signature.mid(32) <= largestLowS, qPrintable(QString::number(n)));
        // Replacing s by n - s must leave a signature that still verifies.
        QVERIFY(f.device.verifyRaw(data, signature));
    }
}

// The rows break one property at a time where possible: the curve equation, the coordinate range
// or the format prefix. X and Y zero fail the equation because the curve's constant term is not
// zero.
void RelayPacketTest::publicKeysOffTheCurveAreRefused_data()
{
    QTest::addColumn<QByteArray>("x963");
    const QByteArray valid = P256Key::generate().publicX963();
    QByteArray yChanged = valid;
    yChanged[64] = char(yChanged.at(64) ^ 1);
    QByteArray xChanged = valid;
    xChanged[1] = char(xChanged.at(1) ^ 0x80);
    // The field's prime as X: a coordinate outside the field.
    const QByteArray prime = QByteArray::fromHex("FFFFFFFF00000001000000000000000000000000FFFFFFFFFFFFFFFFFFFFFFFF");
    QTest::newRow("Y changed") << yChanged;
    QTest::newRow("X changed") << xChanged;
    QTest::newRow("X and Y zero") << QByteArray(1, 0x04) + QByteArray(64, '\0');
    QTest::newRow("X the field's prime") << QByteArray(1, 0x04) + prime + valid.mid(33);
    QTest::newRow("not uncompressed") << QByteArray(1, 0x05) + valid.mid(1);
}

// The refusal has to come when the key is imported, before anything can be computed with the
// point.
void RelayPacketTest::publicKeysOffTheCurveAreRefused()
{
    QFETCH(QByteArray, x963);
    QVERIFY_THROWS_EXCEPTION(CryptoError, P256Key::fromPublic(x963));
}

// HKDF keeps a context per thread: the vectors of RFC 5869 (cases 1 to 3, the third without salt
// and information), one after another and again, show that no call takes anything of the one before.
void RelayPacketTest::keyDerivationKeepsNothingFromOneCallToTheNext()
{
    struct Case
    {
        QByteArray secret, salt, info, expected;
    };
    const QByteArray ikm(22, '\x0b');
    QByteArray longSecret, longSalt, longInfo;
    // Fills three runs of 80 bytes: 00 to 4f for the secret, 60 to af for the salt and b0 to ff
    // for the information.
    for (int i = 0; i < 80; ++i) {
        longSecret.append(char(i));
        longSalt.append(char(0x60 + i));
        longInfo.append(char(0xb0 + i));
    }
    const Case cases[] = {
        {ikm, QByteArray::fromHex("000102030405060708090a0b0c"), QByteArray::fromHex("f0f1f2f3f4f5f6f7f8f9"),
         "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
        {longSecret, longSalt, longInfo,
         "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09da3275600c2f09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87"},
        {ikm, {}, {}, "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
    };
    // The case without salt and information directly follows the one with the longest, so
    // leftovers would change its result. The second round also runs the first case after the
    // third.
    for (int round = 0; round < 2; ++round) {
        // The output length is taken from the expected hex text, two digits a byte: 42, 82 and 42
        // bytes. The 82 bytes need three SHA-256 blocks of 32.
        for (const Case &c : cases)
            QCOMPARE(Crypto::hkdfSha256(c.secret, c.salt, c.info, int(c.expected.size() / 2)).toHex(), c.expected);
    }
}

QUILLMERE_TEST_GUILESS_MAIN(RelayPacketTest)
#include "tst_relay_packet.moc"
