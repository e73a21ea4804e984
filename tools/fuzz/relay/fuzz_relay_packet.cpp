// libFuzzer target: the parts of the relay that read a packet a stranger's phone handed over: the
// header reader, the packet id and the queue's admission and expiry rules.
#include "packet/RelayPacket.h"
#include "packet/RelayTransport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray packet(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<RelayPacket::Header> header = RelayPacket::header(packet);
    if (header && (header->keyIdHex.size() != 16 || header->createdAt < 0 || header->createdAt > 0xFFFFFFFFLL))
        __builtin_trap();
    if (!header && packet.size() == RelayPacket::length && packet.at(0) == 1)
        __builtin_trap();

    // Admission around the packet's own creation time, where the window edges lie.
    RelayTransport::Queue queue;
    const double created = header ? double(header->createdAt) : 0.0;
    for (const double offset : {-121.0, -120.0, 0.0, 1800.0, 1800.5, 2401.0}) {
        const bool admitted = queue.offer(packet, created + offset);
        if (admitted && !header)
            __builtin_trap();
    }
    if (queue.entries.size() > RelayTransport::maxEntries)
        __builtin_trap();
    return 0;
}
