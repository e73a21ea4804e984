/*
 * Checks how relay packets are queued on a phone and framed for the radio. A packet offered to the
 * queue is judged by its creation time and by the ids already seen; pruning later removes packets
 * and ids by separate time limits, and the queue can be saved as JSON and restored. Encoding packs
 * at most two packets behind a count byte, and decoding splits such a frame without judging the
 * packets. Time is passed in as seconds since 1970, so the tests need no clock.
 */
#include "PacketFixture.h"
#include "TestRunner.h"

#include "packet/RelayTransport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using RelayTransport::Queue;

namespace {

// The creation second written into the test packets; the times below are offsets from it.
constexpr qint64 created = 1'700'000'000;

} // namespace

class RelayTransportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void admissionWindow_data();
    void admissionWindow();
    void samePacketOnlyOnce();
    void keepsTheNewestSixAndRemembersTheRest();
    void pruneDropsExpiredEntriesAndIds();
    void refusedOfferStillPrunes();
    void storedFormRoundTrip();
    void storedFormRefusals_data();
    void storedFormRefusals();
    void encode_data();
    void encode();
    void decode_data();
    void decode();
};

// Both ends of the window are inclusive, from 120 s before the creation time to 1800 s after it.
// The row at 1800.5 s shows that the age is compared with its fraction: cut to whole seconds it
// would still be admitted.
void RelayTransportTest::admissionWindow_data()
{
    QTest::addColumn<double>("now");
    QTest::addColumn<bool>("admitted");

    QTest::newRow("created exactly 120 s ahead") << double(created - 120) << true;
    QTest::newRow("created 121 s ahead") << double(created - 121) << false;
    QTest::newRow("exactly 1800 s old") << double(created + 1800) << true;
    QTest::newRow("1800.5 s old") << double(created + 1800.5) << false;
    QTest::newRow("just created") << double(created) << true;
}

void RelayTransportTest::admissionWindow()
{
    QFETCH(double, now);
    QFETCH(bool, admitted);
    Queue queue;
    QCOMPARE(queue.offer(headerOnlyPacket(created), now), admitted);
    // A refused packet must leave no id behind either, or a later offer inside the window would be
    // turned down as a duplicate.
    QCOMPARE(queue.entries.size(), admitted ? 1 : 0);
    QCOMPARE(queue.seen.size(), admitted ? 1 : 0);
}

void RelayTransportTest::samePacketOnlyOnce()
{
    Queue queue;
    const QByteArray packet = headerOnlyPacket(created);
    QVERIFY(queue.offer(packet, created));
    QVERIFY(!queue.offer(packet, created + 1));
    QByteArray other = packet;
    // Byte 100 lies behind the 14-byte header, so the two packets have equal headers and differ
    // only in their content; the id has to cover that too.
    other[100] = 'y';
    QVERIFY(queue.offer(other, created + 2));
    // The refused second offer does not renew the admission time, so repeated offers cannot
    // prolong how long an id is kept.
    QCOMPARE(queue.seen.value(RelayTransport::packetId(packet)), double(created));
    QCOMPARE(RelayTransport::packetId(packet).size(), 64);
    QVERIFY(!queue.offer(QByteArray(170, 'x'), created));
}

// All seven packets have the same creation time, so the order of arrival decides which one gives
// way: 'a' leaves and 'b' to 'g' stay in order. Its id remains, which keeps 'a' from returning and
// pushing out another packet.
void RelayTransportTest::keepsTheNewestSixAndRemembersTheRest()
{
    Queue queue;
    QList<QByteArray> packets;
    for (char fill = 'a'; fill < 'a' + 7; ++fill) {
        packets.append(headerOnlyPacket(created, fill));
        QVERIFY(queue.offer(packets.last(), created));
    }
    QCOMPARE(queue.entries, packets.mid(1));
    QCOMPARE(queue.seen.size(), 7);
    QVERIFY(!queue.offer(packets.first(), created + 10));
}

// Ids must outlive their packets. One admitted 120 s before its creation time stays admissible
// until 1800 s after it, 1920 s in all, and would be taken again if its id went sooner.
void RelayTransportTest::pruneDropsExpiredEntriesAndIds()
{
    Queue queue;
    QVERIFY(queue.offer(headerOnlyPacket(created), created));
    QVERIFY(queue.offer(headerOnlyPacket(created + 1000, 'b'), created + 1000));
    queue.seen.insert(QStringLiteral("future"), created + 5000);
    QByteArray broken = headerOnlyPacket(created + 1000, 'c');
    broken[0] = 7;
    // Appended directly, because this test needs an entry with an unreadable header in the queue;
    // pruning has to drop it although its age cannot be told.
    queue.entries.append(broken);

    // The first packet is now 1800.5 s old and goes, while 'b' is 800.5 s old and stays. All three
    // ids are still held.
    queue.prune(created + 1800.5);
    QCOMPARE(queue.entries, QList<QByteArray>{headerOnlyPacket(created + 1000, 'b')});
    QCOMPARE(queue.seen.size(), 3);

    // The first id was admitted 2401 s ago and is dropped; that of 'b' is 1401 s old. An id with
    // an admission time still ahead is not treated as expired.
    queue.prune(created + 2401);
    QCOMPARE(queue.seen.size(), 2);
    QVERIFY(!queue.seen.contains(RelayTransport::packetId(headerOnlyPacket(created))));
    QVERIFY(queue.seen.contains(QStringLiteral("future")));
}

void RelayTransportTest::refusedOfferStillPrunes()
{
    Queue queue;
    QVERIFY(queue.offer(headerOnlyPacket(created), created));
    // The empty packet can never be admitted, yet the offer still clears the stored one, which is
    // 1801 s old by then.
    QVERIFY(!queue.offer(QByteArray(), created + 1801));
    QVERIFY(queue.entries.isEmpty());
}

void RelayTransportTest::storedFormRoundTrip()
{
    Queue queue;
    // The quarter second shows that fractions are stored: counted from 2001, this admission time
    // is 721,692,800.25.
    QVERIFY(queue.offer(headerOnlyPacket(created), created + 0.25));
    QVERIFY(queue.offer(headerOnlyPacket(created, 'b'), created + 3));
    const QByteArray json = queue.toJson();
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    QCOMPARE(object.keys(), (QStringList{QStringLiteral("entries"), QStringLiteral("seen")}));
    QCOMPARE(object.value(QStringLiteral("entries")).toArray().first().toString(),
             QString::fromLatin1(headerOnlyPacket(created).toBase64()));
    // Admission times count from 2001, as the stored queue's format has them.
    QCOMPARE(object.value(QStringLiteral("seen")).toObject().value(RelayTransport::packetId(headerOnlyPacket(created))).toDouble(),
             created + 0.25 - 978307200);
    // The comparison covers entries and admission times together, so reading has to add back the
    // offset that writing took off.
    QCOMPARE(Queue::fromJson(json), std::optional<Queue>(queue));
}

// One bad part refuses the whole stored queue instead of being skipped. The "**" row needs strict
// decoding: Qt's base64 decoder by default ignores illegal characters and would return an empty
// entry.
void RelayTransportTest::storedFormRefusals_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("not JSON") << QByteArray("{");
    QTest::newRow("without entries") << QByteArray(R"({"seen":{}})");
    QTest::newRow("without seen") << QByteArray(R"({"entries":[]})");
    QTest::newRow("an entry that is no text") << QByteArray(R"({"entries":[1],"seen":{}})");
    QTest::newRow("an entry that is no base64") << QByteArray(R"({"entries":["**"],"seen":{}})");
    QTest::newRow("an admission time that is no number") << QByteArray(R"({"entries":[],"seen":{"a":"x"}})");
    QTest::newRow("an array") << QByteArray("[]");
}

void RelayTransportTest::storedFormRefusals()
{
    QFETCH(QByteArray, json);
    QVERIFY(!Queue::fromJson(json));
}

void RelayTransportTest::encode_data()
{
    QTest::addColumn<QList<QByteArray>>("packets");
    QTest::addColumn<QByteArray>("frame");

    const QByteArray a = headerOnlyPacket(created, 'a');
    const QByteArray b = headerOnlyPacket(created, 'b');
    const QByteArray c = headerOnlyPacket(created, 'c');
    QTest::newRow("nothing gives the single byte 00") << QList<QByteArray>{} << QByteArray(1, '\0');
    QTest::newRow("one packet") << QList<QByteArray>{a} << QByteArray(1, '\1') + a;
    QTest::newRow("three packets give the first two") << QList<QByteArray>{a, b, c} << QByteArray(1, '\2') + a + b;
    // Unusable packets are passed over before the limit of two is applied, so the short one does
    // not take a place in the frame.
    QTest::newRow("a packet of 170 bytes is skipped") << QList<QByteArray>{a.left(170), b, c}
                                                      << QByteArray(1, '\2') + b + c;
}

void RelayTransportTest::encode()
{
    QFETCH(QList<QByteArray>, packets);
    QFETCH(QByteArray, frame);
    const QByteArray encoded = RelayTransport::encode(packets);
    QCOMPARE(encoded, frame);
    // The largest frame is the count byte and two packets: 1 + 2 * 171 = 343 bytes.
    QVERIFY(encoded.size() <= 343);
}

// The length must match the count exactly: 1 byte for 0, 172 for 1 and 343 for 2. Anything else
// gives an empty list, never a part of the packets.
void RelayTransportTest::decode_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("count");

    const QByteArray a = headerOnlyPacket(created, 'a');
    QTest::newRow("empty input") << QByteArray() << 0;
    QTest::newRow("the single byte 00") << QByteArray(1, '\0') << 0;
    QTest::newRow("one packet") << QByteArray(1, '\1') + a << 1;
    // The same packet twice counts as two; recognising duplicates is left to the queue.
    QTest::newRow("two packets") << QByteArray(1, '\2') + a + a << 2;
    QTest::newRow("a count of 3, even at the length of three") << QByteArray(1, '\3') + a + a + a << 0;
    QTest::newRow("01 with 170 bytes") << QByteArray(1, '\1') + a.left(170) << 0;
    QTest::newRow("01 with 172 bytes") << QByteArray(1, '\1') + a + 'x' << 0;
    // Only the frame is checked here. The version is judged when the header is read.
    QTest::newRow("a packet of another version is still handed on") << QByteArray(1, '\1') + QByteArray(171, '\7') << 1;
}

void RelayTransportTest::decode()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, count);
    const QList<QByteArray> packets = RelayTransport::decode(frame);
    QCOMPARE(packets.size(), count);
    // Packet i starts behind the count byte and i whole packets, so the second begins at byte 172.
    for (int i = 0; i < count; ++i)
        QCOMPARE(packets.at(i), frame.mid(1 + 171 * i, 171));
}

QUILLMERE_TEST_GUILESS_MAIN(RelayTransportTest)
#include "tst_relay_transport.moc"
