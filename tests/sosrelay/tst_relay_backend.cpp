#include "PacketFixture.h"
#include "RelayFixture.h"
#include "TestRunner.h"

#include "localserver/RelayPacketOpening.h"

#include <QTest>

namespace {

const QString relayAlertFunction = QStringLiteral("relaySafetyAlert");

// The order n of P-256's group, big-endian.
QByteArray p256Order()
{
    return QByteArray::fromHex("FFFFFFFF00000000FFFFFFFFFFFFFFFFBCE6FAADA7179E84F3B9CAC2FC632551");
}

// The packet with the signature's s (its last 32 bytes) replaced by `s`.
QByteArray withSignatureS(QByteArray packet, const QByteArray &s)
{
    packet.replace(RelayPacket::length - 32, 32, s);
    return packet;
}

// n - s of a 32-byte big-endian s: the signature's other valid form.
QByteArray mirroredS(const QByteArray &packet)
{
    const QByteArray n = p256Order();
    const QByteArray s = packet.right(32);
    QByteArray difference(32, '\0');
    int borrow = 0;
    for (int i = 31; i >= 0; --i) {
        int digit = int(quint8(n.at(i))) - int(quint8(s.at(i))) - borrow;
        borrow = digit < 0 ? 1 : 0;
        difference[i] = char(digit + 256 * borrow);
    }
    return difference;
}

} // namespace

// The backend's side of a handed-in packet: what it delivers, what it refuses, and that a packet is
// delivered once whatever form its signature takes.
class RelayBackendTest : public QObject
{
    Q_OBJECT

private:
    // The rider's device key enrolled with the backend, and packets signed with it.
    struct EnrolledDevice
    {
        RelayFixture &f;
        P256Key device = P256Key::generate();
        QByteArray keyId;
        QByteArray serverKey;

        explicit EnrolledDevice(RelayFixture &fixture, QString owner = {}) : f(fixture)
        {
            const QVariantMap request{
                {QStringLiteral("publicKey"), QString::fromLatin1(device.publicX963().toBase64())}};
            const QVariantMap answer =
                awaitTask(f.p.functions->callAs(CallContext{owner.isEmpty() ? f.uid : owner, {}, true},
                                                QStringLiteral("registerSafetyRelayKey"), request))
                    .toMap();
            keyId = QByteArray::fromHex(answer.value(QStringLiteral("keyId")).toString().toLatin1());
            serverKey = QByteArray::fromBase64(answer.value(QStringLiteral("serverPublicKey")).toString().toLatin1());
        }

        QByteArray packet() const
        {
            const P256Key key = device;
            return RelayPacket::build(keyId, double(f.p.clock->nowMs()) / 1000.0, false, std::nullopt, serverKey,
                                      [key](const QByteArray &data) { return key.signRaw(data); }, P256Key::generate());
        }
    };

    // What "relaySafetyAlert" answers when another rider hands `packet` in.
    static QVariantMap handIn(RelayFixture &f, const QByteArray &packet)
    {
        return awaitTask(f.p.functions->callAs(CallContext{QStringLiteral("carrier"), {}, true}, relayAlertFunction,
                                               {{QStringLiteral("packet"), QString::fromLatin1(packet.toBase64())}}))
            .toMap();
    }

    static int refusalOf(RelayFixture &f, const QByteArray &packet)
    {
        try {
            handIn(f, packet);
        } catch (const BackendError &error) {
            return error.code();
        }
        return -1;
    }

private Q_SLOTS:
    void aCopyWithAnotherSignatureIsTheSamePacket_data()
    {
        QTest::addColumn<int>("copyKind");
        QTest::newRow("the same bytes") << 0;
        QTest::newRow("s replaced by n - s") << 1;
        QTest::newRow("the same bytes signed again") << 2;
    }

    // After the rider tapped "I am safe", a copy of the delivered packet must not raise a new
    // incident (and a new mail to the contacts): it answers as the delivery it repeats.
    void aCopyWithAnotherSignatureIsTheSamePacket()
    {
        QFETCH(int, copyKind);
        RelayFixture f;
        const EnrolledDevice rider(f);
        const QByteArray packet = rider.packet();
        const QVariantMap first = handIn(f, packet);
        QCOMPARE(first.value(QStringLiteral("duplicate")).toBool(), false);
        QCOMPARE(f.triggers.size(), 1);

        QByteArray copy = packet;
        if (copyKind == 1)
            copy = withSignatureS(packet, mirroredS(packet));
        if (copyKind == 2) {
            const QByteArray signedBytes = packet.left(RelayPacket::signedLength);
            copy = signedBytes + rider.device.signRaw(signedBytes);
        }
        QCOMPARE(copy.size(), RelayPacket::length);
        QVERIFY(copyKind == 0 || copy != packet);
        // The copy is a valid signature of the packet: only the packet's identity stops it.
        QVERIFY(RelayPacketOpening::signatureValid(copy, rider.device));

        f.p.clock->advance(600'000);
        const QVariantMap again = handIn(f, copy);
        QCOMPARE(again.value(QStringLiteral("delivered")).toBool(), true);
        QCOMPARE(again.value(QStringLiteral("duplicate")).toBool(), true);
        QCOMPARE(again.value(QStringLiteral("incidentId")), first.value(QStringLiteral("incidentId")));
        QCOMPARE(f.triggers.size(), 1);
    }

    // Numbers that no signature holds, written where r or s stands: refused, and nothing raised.
    void aSignatureOutOfRangeIsRefused_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("value");
        const int r = RelayPacket::signedLength;
        const int s = RelayPacket::length - 32;
        QTest::newRow("s = 0") << s << QByteArray(32, '\0');
        QTest::newRow("r = 0") << r << QByteArray(32, '\0');
        QTest::newRow("s = n") << s << p256Order();
        QTest::newRow("r = n") << r << p256Order();
        QTest::newRow("s = 2^256 - 1") << s << QByteArray(32, char(0xff));
    }

    void aSignatureOutOfRangeIsRefused()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, value);
        RelayFixture f;
        const EnrolledDevice rider(f);
        QByteArray packet = rider.packet();
        packet.replace(offset, 32, value);
        QCOMPARE(refusalOf(f, packet), int(BackendCode::PermissionDenied));
        QVERIFY(f.triggers.isEmpty());
    }

    void aWithdrawalDropsOnlyTheKeyItNames_data()
    {
        // Which key the rider's withdrawal names, and which phones' packets are still raised after it
        // (this phone, her other phone, another rider's phone); an empty list: the request is refused.
        QTest::addColumn<QString>("named");
        QTest::addColumn<QList<bool>>("raised");
        QTest::newRow("its own key goes, her other phone's stays") << QStringLiteral("this") << QList<bool>{false, true, true};
        QTest::newRow("the same key in upper case") << QStringLiteral("THIS") << QList<bool>{false, true, true};
        QTest::newRow("another rider's key stays") << QStringLiteral("stranger") << QList<bool>{true, true, true};
        QTest::newRow("a key never enrolled drops nothing") << QStringLiteral("0011223344556677") << QList<bool>{true, true, true};
        QTest::newRow("no key named drops nothing") << QString() << QList<bool>{true, true, true};
        QTest::newRow("a key id of 15 digits is refused") << QStringLiteral("001122334455667") << QList<bool>();
        QTest::newRow("a key id that is no hex is refused") << QStringLiteral("00112233445566zz") << QList<bool>();
    }

    void aWithdrawalDropsOnlyTheKeyItNames()
    {
        QFETCH(QString, named);
        QFETCH(QList<bool>, raised);
        RelayFixture f;
        const EnrolledDevice thisPhone(f);
        const EnrolledDevice otherPhone(f);
        const EnrolledDevice strangersPhone(f, QStringLiteral("stranger-uid"));
        QString keyId = named;
        if (named.compare(QStringLiteral("this"), Qt::CaseInsensitive) == 0) {
            keyId = QString::fromLatin1(thisPhone.keyId.toHex());
            keyId = named == QStringLiteral("THIS") ? keyId.toUpper() : keyId;
        }
        if (named == QStringLiteral("stranger"))
            keyId = QString::fromLatin1(strangersPhone.keyId.toHex());
        QVariantMap request;
        if (!keyId.isEmpty())
            request.insert(QStringLiteral("keyId"), keyId);
        int code = -1;
        try {
            awaitTask(f.p.functions->callAs(CallContext{f.uid, {}, true}, QStringLiteral("unregisterSafetyRelayKeys"), request));
        } catch (const BackendError &error) {
            code = error.code();
        }
        QCOMPARE(code, raised.isEmpty() ? int(BackendCode::InvalidArgument) : -1);
        const QList<const EnrolledDevice *> phones{&thisPhone, &otherPhone, &strangersPhone};
        for (qsizetype i = 0; i < phones.size(); ++i) {
            const bool expected = raised.isEmpty() || raised.at(i);
            QCOMPARE(refusalOf(f, phones.at(i)->packet()), expected ? -1 : int(BackendCode::NotFound));
        }
    }
};

QUILLMERE_TEST_GUILESS_MAIN(RelayBackendTest)
#include "tst_relay_backend.moc"
