// The parts of the SOS relay that read a packet a stranger's phone handed over: the header reader,
// the packet id and the queue's admission and expiry rules.

#include "FuzzInput.h"
#include "packet/RelayPacket.h"
#include "packet/RelayTransport.h"

QUILLMERE_FUZZ_TARGET(relay_packet)
{
    const QByteArray packet = fuzzBytes(data, size);
    const std::optional<RelayPacket::Header> header = RelayPacket::header(packet);
    if (header) {
        FUZZ_EXPECT(header->keyIdHex.size() == 16);
        FUZZ_EXPECT(header->createdAt >= 0 && header->createdAt <= 0xFFFFFFFFLL);
    } else {
        FUZZ_EXPECT(packet.size() != RelayPacket::length || packet.at(0) != 1);
    }

    // Admission around the packet's own creation time, where the window edges lie.
    RelayTransport::Queue queue;
    const double created = header ? double(header->createdAt) : 0.0;
    for (const double offset : {-121.0, -120.0, 0.0, 1800.0, 1800.5, 2401.0}) {
        const bool admitted = queue.offer(packet, created + offset);
        FUZZ_EXPECT(!admitted || header);
    }
    FUZZ_EXPECT(queue.entries.size() <= RelayTransport::maxEntries);
    return 0;
}
