// Cost of one relay packet: the phone builds one when its own alert is due (and again every
// 1200 s), and the backend opens one for every packet a phone hands in. The primitives inside are
// the ones `openssl speed` measures: compare with
//   openssl speed ecdhp256 ecdsap256 ; openssl speed -evp aes-256-gcm

#include "crypto/Symmetric.h"
#include "localserver/RelayPacketOpening.h"
#include "packet/P256.h"
#include "packet/RelayPacket.h"
#include "packet/RelayTransport.h"

#include <benchmark/benchmark.h>

namespace {

struct Keys
{
    P256Key device = P256Key::generate();
    P256Key server = P256Key::generate();
    // The phone holds the backend's key as these bytes: encoding it is no part of a packet.
    QByteArray serverX963 = server.publicX963();
    QByteArray keyId = QByteArray::fromHex("01ab00ff10203040");
};

const Keys &keys()
{
    static const Keys shared;
    return shared;
}

QByteArray buildOne(const P256Key &ephemeral)
{
    const P256Key &device = keys().device;
    return RelayPacket::build(keys().keyId, 1'700'000'000.0, true,
                              RelayPacket::Location{48.20823, 16.37382, 8, 1'699'999'990'000},
                              keys().serverX963, [&device](const QByteArray &data) { return device.signRaw(data); },
                              ephemeral);
}

// The whole build as the phone does it: a fresh one-time key, ECDH, HKDF, AES-GCM, ECDSA.
void BM_BuildPacket(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(buildOne(P256Key::generate()));
}
BENCHMARK(BM_BuildPacket)->Unit(benchmark::kMicrosecond);

// What the backend does with a handed-in packet: verify the signature, then ECDH, HKDF, AES-GCM.
void BM_VerifyAndOpenPacket(benchmark::State &state)
{
    const QByteArray packet = buildOne(P256Key::generate());
    for (auto _ : state) {
        benchmark::DoNotOptimize(RelayPacketOpening::signatureValid(packet, keys().device));
        benchmark::DoNotOptimize(RelayPacketOpening::open(packet, keys().server));
    }
}
BENCHMARK(BM_VerifyAndOpenPacket)->Unit(benchmark::kMicrosecond);

// The single primitives, for the comparison with `openssl speed`.
void BM_P256KeyGeneration(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(P256Key::generate());
}
BENCHMARK(BM_P256KeyGeneration)->Unit(benchmark::kMicrosecond);

void BM_EcdhP256(benchmark::State &state)
{
    const P256Key ephemeral = P256Key::generate();
    for (auto _ : state)
        benchmark::DoNotOptimize(ephemeral.sharedSecret(keys().server));
}
BENCHMARK(BM_EcdhP256)->Unit(benchmark::kMicrosecond);

void BM_EcdsaP256Sign(benchmark::State &state)
{
    const QByteArray data(107, 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(keys().device.signRaw(data));
}
BENCHMARK(BM_EcdsaP256Sign)->Unit(benchmark::kMicrosecond);

void BM_EcdsaP256Verify(benchmark::State &state)
{
    const QByteArray data(107, 'x');
    const QByteArray signature = keys().device.signRaw(data);
    for (auto _ : state)
        benchmark::DoNotOptimize(keys().device.verifyRaw(data, signature));
}
BENCHMARK(BM_EcdsaP256Verify)->Unit(benchmark::kMicrosecond);

void BM_HkdfAndAesGcmSeal(benchmark::State &state)
{
    const QByteArray secret(32, 's');
    const QByteArray header(14, 'h');
    const QByteArray plain(12, 'p');
    const QByteArray aad(79, 'a');
    for (auto _ : state) {
        const RelayPacket::SealKeys sealKeys = RelayPacket::sealKeys(secret, header);
        benchmark::DoNotOptimize(Crypto::aesGcmSeal(sealKeys.key, sealKeys.nonce, plain, aad));
    }
}
BENCHMARK(BM_HkdfAndAesGcmSeal)->Unit(benchmark::kMicrosecond);

// What a carrying phone does per packet it reads: the header and the queue's rules.
void BM_QueueOffer(benchmark::State &state)
{
    const QByteArray packet = buildOne(P256Key::generate());
    for (auto _ : state) {
        RelayTransport::Queue queue;
        benchmark::DoNotOptimize(queue.offer(packet, 1'700'000'010.0));
    }
}
BENCHMARK(BM_QueueOffer)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
