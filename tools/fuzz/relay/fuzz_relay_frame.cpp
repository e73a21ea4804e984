// libFuzzer target: the frame read from another phone's characteristic and the stored queue, the
// two byte strings the relay parses that it did not write itself in this run.
#include "packet/RelayPacket.h"
#include "packet/RelayTransport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> packets = RelayTransport::decode(bytes);
    if (packets.size() > RelayTransport::maxPacketsPerFrame)
        __builtin_trap();
    for (const QByteArray &packet : packets) {
        if (packet.size() != RelayPacket::length)
            __builtin_trap();
    }
    // A well-formed frame encodes back to itself.
    if (!packets.isEmpty() && RelayTransport::encode(packets) != bytes)
        __builtin_trap();
    if (RelayTransport::encode(packets).size() > 1 + RelayTransport::maxPacketsPerFrame * RelayPacket::length)
        __builtin_trap();

    // The same bytes as a stored queue: read, prune and write back without harm.
    if (std::optional<RelayTransport::Queue> queue = RelayTransport::Queue::fromJson(bytes)) {
        queue->prune(1'700'000'000.0);
        const std::optional<RelayTransport::Queue> again = RelayTransport::Queue::fromJson(queue->toJson());
        if (!again || again->entries != queue->entries)
            __builtin_trap();
    }
    return 0;
}
