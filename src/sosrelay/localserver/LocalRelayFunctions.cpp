#include "LocalRelayFunctions.h"

#include "RelayPacketOpening.h"
#include "backend/DocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "core/Clock.h"
#include "crypto/Symmetric.h"
#include "device/OwnerOnlyFile.h"
#include "engine/RideSafetyMonitor.h"
#include "localserver/LastEndedAlert.h"
#include "packet/P256.h"
#include "packet/RelayPacket.h"
#include "packet/RelayTransport.h"
#include "text/DictionaryReaders.h"

#include <QPointer>
#include <QSet>

#include <memory>

namespace {

const QString keysCollection = QStringLiteral("safetyRelayKeys");
const QString packetsCollection = QStringLiteral("safetyRelayPackets");
constexpr int storedKeyLength = 97;

struct RelayServer
{
    LocalFunctions &functions;
    DocumentDatabase &database;
    Clock &clock;
    QPointer<LocalAuth> auth;
    QString keyFile;
    std::optional<P256Key> key;
    // Packets whose incident is being raised right now.
    QSet<QString> inFlight;

    // The backend's relay key, made on first use and kept for the life of the install.
    const P256Key &relayKey()
    {
        if (!key) {
            if (keyFile.isEmpty()) {
                key = P256Key::generate();
            } else {
                const QByteArray stored = readOrCreateOwnerOnlyFile(keyFile, storedKeyLength,
                                                                    [] { return P256Key::generate().stored(); });
                if (stored.isEmpty())
                    throw BackendError(ErrorDomain::functions, BackendCode::Unavailable,
                                       QStringLiteral("The relay key of this backend cannot be read."));
                key = P256Key::fromStored(stored);
            }
        }
        return *key;
    }
};

QByteArray base64Field(const QVariantMap &request, const QString &key)
{
    const QVariant value = request.value(key);
    if (value.typeId() != QMetaType::QString)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"%1\" must be base64 text.").arg(key));
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"%1\" must be base64 text.").arg(key));
    return decoded.decoded;
}

QCoro::Task<QVariant> registerKey(std::shared_ptr<RelayServer> server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const QByteArray publicKey = base64Field(request, QStringLiteral("publicKey"));
    try {
        P256Key::fromPublic(publicKey);
    } catch (const CryptoError &) {
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"publicKey\" is not a P-256 public key."));
    }
    const QByteArray serverKey = server->relayKey().publicX963();
    QString keyId;
    for (;;) {
        keyId = QString::fromLatin1(Crypto::randomBytes(RelayPacket::keyIdLength).toHex());
        const DocumentSnapshot existing = co_await server->database.getDocument(DocumentPath(keysCollection, keyId));
        if (!existing.exists)
            break;
    }
    QVariantMap record{{QStringLiteral("uid"), uid},
                       {QStringLiteral("publicKey"), QString::fromLatin1(publicKey.toBase64())},
                       {QStringLiteral("registeredAt"), server->clock.nowMs()}};
    co_await server->database.set(DocumentPath(keysCollection, keyId), std::move(record));
    co_return QVariantMap{{QStringLiteral("keyId"), keyId},
                          {QStringLiteral("serverPublicKey"), QString::fromLatin1(serverKey.toBase64())}};
}

QCoro::Task<QVariant> unregisterKeys(std::shared_ptr<RelayServer> server, QVariantMap, CallContext context)
{
    const QString uid = requireCaller(context);
    const QuerySnapshot keys = co_await server->database.getDocuments(
        Query(CollectionPath(keysCollection)).where(QStringLiteral("uid"), Query::Op::Equal, uid));
    WriteBatch batch;
    for (const DocumentSnapshot &key : keys.documents)
        batch.deleteDocument(key.path);
    if (!keys.isEmpty())
        co_await server->database.commit(std::move(batch));
    co_return QVariantMap{{QStringLiteral("removed"), qint64(keys.size())}};
}

QVariantMap positionRecord(const RelayPacketOpening::Position &position, qint64 createdAt)
{
    return {{QStringLiteral("latitude"), position.latitude},
            {QStringLiteral("longitude"), position.longitude},
            {QStringLiteral("accuracy"), double(position.accuracyMeters)},
            {QStringLiteral("capturedAt"), (createdAt - position.ageSeconds) * 1000}};
}

// The request the owner's phone would have sent. The packet was made when the countdown ended, so
// the alert has run at least that countdown plus the time the packet travelled.
QVariantMap triggerRequest(const RelayPacket::Header &header, const RelayPacketOpening::Opened &opened, qint64 nowMs)
{
    const qint64 countdownMs = header.automatic ? RideSafetyMonitor::fallCountdownMs : RideSafetyMonitor::manualCountdownMs;
    QVariantMap request{{QStringLiteral("automatic"), header.automatic},
                        {QStringLiteral("localElapsedMs"), countdownMs + std::max<qint64>(0, nowMs - header.createdAt * 1000)},
                        {QStringLiteral("source"), QStringLiteral("relay")}};
    if (opened.position)
        request.insert(QStringLiteral("location"), positionRecord(*opened.position, header.createdAt));
    return request;
}

// `incidentId` is the incident the packet raised or joined, or the ended one it came too late for
// (`afterEnd`).
QVariantMap deliveredRecord(const QString &owner, const RelayPacket::Header &header, const QString &relayedBy,
                            qint64 nowMs, const QString &incidentId, bool afterEnd)
{
    return {{QStringLiteral("ownerUid"), owner},
            {QStringLiteral("keyId"), header.keyIdHex},
            {QStringLiteral("createdAt"), header.createdAt * 1000},
            {QStringLiteral("relayedBy"), relayedBy},
            {QStringLiteral("deliveredAt"), nowMs},
            {QStringLiteral("incidentId"), incidentId},
            {QStringLiteral("afterEnd"), afterEnd}};
}

QVariantMap deliveredAnswer(const QString &incidentId, bool duplicate)
{
    return {{QStringLiteral("delivered"), true},
            {QStringLiteral("duplicate"), duplicate},
            {QStringLiteral("incidentId"), incidentId}};
}

QCoro::Task<QVariant> raiseIncident(std::shared_ptr<RelayServer> server, QString owner, QVariantMap request)
{
    CallContext ownerContext{owner, {}, false};
    if (server->auth) {
        if (const std::optional<AuthAccount> account = server->auth->account(owner))
            ownerContext = CallContext{owner, account->email, account->emailVerified};
    }
    QString name = QStringLiteral("triggerSafetyAlert");
    co_return co_await server->functions.callAs(std::move(ownerContext), std::move(name), std::move(request));
}

// The alert the rider ended after the packet was made, if any: a packet of an alert the rider has
// declared safe (or cancelled) must not alert the contacts again when a carrier hands it in later.
// Only the last ended alert that may have had a packet counts: every alert before it ended earlier.
//
// The packet's time is the phone's clock and the end is ours. No request tells us the phone's
// offset, so the two are compared as they stand. What keeps a genuinely new alert from being taken
// for the ended one:
// - A phone that made a packet for the alert being ended makes no other before it has withdrawn
//   that alert, and the withdrawal, which starts with "I am safe", drops its key here and enrols a
//   new one. A packet signed by a key enrolled after the ended alert reached us is therefore taken
//   for a later alert whatever either clock says, even when the withdrawal overtook the stop.
// - An alert we confirmed well within its countdown had no packet, and its end holds nothing back.
// - Where the ended alert may have had a packet but had none, the phone keeps its key. A new alert's
//   packet is then made once the new countdown (30 s at the least) has run out after "I am safe",
//   so it reads as made no later than the end only on a phone whose clock runs behind ours by that
//   countdown, less the time the stop took to reach us.
// A phone clock ahead of ours errs the other way: the late packet of an ended alert is raised, as
// it was before the end counted.
QCoro::Task<std::optional<EndedAlert>> endedAfterPacket(std::shared_ptr<RelayServer> server, QString owner,
                                                        RelayPacket::Header header, qint64 keyEnrolledAtMs)
{
    const std::optional<EndedAlert> ended = co_await lastEndedAlertWithPacket(server->database, owner);
    if (!ended || keyEnrolledAtMs > ended->raisedAtMs || header.createdAt * 1000 > ended->endedAtMs)
        co_return std::nullopt;
    co_return ended;
}

QCoro::Task<QVariant> relayAlert(std::shared_ptr<RelayServer> server, QVariantMap request, CallContext context)
{
    const QString relayedBy = requireCaller(context);
    const QByteArray packet = base64Field(request, QStringLiteral("packet"));
    const std::optional<RelayPacket::Header> header = RelayPacket::header(packet);
    if (!header)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Not a relay packet."));

    const DocumentSnapshot key = co_await server->database.getDocument(DocumentPath(keysCollection, header->keyIdHex));
    if (!key.exists)
        throw refuse(BackendCode::NotFound, QStringLiteral("The packet's key is not enrolled."));
    const QString owner = key.data.value(QStringLiteral("uid")).toString();
    std::optional<P256Key> deviceKey;
    try {
        deviceKey = P256Key::fromPublic(QByteArray::fromBase64(key.data.value(QStringLiteral("publicKey")).toString().toLatin1()));
    } catch (const CryptoError &) {
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("The enrolled key is broken."));
    }
    if (!RelayPacketOpening::signatureValid(packet, *deviceKey))
        throw refuse(BackendCode::PermissionDenied, QStringLiteral("The packet's signature does not match its key."));

    const qint64 nowMs = server->clock.nowMs();
    const double age = double(nowMs) / 1000.0 - double(header->createdAt);
    if (age < -RelayTransport::earliestBeforeCreation || age > RelayTransport::latestAfterCreation)
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("The packet is out of date."));
    const std::optional<RelayPacketOpening::Opened> opened = RelayPacketOpening::open(packet, server->relayKey());
    if (!opened)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("The packet does not open."));

    const QString packetId = RelayPacketOpening::deliveryId(packet);
    const DocumentPath delivered(packetsCollection, packetId);
    const DocumentSnapshot earlier = co_await server->database.getDocument(delivered);
    if (earlier.exists)
        co_return deliveredAnswer(earlier.data.value(QStringLiteral("incidentId")).toString(), true);
    // Another phone is handing in the same packet: this one keeps it and tries again later.
    if (server->inFlight.contains(packetId))
        throw refuse(BackendCode::Unavailable, QStringLiteral("The packet is being delivered."));

    server->inFlight.insert(packetId);
    QString incidentId;
    bool afterEnd = false;
    try {
        const std::optional<EndedAlert> ended =
            co_await endedAfterPacket(server, owner, *header, int64(key.data, QStringLiteral("registeredAt")));
        if (ended) {
            incidentId = ended->incidentId;
            afterEnd = true;
        } else {
            const QVariant answer = co_await raiseIncident(server, owner, triggerRequest(*header, *opened, nowMs));
            incidentId = answer.toMap().value(QStringLiteral("incidentId")).toString();
        }
        // Recorded before the packet leaves `inFlight`, so that no copy slips in between.
        co_await server->database.set(delivered, deliveredRecord(owner, *header, relayedBy, nowMs, incidentId, afterEnd));
    } catch (...) {
        server->inFlight.remove(packetId);
        throw;
    }
    server->inFlight.remove(packetId);
    // Too late for an ended alert, it is answered as a copy is: delivered, nothing raised.
    co_return deliveredAnswer(incidentId, afterEnd);
}

using RelayHandler = QCoro::Task<QVariant> (*)(std::shared_ptr<RelayServer>, QVariantMap, CallContext);

void add(LocalFunctions &functions, const std::shared_ptr<RelayServer> &server, const QString &name, RelayHandler handler)
{
    functions.setHandler(name, LocalFunctions::Handler([server, handler](QVariantMap request, CallContext context) {
                             return handler(server, std::move(request), std::move(context));
                         }));
}

} // namespace

void registerLocalRelayFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock, LocalAuth *auth,
                                 QString keyFile)
{
    auto server = std::make_shared<RelayServer>(
        RelayServer{functions, database, clock, QPointer<LocalAuth>(auth), std::move(keyFile), std::nullopt, {}});
    add(functions, server, QStringLiteral("registerSafetyRelayKey"), registerKey);
    add(functions, server, QStringLiteral("unregisterSafetyRelayKeys"), unregisterKeys);
    add(functions, server, QStringLiteral("relaySafetyAlert"), relayAlert);
}
