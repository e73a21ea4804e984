/*
 * Keeps the packets a phone carries and turns them into stored JSON and into Bluetooth frames.
 * Admission runs prune, window test, duplicate test and insertion in that order, and pruning
 * applies the same window test as admission. The `seen` map is kept apart from `entries`, so a
 * packet that was pushed out or has expired is still recognised and not taken in again while its
 * id is remembered. Both readers, for JSON and for frames, refuse malformed input as a whole
 * instead of returning part of it.
 */
#include "RelayTransport.h"

#include "RelayPacket.h"
#include "crypto/Symmetric.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace RelayTransport {

namespace {

// A packet whose header reads and whose creation lies within its window at `now`.
bool isCarried(const QByteArray &packet, double now)
{
    const std::optional<RelayPacket::Header> header = RelayPacket::header(packet);
    if (!header)
        return false;
    const double created = double(header->createdAt);
    if (created > now + earliestBeforeCreation)
        return false;
    const double age = now - created;
    // A NaN `now` passes the comparison above, because comparisons with NaN are false, and is
    // turned away here.
    return !std::isnan(age) && age <= latestAfterCreation;
}

} // namespace

QString packetId(const QByteArray &packet)
{
    return QString::fromLatin1(Crypto::sha256(packet).toHex());
}

bool Queue::offer(const QByteArray &packet, double now)
{
    prune(now);
    if (!isCarried(packet, now))
        return false;
    const QString id = packetId(packet);
    if (seen.contains(id))
        return false;
    seen.insert(id, now);
    entries.append(packet);
    // Drops by order of admission, not of creation: a seventh packet pushes out the first one
    // admitted. Its id stays in `seen`, so offering it again does not bring it back.
    while (entries.size() > maxEntries)
        entries.removeFirst();
    return true;
}

void Queue::prune(double now)
{
    entries.removeIf([now](const QByteArray &packet) { return !isCarried(packet, now); });
    // An admission time after `now` stays.
    for (auto entry = seen.begin(); entry != seen.end();) {
        // An id must outlive its packet's window. A packet admitted 120 s before its creation time
        // expires 1920 s after admission, well before its id goes at 2400 s.
        if (now - entry.value() > seenLifetime)
            entry = seen.erase(entry);
        else
            ++entry;
    }
}

QByteArray Queue::toJson() const
{
    QJsonArray storedEntries;
    for (const QByteArray &packet : entries)
        storedEntries.append(QString::fromLatin1(packet.toBase64()));
    QJsonObject storedSeen;
    // An admission at 978307300 is stored as 100; fromJson() adds the offset back.
    for (auto entry = seen.cbegin(); entry != seen.cend(); ++entry)
        storedSeen.insert(entry.key(), entry.value() - storedEpochOffset);
    return QJsonDocument(QJsonObject{{QStringLiteral("entries"), storedEntries}, {QStringLiteral("seen"), storedSeen}})
        .toJson(QJsonDocument::Compact);
}

std::optional<Queue> Queue::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue storedEntries = object.value(QStringLiteral("entries"));
    const QJsonValue storedSeen = object.value(QStringLiteral("seen"));
    if (!storedEntries.isArray() || !storedSeen.isObject())
        return std::nullopt;
    Queue queue;
    for (const QJsonValue &entry : storedEntries.toArray()) {
        if (!entry.isString())
            return std::nullopt;
        const QByteArray::FromBase64Result decoded =
            QByteArray::fromBase64Encoding(entry.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        // Entries are decoded but not judged here; the next offer() or prune() drops those that
        // are unreadable or out of their window.
        queue.entries.append(decoded.decoded);
    }
    const QJsonObject seenObject = storedSeen.toObject();
    for (auto entry = seenObject.constBegin(); entry != seenObject.constEnd(); ++entry) {
        if (!entry.value().isDouble())
            return std::nullopt;
        queue.seen.insert(entry.key(), entry.value().toDouble() + storedEpochOffset);
    }
    return queue;
}

QByteArray encode(const QList<QByteArray> &packets)
{
    // The count byte is reserved first and filled in after the loop, since packets of the wrong
    // length are skipped and do not count.
    QByteArray frame(1, '\0');
    int count = 0;
    for (const QByteArray &packet : packets) {
        if (packet.size() != RelayPacket::length)
            continue;
        frame.append(packet);
        if (++count == maxPacketsPerFrame)
            break;
    }
    frame[0] = char(count);
    return frame;
}

QList<QByteArray> decode(const QByteArray &frame)
{
    if (frame.isEmpty())
        return {};
    // The cast keeps a byte of 0x80 or more from reading as a negative count where char is signed.
    const int count = quint8(frame.at(0));
    // The size must match exactly: 1 byte for no packets, 172 for one, 343 for two. A cut or
    // padded frame yields nothing.
    if (count > maxPacketsPerFrame || frame.size() != 1 + RelayPacket::length * count)
        return {};
    QList<QByteArray> packets;
    for (int i = 0; i < count; ++i)
        packets.append(frame.mid(1 + RelayPacket::length * i, RelayPacket::length));
    return packets;
}

} // namespace RelayTransport
