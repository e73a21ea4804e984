// The two byte strings the SOS relay parses that it did not write itself in this run: the frame
// read from another phone's characteristic, and the stored queue.

#include "FuzzInput.h"
#include "packet/RelayPacket.h"
#include "packet/RelayTransport.h"

QUILLMERE_FUZZ_TARGET(relay_frame)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const QList<QByteArray> packets = RelayTransport::decode(bytes);
    FUZZ_EXPECT(packets.size() <= RelayTransport::maxPacketsPerFrame);
    for (const QByteArray &packet : packets)
        FUZZ_EXPECT(packet.size() == RelayPacket::length);
    // A well-formed frame encodes back to itself.
    const QByteArray encoded = RelayTransport::encode(packets);
    FUZZ_EXPECT(packets.isEmpty() || encoded == bytes);
    FUZZ_EXPECT(encoded.size() <= 1 + RelayTransport::maxPacketsPerFrame * RelayPacket::length);

    // The same bytes as a stored queue: read, prune and write back without harm.
    if (std::optional<RelayTransport::Queue> queue = RelayTransport::Queue::fromJson(bytes)) {
        queue->prune(1'700'000'000.0);
        const std::optional<RelayTransport::Queue> again = RelayTransport::Queue::fromJson(queue->toJson());
        FUZZ_EXPECT(again && again->entries == queue->entries);
    }
    return 0;
}
