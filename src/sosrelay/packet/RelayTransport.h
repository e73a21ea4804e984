#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The packets a phone carries for other riders, and the frame of the readable Bluetooth
// characteristic: one count byte (0, 1 or 2) and that many 171-byte packets, at most 343 bytes.
// Nothing here opens a packet; the queue judges packets by their plain header alone.
namespace RelayTransport {

constexpr int maxPacketsPerFrame = 2;
constexpr int maxEntries = 6;
constexpr double earliestBeforeCreation = 120;  // seconds a packet may lie in the future
constexpr double latestAfterCreation = 1800;    // seconds a packet stays worth carrying
constexpr double seenLifetime = 2400;           // seconds an admitted id is remembered
// Seconds from 1970 to 2001-01-01, the epoch of the stored admission times.
constexpr double storedEpochOffset = 978307200;

// The SHA-256 of the whole packet as 64 lowercase hex digits.
QString packetId(const QByteArray &packet);

// Times are seconds since 1970 (with their fraction).
struct Queue
{
    QList<QByteArray> entries;   // oldest first, at most 6
    QMap<QString, double> seen;  // packet id -> admission time

    // Prunes, then admits the packet when its header reads, it is neither more than 120 s ahead
    // nor more than 1800 s old, and its id was not seen; keeps the newest six entries.
    bool offer(const QByteArray &packet, double now);
    // Drops entries that cannot be read or are out of their window, and ids older than 2400 s.
    void prune(double now);

    // The stored JSON form: {"entries": [base64...], "seen": {id: seconds since 2001}}.
    QByteArray toJson() const;
    // None when either key is missing or a value has the wrong kind.
    static std::optional<Queue> fromJson(const QByteArray &json);

    bool operator==(const Queue &) const = default;
};

// The frame of the first two 171-byte packets of `packets`, in their order; others are skipped.
QByteArray encode(const QList<QByteArray> &packets);
// The packets of a well-formed frame; none for anything else.
QList<QByteArray> decode(const QByteArray &frame);

} // namespace RelayTransport
