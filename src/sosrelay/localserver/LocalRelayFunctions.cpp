#include "LocalRelayFunctions.h"

#include "RelayPacketOpening.h"
#include "RelayServer.h"
#include "RelayWithdrawalHold.h"

#include "backend/DocumentDatabase.h"
#include "backend/database/Query.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "core/Clock.h"
#include "crypto/Symmetric.h"
#include "device/OwnerOnlyFile.h"
#include "engine/RideSafetyMonitor.h"
#include "packet/P256.h"
#include "packet/RelayPacket.h"
#include "packet/RelayTransport.h"
#include "text/DictionaryReaders.h"

#include <QRegularExpression>

#include <memory>

namespace {

constexpr int storedKeyLength = 97;

// The backend's relay key, made on first use and kept for the life of the install.
const P256Key &relayKey(RelayServer &server)
{
    if (!server.key) {
        if (server.keyFile.isEmpty()) {
            server.key = P256Key::generate();
        } else {
            const QByteArray stored = readOrCreateOwnerOnlyFile(server.keyFile, storedKeyLength,
                                                                [] { return P256Key::generate().stored(); });
            if (stored.isEmpty())
                throw BackendError(ErrorDomain::functions, BackendCode::Unavailable,
                                   QStringLiteral("The relay key of this backend cannot be read."));
            server.key = P256Key::fromStored(stored);
        }
    }
    return *server.key;
}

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

QCoro::Task<QVariant> registerKey(RelayServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const QByteArray publicKey = base64Field(request, QStringLiteral("publicKey"));
    try {
        P256Key::fromPublic(publicKey);
    } catch (const CryptoError &) {
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"publicKey\" is not a P-256 public key."));
    }
    const QByteArray serverKey = relayKey(*server).publicX963();
    const QString publicText = QString::fromLatin1(publicKey.toBase64());
    const QVariantMap answer{{QStringLiteral("serverPublicKey"), QString::fromLatin1(serverKey.toBase64())}};
    // The same phone asking again, to learn whether its key is still enrolled, gets that key back.
    const QuerySnapshot enrolled = co_await server->database.getDocuments(
        Query(CollectionPath(relayserver::keysCollection))
            .where(QStringLiteral("uid"), Query::Op::Equal, uid)
            .where(QStringLiteral("publicKey"), Query::Op::Equal, publicText)
            .limit(1));
    if (!enrolled.isEmpty()) {
        QVariantMap again = answer;
        again.insert(QStringLiteral("keyId"), enrolled.documents.first().id);
        co_return again;
    }
    QString keyId;
    for (;;) {
        keyId = QString::fromLatin1(Crypto::randomBytes(RelayPacket::keyIdLength).toHex());
        const DocumentSnapshot existing = co_await server->database.getDocument(DocumentPath(relayserver::keysCollection, keyId));
        if (!existing.exists)
            break;
    }
    QVariantMap record{{QStringLiteral("uid"), uid},
                       {QStringLiteral("publicKey"), publicText},
                       {QStringLiteral("registeredAt"), server->clock.nowMs()}};
    co_await server->database.set(DocumentPath(relayserver::keysCollection, keyId), std::move(record));
    QVariantMap fresh = answer;
    fresh.insert(QStringLiteral("keyId"), keyId);
    co_return fresh;
}

// The key a withdrawing phone names: none when it names none; anything but 16 hex digits is refused.
std::optional<QString> namedKeyId(const QVariantMap &request)
{
    const QVariant value = request.value(QStringLiteral("keyId"));
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const QString hex = value.typeId() == QMetaType::QString ? value.toString().toLower() : QString();
    static const QRegularExpression keyIdPattern(QStringLiteral("^[0-9a-f]{16}$"));
    if (!keyIdPattern.match(hex).hasMatch())
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"keyId\" must be 16 hex digits."));
    return hex;
}

// Drops the one key the withdrawing phone signed with, and retires its packets that wait. The
// rider's other phones keep theirs: their packets are their own alerts, which this phone's "I am
// safe" does not end. A request that names no key (an older phone) drops nothing: it cannot tell
// its phone's key from the others', and a dropped key would refuse another phone's next SOS.
QCoro::Task<QVariant> unregisterKeys(RelayServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const std::optional<QString> keyId = namedKeyId(request);
    qint64 removed = 0;
    if (keyId) {
        const DocumentPath path(relayserver::keysCollection, *keyId);
        const DocumentSnapshot key = co_await server->database.getDocument(path);
        if (key.exists && str(key.data, QStringLiteral("uid")) == uid) {
            co_await server->database.deleteDocument(path);
            co_await relayhold::retireHeldPackets(server, *keyId);
            removed = 1;
        }
    }
    co_return QVariantMap{{QStringLiteral("removed"), removed}};
}

QVariantMap positionRecord(const RelayPacketOpening::Position &position, qint64 createdAt)
{
    return {{QStringLiteral("latitude"), position.latitude},
            {QStringLiteral("longitude"), position.longitude},
            {QStringLiteral("accuracy"), double(position.accuracyMeters)},
            {QStringLiteral("capturedAt"), (createdAt - position.ageSeconds) * 1000}};
}

// The request the owner's phone would have sent. The packet was made when the countdown ended, so
// the alert has run at least that countdown plus the time the packet travelled. The key tells the
// incident which of the rider's phones sent it, so that only that phone's withdrawal ends it.
QVariantMap triggerRequest(const RelayPacket::Header &header, const RelayPacketOpening::Opened &opened, qint64 nowMs)
{
    const qint64 countdownMs = header.automatic ? RideSafetyMonitor::fallCountdownMs : RideSafetyMonitor::manualCountdownMs;
    QVariantMap request{{QStringLiteral("automatic"), header.automatic},
                        {QStringLiteral("localElapsedMs"), countdownMs + std::max<qint64>(0, nowMs - header.createdAt * 1000)},
                        {QStringLiteral("source"), QStringLiteral("relay")},
                        {QStringLiteral("relayKeyId"), header.keyIdHex}};
    if (opened.position)
        request.insert(QStringLiteral("location"), positionRecord(*opened.position, header.createdAt));
    return request;
}

QVariantMap deliveredRecord(const QString &owner, const RelayPacket::Header &header, const QString &relayedBy,
                            qint64 nowMs)
{
    return {{QStringLiteral("ownerUid"), owner},
            {QStringLiteral("keyId"), header.keyIdHex},
            {QStringLiteral("createdAt"), header.createdAt * 1000},
            {QStringLiteral("relayedBy"), relayedBy},
            {QStringLiteral("deliveredAt"), nowMs}};
}

// `incidentId` is the incident the packet raised or joined; empty while the packet is held, and once
// its phone's withdrawal retired it.
QVariantMap deliveredAnswer(const QString &incidentId, bool duplicate, bool held)
{
    return {{QStringLiteral("delivered"), true},
            {QStringLiteral("duplicate"), duplicate},
            {QStringLiteral("held"), held},
            {QStringLiteral("incidentId"), incidentId}};
}

QCoro::Task<QVariant> relayAlert(RelayServerPtr server, QVariantMap request, CallContext context)
{
    const QString relayedBy = requireCaller(context);
    const QByteArray packet = base64Field(request, QStringLiteral("packet"));
    const std::optional<RelayPacket::Header> header = RelayPacket::header(packet);
    if (!header)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Not a relay packet."));

    const DocumentSnapshot key = co_await server->database.getDocument(DocumentPath(relayserver::keysCollection, header->keyIdHex));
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

    // The creation time is the rider's phone clock: the carriers' window, widened by the error a
    // phone clock may have, so that a phone set an hour wrong still gets its alert through.
    const qint64 nowMs = server->clock.nowMs();
    const double age = double(nowMs) / 1000.0 - double(header->createdAt);
    if (age < -(RelayTransport::earliestBeforeCreation + localrelay::phoneClockAllowanceS)
        || age > RelayTransport::latestAfterCreation + localrelay::phoneClockAllowanceS)
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("The packet is out of date."));
    const std::optional<RelayPacketOpening::Opened> opened = RelayPacketOpening::open(packet, relayKey(*server));
    if (!opened)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("The packet does not open."));

    const QString packetId = RelayPacketOpening::deliveryId(packet);
    const DocumentPath delivered(relayserver::packetsCollection, packetId);
    const DocumentSnapshot earlier = co_await server->database.getDocument(delivered);
    if (earlier.exists)
        co_return deliveredAnswer(earlier.data.value(QStringLiteral("incidentId")).toString(), true,
                                  str(earlier.data, relayhold::outcomeKey) == relayhold::heldOutcome);
    // Another phone is handing in the same packet: this one keeps it and tries again later.
    if (server->inFlight.contains(packetId))
        throw refuse(BackendCode::Unavailable, QStringLiteral("The packet is being delivered."));

    server->inFlight.insert(packetId);
    QString incidentId;
    std::optional<qint64> heldUntil;
    try {
        QVariantMap record = deliveredRecord(owner, *header, relayedBy, nowMs);
        QVariantMap trigger = triggerRequest(*header, *opened, nowMs);
        heldUntil = co_await relayhold::withdrawalWaitEnd(server, owner, int64(key.data, QStringLiteral("registeredAt")));
        if (heldUntil) {
            co_await relayhold::holdPacket(server, delivered, std::move(record), std::move(trigger), *heldUntil);
        } else {
            const QVariant answer = co_await relayserver::raiseIncident(server, owner, std::move(trigger));
            incidentId = answer.toMap().value(QStringLiteral("incidentId")).toString();
            record.insert(relayhold::outcomeKey, relayhold::raisedOutcome);
            record.insert(QStringLiteral("incidentId"), incidentId);
            // Recorded before the packet leaves `inFlight`, so that no copy slips in between.
            co_await server->database.set(delivered, std::move(record));
        }
    } catch (...) {
        server->inFlight.remove(packetId);
        throw;
    }
    server->inFlight.remove(packetId);
    co_return deliveredAnswer(incidentId, false, heldUntil.has_value());
}

using RelayHandler = QCoro::Task<QVariant> (*)(RelayServerPtr, QVariantMap, CallContext);

void add(LocalFunctions &functions, const RelayServerPtr &server, const QString &name, RelayHandler handler)
{
    functions.setHandler(name, LocalFunctions::Handler([server, handler](QVariantMap request, CallContext context) {
                             return handler(server, std::move(request), std::move(context));
                         }));
}

} // namespace

namespace relayserver {

QCoro::Task<QVariant> raiseIncident(RelayServerPtr server, QString owner, QVariantMap request)
{
    CallContext ownerContext{owner, {}, false};
    if (server->auth) {
        if (const std::optional<AuthAccount> account = server->auth->account(owner))
            ownerContext = CallContext{owner, account->email, account->emailVerified};
    }
    QString name = QStringLiteral("triggerSafetyAlert");
    co_return co_await server->functions.callAs(std::move(ownerContext), std::move(name), std::move(request));
}

} // namespace relayserver

void registerLocalRelayFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock, LocalAuth *auth,
                                 QString keyFile)
{
    auto server = std::make_shared<RelayServer>(
        RelayServer{functions, database, clock, QPointer<LocalAuth>(auth), std::move(keyFile), std::nullopt,
                    clock.nowMs(), {}, {}});
    add(functions, server, QStringLiteral("registerSafetyRelayKey"), registerKey);
    add(functions, server, QStringLiteral("unregisterSafetyRelayKeys"), unregisterKeys);
    add(functions, server, QStringLiteral("relaySafetyAlert"), relayAlert);
    relayhold::resumeHeldPackets(server);
}
