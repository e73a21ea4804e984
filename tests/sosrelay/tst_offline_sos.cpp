/*
 * Runs OfflineSOS against the embedded backend, a fake radio and a virtual clock, and checks what
 * it stores, sends and serves. Tests that need the relay build their own RelayFixture, put
 * settings or stub handlers in place, and drive the relay through refresh, set, updateAlert,
 * collectFrame or the network path. Results are read back from the per-account settings, the
 * recorded backend calls and the served frame. Settings must be written before the refresh that is
 * to load them, and stubs before the path turns satisfied, because that starts a delivery run.
 * Time moves through settle and advance, so an answer that sleeps stays pending until a test moves
 * the clock past it.
 */
#include "PacketFixture.h"
#include "RelayFixture.h"
#include "TestRunner.h"

#include "localserver/RelayPacketOpening.h"
#include "packet/RelayTransport.h"
#include "relay/RelayKeyId.h"

#include "backend/database/LocalDocumentDatabase.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The passing baseline: three boolean flags and one confirmed contact. The rows of
// eligibility_data change one field of it each, so a refusal there has a single cause.
QVariantMap eligibleStatus()
{
    return {{QStringLiteral("enabled"), true},
            {QStringLiteral("profileReady"), true},
            {QStringLiteral("consentAccepted"), true},
            {QStringLiteral("contacts"), QVariantList{QVariantMap{{QStringLiteral("status"), QStringLiteral("CONFIRMED")}}}}};
}

// Takes variants rather than strings so that a row can leave a value out or give it the wrong
// type, as the refusal rows do with an invalid QVariant and with the number 12345.
QVariantMap registerAnswer(const QVariant &keyId, const QVariant &serverKey)
{
    return {{QStringLiteral("keyId"), keyId}, {QStringLiteral("serverPublicKey"), serverKey}};
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, so the two names must change together.
class OfflineSOSTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refreshLoadsTheSignedInAccount();
    void refreshSignedOutTurnsEverythingOff();
    void accountSwitchKeepsTheFirstAccountsKeys();
    void administratorIsATester();
    void eligibility_data();
    void eligibility();
    void canStartOffline_data();
    void canStartOffline();
    void setIsIgnoredWhileBusyOrDisabled();
    void turningSendingOffStoresAWithdrawal();
    void turningReceivingOffDropsTheQueue();
    void enrolmentStoresTheAnswer();
    void keyIdParsing_data();
    void keyIdParsing();
    void enrolmentRefusals_data();
    void enrolmentRefusals();
    void enrolledAccountMakesNoCall();
    void refreshConfirmsTheEnrolmentWithTheBackend();
    void reEnrolmentSendsTheSamePublicKey();
    void keychainFailureFailsEnrolment();
    void lateEnrolmentAnswerAfterAWithdrawalIsDropped();
    void ownPacketLivesFor1200Seconds();
    void ownPacketNeedsKeysAndNoPendingWithdrawal();
    void endingTheOwnPacketEmptiesTheFrameAtOnce();
    void cancelOnlyMarksAlertsThatWentOut();
    void withdrawalDoesNotWaitForARunUnderWay();
    void settlement_data();
    void settlement();
    void settlementFailureKeepsTheMark();
    void delivery_data();
    void delivery();
    void deliveryDoesNotWaitOnTheOwnSteps_data();
    void deliveryDoesNotWaitOnTheOwnSteps();
    void overlappingRunsCallOnce();
    void satisfiedPathStartsARunAtOnce();
    void storedQueueIsDeliveredAfterRestart();
    void readRequests_data();
    void readRequests();
    void unauthorizedBluetoothShowsTheText();
    void radioOffAndOnServesAgain();
    void restorationReaddsTheService();
};

void OfflineSOSTest::refreshLoadsTheSignedInAccount()
{
    RelayFixture f;
    // Written straight to the settings, before the refresh, to show that refresh loads stored
    // values. Nothing is stored for "receive", which therefore has to read as off below.
    f.p.settings->setValue(f.key(QStringLiteral("send")), true);
    f.p.settings->setValue(f.key(QStringLiteral("eligible")), true);
    awaitTask(f.relay->refresh());
    QCOMPARE(f.relay->loadedAccount(), std::optional<QString>(f.uid));
    QVERIFY(f.relay->enabled());
    QVERIFY(f.relay->sendEnabled());
    QVERIFY(!f.relay->receiveEnabled());
    QVERIFY(f.relay->cachedEligible());
    QVERIFY(f.relay->remoteSwitch());
}

void OfflineSOSTest::refreshSignedOutTurnsEverythingOff()
{
    RelayFixture f;
    // Both halves are on first; otherwise the checks below would pass on a relay that had simply
    // not been started.
    f.start(true, true);
    f.p.auth->signOut();
    // Cleared after the sign-out, so the empty call list below speaks for the signed-out refresh
    // and not for the enrolment that start made.
    f.p.functions->clearCalls();
    awaitTask(f.relay->refresh());
    QVERIFY(!f.relay->enabled());
    QVERIFY(!f.relay->sendEnabled());
    QVERIFY(!f.relay->receiveEnabled());
    QVERIFY(!f.relay->loadedAccount());
    QVERIFY(f.p.functions->calls().isEmpty());
    // A frame without packets is one zero byte, not an empty array. A reader of the characteristic
    // still gets a valid answer.
    QCOMPARE(f.relay->servingFrame(), QByteArray(1, '\0'));
}

void OfflineSOSTest::accountSwitchKeepsTheFirstAccountsKeys()
{
    RelayFixture f;
    f.start(true, true);
    const QString first = f.uid;
    QVERIFY(f.relay->queue().entries.isEmpty());
    f.relay->collectFrame(RelayTransport::encode({headerOnlyPacket(f.p.clock->nowMs() / 1000)}));
    // Stores "eligible" as true for the first account. The last check of this test looks for that
    // value after the second account has been loaded.
    f.relay->rememberEligibility(eligibleStatus());

    f.p.auth->signOut();
    const QString second = f.signIn(QStringLiteral("second@example.com"));
    RelayTransport::Queue stored;
    // Filled with 'z' because both accounts' packets are created in the same second. With the
    // default fill they would be equal, and the first account's queue could pass for the second's.
    QVERIFY(stored.offer(headerOnlyPacket(f.p.clock->nowMs() / 1000, 'z'), f.p.clock->nowMs() / 1000.0));
    f.p.settings->setValue(OfflineSOS::deviceKey(second, QStringLiteral("queue")), stored.toJson());
    f.p.settings->setValue(OfflineSOS::deviceKey(second, QStringLiteral("receive")), true);
    // With a satisfied path the refresh would start delivering the second account's queue, and the
    // comparison with the stored entries would no longer hold.
    f.p.networkPath->setSatisfied(false);
    awaitTask(f.relay->refresh());

    QCOMPARE(f.relay->loadedAccount(), std::optional<QString>(second));
    QVERIFY(!f.relay->sendEnabled());
    QVERIFY(f.relay->receiveEnabled());
    QVERIFY(!f.relay->cachedEligible());
    QCOMPARE(f.relay->queue().entries, stored.entries);
    // These three read the settings under the first account's name, not the relay, which has moved
    // on to the second account. Signing in again as the first rider depends on them.
    QVERIFY(f.p.settings->bytes(OfflineSOS::deviceKey(first, QStringLiteral("keyID"))));
    QVERIFY(f.p.settings->bytes(OfflineSOS::deviceKey(first, QStringLiteral("queue"))));
    QCOMPARE(f.p.settings->flag(OfflineSOS::deviceKey(first, QStringLiteral("eligible"))), std::optional<bool>(true));
}

void OfflineSOSTest::administratorIsATester()
{
    RelayFixture f;
    // With the remote switch off, the ADMIN role is the one thing left that can enable the relay,
    // and remoteSwitch() must still report the switch itself as off.
    f.p.remoteConfig->setRemoteValue(OfflineSOS::remoteSwitchKey, false);
    awaitTask(f.p.database->set(DocumentPath(QStringLiteral("users"), f.uid), {{QStringLiteral("role"), QStringLiteral("ADMIN")}}));
    awaitTask(f.relay->refresh());
    QVERIFY(f.relay->enabled());
    QVERIFY(!f.relay->remoteSwitch());
    // The gate is stored so that a later refresh that can't read the user's record has something
    // to fall back on, which the next step tries.
    QCOMPARE(f.p.settings->flag(f.key(QStringLiteral("adminTester"))), std::optional<bool>(true));

    // Without the record the stored gate holds; a record without the role ends it.
    f.p.database->injectFailure(DatabaseOperation::Read, QStringLiteral("users/*"), BackendCode::Unavailable);
    awaitTask(f.relay->refresh());
    QVERIFY(f.relay->enabled());
    awaitTask(f.p.database->set(DocumentPath(QStringLiteral("users"), f.uid), {{QStringLiteral("role"), QStringLiteral("MEMBER")}}));
    awaitTask(f.relay->refresh());
    QVERIFY(!f.relay->enabled());
    QCOMPARE(f.p.settings->flag(f.key(QStringLiteral("adminTester"))), std::optional<bool>(false));
}

void OfflineSOSTest::eligibility_data()
{
    QTest::addColumn<QVariantMap>("status");
    QTest::addColumn<bool>("eligible");

    QTest::newRow("everything on and a confirmed contact") << eligibleStatus() << true;
    QVariantMap noProfile = eligibleStatus();
    noProfile.remove(QStringLiteral("profileReady"));
    QTest::newRow("profileReady missing") << noProfile << false;
    QVariantMap textFlag = eligibleStatus();
    // QVariant would convert the text "true" to a true boolean, so this row passes only if the
    // type of the flag is checked before its value.
    textFlag.insert(QStringLiteral("consentAccepted"), QStringLiteral("true"));
    QTest::newRow("a flag given as text") << textFlag << false;
    QVariantMap invited = eligibleStatus();
    invited.insert(QStringLiteral("contacts"), QVariantList{QVariantMap{{QStringLiteral("status"), QStringLiteral("INVITED")}}});
    QTest::newRow("only contacts that did not confirm") << invited << false;
    QVariantMap notAList = eligibleStatus();
    // The text equals the status that is looked for, yet it must not count as a confirmed contact
    // because it is not in a list.
    notAList.insert(QStringLiteral("contacts"), QStringLiteral("CONFIRMED"));
    QTest::newRow("contacts that are no list") << notAList << false;
}

void OfflineSOSTest::eligibility()
{
    QFETCH(QVariantMap, status);
    QFETCH(bool, eligible);
    RelayFixture f;
    awaitTask(f.relay->refresh());
    // Remembers a passing status first, so that the refusing rows must overwrite a stored true.
    // Without it they would also pass if rememberEligibility did nothing on a refusal.
    f.relay->rememberEligibility(eligibleStatus());
    f.relay->rememberEligibility(status);
    QCOMPARE(f.relay->cachedEligible(), eligible);
    QCOMPARE(f.p.settings->flag(f.key(QStringLiteral("eligible"))), std::optional<bool>(eligible));
}

// The first row is the one that may start; each later row flips exactly one condition of it. A new
// condition of canStartOffline needs a column here and a row that flips it alone.
void OfflineSOSTest::canStartOffline_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("send");
    QTest::addColumn<bool>("eligible");
    QTest::addColumn<bool>("keys");
    QTest::addColumn<bool>("withdrawal");
    QTest::addColumn<bool>("sameAccount");
    QTest::addColumn<bool>("expected");

    QTest::newRow("everything holds") << true << true << true << true << false << true << true;
    QTest::newRow("relay not available") << false << true << true << true << false << true << false;
    QTest::newRow("sending off") << true << false << true << true << false << true << false;
    QTest::newRow("not eligible") << true << true << false << true << false << true << false;
    QTest::newRow("keys missing") << true << true << true << false << false << true << false;
    QTest::newRow("withdrawal pending") << true << true << true << true << true << true << false;
    QTest::newRow("another account signed in") << true << true << true << true << false << false << false;
}

void OfflineSOSTest::canStartOffline()
{
    QFETCH(bool, enabled);
    QFETCH(bool, send);
    QFETCH(bool, eligible);
    QFETCH(bool, keys);
    QFETCH(bool, withdrawal);
    QFETCH(bool, sameAccount);
    QFETCH(bool, expected);
    RelayFixture f;
    // Keeps the refresh below away from the backend. On a satisfied path it would settle the
    // pending withdrawal or fetch the missing keys, and so undo the state that the row asks for.
    f.p.networkPath->setSatisfied(false);
    f.p.remoteConfig->setRemoteValue(OfflineSOS::remoteSwitchKey, enabled);
    f.p.settings->setValue(f.key(QStringLiteral("send")), send);
    f.p.settings->setValue(f.key(QStringLiteral("eligible")), eligible);
    if (keys) {
        // Filler of the stored sizes, 8 bytes for the id and 65 for the server key. The first row
        // expects true with it, so canStartOffline does not depend on the bytes being a usable
        // key.
        f.p.settings->setValue(f.key(QStringLiteral("keyID")), QByteArray(8, 'k'));
        f.p.settings->setValue(f.key(QStringLiteral("serverKey")), QByteArray(65, 's'));
    }
    if (withdrawal)
        f.p.settings->setValue(f.key(QStringLiteral("cancel")), 1'700'000'000.5);
    awaitTask(f.relay->refresh());
    // The other rider signs in after the refresh and no second refresh follows. The relay still
    // has the first account loaded while the auth service names another one, which is the mismatch
    // that the last row needs.
    if (!sameAccount) {
        f.p.auth->signOut();
        f.signIn(QStringLiteral("other@example.com"));
    }
    QCOMPARE(f.relay->canStartOffline(), expected);
}

void OfflineSOSTest::setIsIgnoredWhileBusyOrDisabled()
{
    RelayFixture f;
    f.p.remoteConfig->setRemoteValue(OfflineSOS::remoteSwitchKey, false);
    awaitTask(f.relay->refresh());
    // While the relay is disabled the change must leave no trace: the switch stays off and nothing
    // is written, so a later refresh can't pick up a choice that was refused.
    awaitTask(f.relay->set(true, true));
    QVERIFY(!f.relay->sendEnabled());
    QVERIFY(!f.p.settings->value(f.key(QStringLiteral("send"))).isValid());

    f.p.remoteConfig->setRemoteValue(OfflineSOS::remoteSwitchKey, true);
    awaitTask(f.relay->refresh());
    // Registration hangs until the test moves time: the first change is busy meanwhile.
    f.answerLate(QStringLiteral("registerSafetyRelayKey"), 5'000, QVariant());
    // Started without being awaited, since awaiting it would block on the registration. The two
    // settle rounds bring it to the pending call without using up the 5 seconds.
    TaskProbe<void> first(f.relay->set(true, false));
    f.settle(2);
    QVERIFY(f.relay->busy());
    // This call asks for the opposite on both halves. That sending stays on and receiving off
    // shows that it was dropped and not queued behind the first change.
    awaitTask(f.relay->set(false, true));
    QVERIFY(f.relay->sendEnabled());
    QVERIFY(!f.relay->receiveEnabled());
    // 6000 ms is past the 5000 ms that the registration sleeps, so the first change can end and
    // release the busy state.
    f.advance(6'000);
    QVERIFY(first.waitDone());
    QVERIFY(!f.relay->busy());
}

void OfflineSOSTest::turningSendingOffStoresAWithdrawal()
{
    RelayFixture f;
    f.start(true, false);
    QVERIFY(f.p.settings->bytes(f.key(QStringLiteral("keyID"))));
    f.p.networkPath->setSatisfied(false);
    // The failure hits the call that should pass the withdrawal on. The mark must already be
    // stored by then, or a failed call would lose the rider's wish to withdraw.
    f.p.functions->failNext(BackendCode::Unavailable);
    awaitTask(f.relay->set(false, false));
    QVERIFY(f.p.settings->real(f.key(QStringLiteral("cancel"))).value_or(0) > 0);
    QVERIFY(!f.relay->canStartOffline());
    QCOMPARE(f.relay->message(),
             QStringLiteral("Offline SOS could not be set up yet. Please try again with an internet connection."));

    // The next change clears the notice and, with the backend back, settles the withdrawal.
    awaitTask(f.relay->set(true, false));
    QVERIFY(f.relay->message().isEmpty());
    QVERIFY(!f.p.settings->value(f.key(QStringLiteral("cancel"))).isValid());
    // Settling a withdrawal removes the stored key id, so an id found here comes from a new
    // enrolment. The settlement has to come first, or it would wipe the keys just fetched.
    QVERIFY(f.p.settings->bytes(f.key(QStringLiteral("keyID"))));
}

void OfflineSOSTest::turningReceivingOffDropsTheQueue()
{
    RelayFixture f;
    // Keeps the collected packet in the queue until receiving is switched off; on a satisfied path
    // it could be gone by delivery instead.
    f.p.networkPath->setSatisfied(false);
    f.start(false, true);
    f.relay->collectFrame(RelayTransport::encode({headerOnlyPacket(f.p.clock->nowMs() / 1000)}));
    awaitTask(f.relay->set(false, false));
    QVERIFY(f.relay->queue().entries.isEmpty());
    QVERIFY(f.relay->queue().seen.isEmpty());
    // The stored copy is emptied too, not just the one in memory, or the next refresh would load
    // the dropped packets again. It stays readable as an empty queue and is not removed.
    QCOMPARE(RelayTransport::Queue::fromJson(*f.p.settings->bytes(f.key(QStringLiteral("queue")))),
             std::optional<RelayTransport::Queue>(RelayTransport::Queue()));
}

void OfflineSOSTest::enrolmentStoresTheAnswer()
{
    RelayFixture f;
    f.start(true, false);
    QCOMPARE(f.callsTo(QStringLiteral("registerSafetyRelayKey")).size(), 1);
    const QByteArray publicKey = QByteArray::fromBase64(
        f.callsTo(QStringLiteral("registerSafetyRelayKey")).first().data.value(QStringLiteral("publicKey")).toString().toLatin1());
    // An uncompressed P-256 point takes 65 bytes: one format byte and two coordinates of 32 bytes
    // each. The next check ties it to the key that the relay signs with.
    QCOMPARE(publicKey.size(), 65);
    QCOMPARE(publicKey, f.relay->signingKey(f.uid).publicX963());
    QCOMPARE(f.p.keychain->itemCount(), 1);
    // The backend gives the id as 16 hex digits and the relay stores the 8 bytes they stand for.
    // Code that compares it with a backend value has to go through toHex().
    QCOMPARE(f.p.settings->bytes(f.key(QStringLiteral("keyID")))->size(), 8);
    QCOMPARE(f.p.settings->bytes(f.key(QStringLiteral("serverKey")))->size(), 65);
    QVERIFY(f.relay->message().isEmpty());
}

void OfflineSOSTest::keyIdParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("16 lowercase digits") << QStringLiteral("01ab00ff10203040") << QByteArray::fromHex("01ab00ff10203040");
    QTest::newRow("the same in upper case") << QStringLiteral("01AB00FF10203040") << QByteArray::fromHex("01ab00ff10203040");
    // QByteArray::fromHex turns 15 digits into 8 bytes by treating the odd first digit as a byte
    // of its own. Checking the size of the result is not enough; the text must be measured as
    // well.
    QTest::newRow("15 digits") << QStringLiteral("01ab00ff1020304") << QByteArray();
    QTest::newRow("18 digits") << QStringLiteral("01ab00ff1020304050") << QByteArray();
    QTest::newRow("empty") << QString() << QByteArray();
    // fromHex skips characters that are not hex digits, so this text would shrink to 7 bytes
    // instead of failing by itself.
    QTest::newRow("a pair that is no hex among 16 characters") << QStringLiteral("01ab00zz10203040") << QByteArray();
    // The text has the right length of 16, and fromHex skips the space and makes 8 bytes of the
    // other 15 digits. Both size checks would let it through, so each character has to be checked.
    QTest::newRow("16 characters with a space") << QStringLiteral("01ab00ff 0203040") << QByteArray();
}

void OfflineSOSTest::keyIdParsing()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const std::optional<QByteArray> parsed = parseRelayKeyId(text);
    QCOMPARE(parsed.value_or(QByteArray()), bytes);
    // An empty expectation means refusal. The comparison above can't tell "no value" from a value
    // holding an empty array, since value_or gives the same for both, so this line checks the
    // difference.
    QCOMPARE(parsed.has_value(), !bytes.isEmpty());
}

void OfflineSOSTest::enrolmentRefusals_data()
{
    QTest::addColumn<QVariantMap>("answer");

    const QString goodKey = QString::fromLatin1(P256Key::generate().publicX963().toBase64());
    QTest::newRow("a key id of 15 digits") << registerAnswer(QStringLiteral("01ab00ff1020304"), goodKey);
    QTest::newRow("a key id of 18 digits") << registerAnswer(QStringLiteral("01ab00ff1020304050"), goodKey);
    QTest::newRow("no key id") << registerAnswer(QVariant(), goodKey);
    QTest::newRow("a key id that is no text") << registerAnswer(12345, goodKey);
    // This row and the next sit one byte either side of the 65 that a server key must have, with a
    // good key id, so the size of the key alone is at fault.
    QTest::newRow("a server key of 64 bytes")
        << registerAnswer(QStringLiteral("01ab00ff10203040"), QString::fromLatin1(QByteArray(64, 'k').toBase64()));
    QTest::newRow("a server key of 66 bytes")
        << registerAnswer(QStringLiteral("01ab00ff10203040"), QString::fromLatin1(QByteArray(66, 'k').toBase64()));
    QTest::newRow("a server key that is no base64") << registerAnswer(QStringLiteral("01ab00ff10203040"), QStringLiteral("**not base64**"));
}

void OfflineSOSTest::enrolmentRefusals()
{
    QFETCH(QVariantMap, answer);
    RelayFixture f;
    f.p.functions->setHandler(QStringLiteral("registerSafetyRelayKey"),
                              LocalFunctions::PlainHandler([answer](const QVariantMap &, const CallContext &) { return answer; }));
    // Loads the account without enrolling it, since sending is off. The refused answer then meets
    // the direct call to enroll, where the exception can be observed.
    awaitTask(f.relay->refresh());
    QVERIFY_THROWS_EXCEPTION(RelayPacket::PacketError, awaitTask(f.relay->enroll(f.uid)));
    // Neither value may be stored when the other is bad. A good key id kept without its server key
    // would leave a half-enrolled account.
    QVERIFY(!f.p.settings->value(f.key(QStringLiteral("keyID"))).isValid());
    QVERIFY(!f.p.settings->value(f.key(QStringLiteral("serverKey"))).isValid());
}

void OfflineSOSTest::enrolledAccountMakesNoCall()
{
    RelayFixture f;
    f.start(true, false);
    f.p.functions->clearCalls();
    // With both keys stored, enroll ends without asking the backend. Asking again to confirm the
    // key belongs to refresh, as the next test shows.
    awaitTask(f.relay->enroll(f.uid));
    QVERIFY(f.callsTo(QStringLiteral("registerSafetyRelayKey")).isEmpty());
}

// A key the backend no longer knows (its store lost it, say) would have every packet of this phone
// refused: the phone learns it at its next refresh and enrols again.
void OfflineSOSTest::refreshConfirmsTheEnrolmentWithTheBackend()
{
    RelayFixture f;
    f.start(true, false);
    const QByteArray first = *f.p.settings->bytes(f.key(QStringLiteral("keyID")));
    awaitTask(f.relay->refresh());
    // One registration came from start and one from this refresh. The backend knows the key and
    // answers with the same id, so confirming does not change what is stored.
    QCOMPARE(f.callsTo(QStringLiteral("registerSafetyRelayKey")).size(), 2);
    QCOMPARE(*f.p.settings->bytes(f.key(QStringLiteral("keyID"))), first);

    // The backend files each relay key under its id in lowercase hex, while the settings hold the
    // raw bytes, hence the conversion.
    const auto keyPath = [](const QByteArray &keyId) {
        return DocumentPath(QStringLiteral("safetyRelayKeys"), QString::fromLatin1(keyId.toHex()));
    };
    awaitTask(f.p.database->deleteDocument(keyPath(first)));
    awaitTask(f.relay->refresh());
    const std::optional<QByteArray> renewed = f.p.settings->bytes(f.key(QStringLiteral("keyID")));
    // The presence check comes first because the value is dereferenced right after it. A different
    // id shows a real new enrolment and not the old value left in place.
    QVERIFY(renewed && *renewed != first);
    QVERIFY(awaitTask(f.p.database->getDocument(keyPath(*renewed))).exists);
}

void OfflineSOSTest::reEnrolmentSendsTheSamePublicKey()
{
    RelayFixture f;
    f.start(true, false);
    const QString firstKeyId = QString::fromLatin1(f.p.settings->bytes(f.key(QStringLiteral("keyID")))->toHex());
    // Switching off settles the withdrawal, which drops the key id but leaves the private key in
    // the keychain. The next switch-on therefore registers the same public key.
    awaitTask(f.relay->set(false, false));
    QVERIFY(!f.p.settings->value(f.key(QStringLiteral("keyID"))).isValid());
    awaitTask(f.relay->set(true, false));
    const QList<RecordedCall> registrations = f.callsTo(QStringLiteral("registerSafetyRelayKey"));
    QCOMPARE(registrations.size(), 2);
    QCOMPARE(registrations.at(1).data, registrations.at(0).data);
    QCOMPARE(f.p.keychain->itemCount(), 1);
    // The same public key gets a new id, so an id must not be treated as derived from the key or
    // reused after a withdrawal.
    QVERIFY(QString::fromLatin1(f.p.settings->bytes(f.key(QStringLiteral("keyID")))->toHex()) != firstKeyId);
}

void OfflineSOSTest::keychainFailureFailsEnrolment()
{
    RelayFixture f;
    awaitTask(f.relay->refresh());
    // The signing key is needed before there is anything to register, so a keychain failure ends
    // the enrolment before a call goes out.
    f.p.keychain->failNext(1);
    QVERIFY_THROWS_EXCEPTION(RelayPacket::PacketError, awaitTask(f.relay->enroll(f.uid)));
    QVERIFY(f.callsTo(QStringLiteral("registerSafetyRelayKey")).isEmpty());
    // This time the keychain answers, but its bytes are no key. That surfaces as CryptoError
    // instead of PacketError, so a caller that handles just one of them misses the other case.
    f.p.keychain->overwrite(OfflineSOS::keychainService, f.uid, QByteArray(97, 'x'));
    QVERIFY_THROWS_EXCEPTION(CryptoError, awaitTask(f.relay->enroll(f.uid)));
}

void OfflineSOSTest::lateEnrolmentAnswerAfterAWithdrawalIsDropped()
{
    RelayFixture f;
    f.start(true, false);
    awaitTask(f.relay->set(false, false));
    f.p.functions->clearCalls();
    // Sending is on again and the registration answer comes late; sending goes off meanwhile.
    const LocalFunctions::Handler slow = [&f](QVariantMap, CallContext) -> QCoro::Task<QVariant> {
        co_await f.p.clock->sleep(5'000);
        co_return registerAnswer(QStringLiteral("01ab00ff10203040"),
                                 QString::fromLatin1(P256Key::generate().publicX963().toBase64()));
    };
    f.p.functions->setHandler(QStringLiteral("registerSafetyRelayKey"), slow);
    // Sending is switched on through the settings and a refresh, not through set. A running set
    // would make the relay busy, and the switch-off below would be ignored instead of meeting the
    // late answer.
    f.p.settings->setValue(f.key(QStringLiteral("send")), true);
    TaskProbe<void> refreshing(f.relay->refresh());
    f.settle(2);
    QCOMPARE(f.callsTo(QStringLiteral("registerSafetyRelayKey")).size(), 1);
    TaskProbe<void> off(f.relay->set(false, false));
    f.settle(2);
    // The withdrawal waits while a registration is pending. Sent earlier, it could reach the
    // backend before the key it should remove and leave that key registered.
    QVERIFY(f.callsTo(QStringLiteral("unregisterSafetyRelayKeys")).isEmpty());
    f.advance(6'000);
    QVERIFY(refreshing.waitDone() && off.waitDone());
    // The answer that arrived after 5 seconds must not be stored, and the mark is gone because the
    // withdrawal went through once the registration had ended.
    QVERIFY(!f.p.settings->value(f.key(QStringLiteral("keyID"))).isValid());
    QVERIFY(!f.p.settings->value(f.key(QStringLiteral("cancel"))).isValid());
    // Just the first two calls are compared, since their order is the point; the settlement goes
    // on with further calls such as "getSafetyStatus".
    QCOMPARE(f.callNames().mid(0, 2),
             (QStringList{QStringLiteral("registerSafetyRelayKey"), QStringLiteral("unregisterSafetyRelayKeys")}));
}

void OfflineSOSTest::ownPacketLivesFor1200Seconds()
{
    RelayFixture f;
    f.start(true, false);
    f.p.networkPath->setSatisfied(false);
    const RelayLocation fix{48.2, 16.4, 5, f.p.clock->nowMs()};
    f.relay->updateAlert(true, true, fix, false);
    QVERIFY(f.relay->ownPacket());
    const QByteArray first = *f.relay->ownPacket();
    QVERIFY(RelayPacket::header(first)->automatic);
    QCOMPARE(RelayPacket::header(first)->keyIdHex,
             QString::fromLatin1(f.p.settings->bytes(f.key(QStringLiteral("keyID")))->toHex()));

    // The limit is inclusive: at exactly 1200 s the packet is still the same. advance moves in
    // whole radio steps, so this holds as long as FakeRadio::latencyMs divides the amount;
    // otherwise time would overshoot the limit.
    f.advance(1'200'000);
    f.relay->updateAlert(true, true, fix, false);
    QCOMPARE(*f.relay->ownPacket(), first);
    f.advance(1'000);
    f.relay->updateAlert(true, true, std::nullopt, false);
    const QByteArray second = *f.relay->ownPacket();
    QVERIFY(second != first);
    // Creation times are whole seconds: 1200 s plus 1 s went by, so the new packet is dated 1201 s
    // after the first. It is built when the alert is next updated, with the time of that update.
    QCOMPARE(RelayPacket::header(second)->createdAt, RelayPacket::header(first)->createdAt + 1201);

    // A false first argument says that no alert needs the relay, and the packet goes at once,
    // whatever is left of its 1200 seconds.
    f.relay->updateAlert(false, true, fix, false);
    QVERIFY(!f.relay->ownPacket());
}

void OfflineSOSTest::ownPacketNeedsKeysAndNoPendingWithdrawal()
{
    RelayFixture f;
    f.p.networkPath->setSatisfied(false);
    awaitTask(f.relay->refresh());
    f.p.settings->setValue(f.key(QStringLiteral("send")), true);
    awaitTask(f.relay->refresh());
    // Sending is on, but the unsatisfied path kept the refresh from enrolling. Without a key id
    // and server key there is nothing to build a packet with, so an active alert yields none.
    f.relay->updateAlert(true, false, std::nullopt, false);
    QVERIFY(!f.relay->ownPacket());

    f.p.networkPath->setSatisfied(true);
    f.start(true, false);
    f.p.networkPath->setSatisfied(false);
    // Written after the last refresh, so updateAlert must look at the stored mark itself. Here the
    // keys exist, which leaves the mark as the sole reason for having no packet.
    f.p.settings->setValue(f.key(QStringLiteral("cancel")), 1.0);
    f.relay->updateAlert(true, false, std::nullopt, false);
    QVERIFY(!f.relay->ownPacket());
}

void OfflineSOSTest::endingTheOwnPacketEmptiesTheFrameAtOnce()
{
    RelayFixture f;
    f.start(true, false);
    f.p.networkPath->setSatisfied(false);
    f.relay->updateAlert(true, false, std::nullopt, false);
    f.settle();
    QCOMPARE(f.relay->servingFrame(), RelayTransport::encode({*f.relay->ownPacket()}));
    QVERIFY(f.relay->broadcasting());

    f.relay->withdrawOwnPacket();
    // No settle comes in between: the frame must be empty when withdrawOwnPacket returns. A phone
    // reading in that moment would otherwise still pick up an alert that has ended.
    QCOMPARE(f.relay->servingFrame(), QByteArray(1, '\0'));
    // The same read as another phone would make it, to show that the radio side serves the current
    // frame and not a copy taken when advertising began.
    QCOMPARE(f.p.radio->thisPhone().peripheral()->requestRead(OfflineSOS::packetsId, 0),
             std::make_pair(AttResult::Success, QByteArray(1, '\0')));
    QVERIFY(!f.relay->broadcasting());
}

void OfflineSOSTest::cancelOnlyMarksAlertsThatWentOut()
{
    RelayFixture f;
    f.start(true, false);
    f.p.functions->clearCalls();
    // No packet was built for this alert, so there is nothing to withdraw. A mark here would drop
    // a good enrolment for no reason.
    f.relay->updateAlert(false, false, std::nullopt, false);
    f.relay->cancelOwnAlert();
    f.settle();
    QVERIFY(!f.p.settings->value(f.key(QStringLiteral("cancel"))).isValid());
    QVERIFY(f.callsTo(QStringLiteral("unregisterSafetyRelayKeys")).isEmpty());

    // A packet went out; the backend confirmed the alert later, and the rider ends it.
    f.p.networkPath->setSatisfied(false);
    // The path is unsatisfied so that the mark stays visible; with a connection the withdrawal
    // would be settled and the mark cleared.
    f.relay->updateAlert(true, false, std::nullopt, false);
    // The packet is already gone when the rider cancels. The relay must remember that one went
    // out, since other phones may still carry it to the backend.
    f.relay->withdrawOwnPacket();
    f.relay->cancelOwnAlert();
    QVERIFY(f.p.settings->real(f.key(QStringLiteral("cancel"))).value_or(0) > 0);
}

// "I am safe" while a delivery run waits on the backend: the withdrawal goes out at once, since the
// backend keeps the rider's late packets back only for a while to learn of it.
void OfflineSOSTest::withdrawalDoesNotWaitForARunUnderWay()
{
    RelayFixture f;
    // Both halves are needed: sending for the rider's own packet, receiving for the foreign packet
    // that keeps the delivery run waiting.
    f.start(true, true);
    f.p.networkPath->setSatisfied(false);
    f.relay->updateAlert(true, false, std::nullopt, false);
    QVERIFY(f.relay->ownPacket());
    f.relay->collectFrame(RelayTransport::encode({headerOnlyPacket(f.p.clock->nowMs() / 1000)}));
    f.answerLate(QStringLiteral("relaySafetyAlert"), 20'000);
    f.p.networkPath->setSatisfied(true);
    f.settle(2);
    QCOMPARE(f.callsTo(QStringLiteral("relaySafetyAlert")).size(), 1);

    f.relay->cancelOwnAlert();
    f.settle(2);
    // The relay call sleeps for 20 seconds and little time has passed, so this withdrawal went out
    // beside the waiting run and not after it.
    QCOMPARE(f.callsTo(QStringLiteral("unregisterSafetyRelayKeys")).size(), 1);
    QVERIFY(!f.p.settings->value(f.key(QStringLiteral("cancel"))).isValid());
    // Lets the 20-second answer arrive while the fixture still exists, because the stub waits on
    // the fixture's clock.
    f.advance(25'000);
}

void OfflineSOSTest::settlement_data()
{
    QTest::addColumn<QVariant>("incident");
    QTest::addColumn<bool>("alertRunning");
    QTest::addColumn<bool>("stopped");

    // The time of the withdrawal in milliseconds. It must stay equal to the mark that settlement()
    // stores in seconds, 1'700'000'000.0, because the rows count their ages back from it.
    const qint64 markMs = 1'700'000'000'000;
    // "relayKeyId" "own" stands for this phone's enrolled key.
    const auto incident = [](bool relayed, QVariant createdAt, const QString &relayKeyId = QStringLiteral("own")) {
        return QVariant(QVariantMap{{QStringLiteral("relayed"), relayed},
                                    {QStringLiteral("createdAt"), createdAt},
                                    {QStringLiteral("relayKeyId"), relayKeyId},
                                    {QStringLiteral("id"), QStringLiteral("incident-9")}});
    };
    QTest::newRow("a relayed incident from 1000 s before the withdrawal is stopped")
        << incident(true, markMs - 1'000'000) << false << true;
    // The window includes its edge: 1'800'000 ms before the mark is exactly 1800 s and still
    // stopped, while the next row at 2000 s is outside it.
    QTest::newRow("one from exactly 1800 s before is stopped") << incident(true, markMs - 1'800'000) << false << true;
    QTest::newRow("one from 2000 s before is left") << incident(true, markMs - 2'000'000) << false << false;
    QTest::newRow("an incident the phone raised itself is left") << incident(false, markMs) << false << false;
    QTest::newRow("nothing is stopped while a new alert runs") << incident(true, markMs) << true << false;
    QTest::newRow("one that another phone's packets raised is left")
        << incident(true, markMs, QStringLiteral("0123456789abcdef")) << false << false;
    QTest::newRow("one that packets of several phones or the app joined is left")
        << incident(true, markMs, QString()) << false << false;
    QTest::newRow("no incident") << QVariant() << false << false;
    QTest::newRow("an incident that is no dictionary") << QVariant(QStringLiteral("x")) << false << false;
}

void OfflineSOSTest::settlement()
{
    QFETCH(QVariant, incident);
    QFETCH(bool, alertRunning);
    QFETCH(bool, stopped);
    // The id allocated, as every id the backend returns is (a literal is never freed), and held by
    // this test to the end: see below.
    QVariantMap answer = incident.toMap();
    // Building from a pointer and a length copies the characters into a block of their own. Plain
    // assignment would share the literal's static data, and the count check at the end would mean
    // nothing.
    const QString allocatedIncidentId(answer.value(QStringLiteral("id")).toString().constData(),
                                      answer.value(QStringLiteral("id")).toString().size());
    if (answer.contains(QStringLiteral("id")))
        answer.insert(QStringLiteral("id"), allocatedIncidentId);
    RelayFixture f;
    OfflineSOS::Environment environment = OfflineSOS::Environment::fromPlatform();
    environment.ownAlertRunning = [alertRunning] { return alertRunning; };
    // The fixture's relay was built with the platform's own environment, so a new one is needed
    // for the row's ownAlertRunning to take effect.
    f.relay = std::make_unique<OfflineSOS>(environment);
    // A row that is no dictionary turns into an empty map above, so the original variant is passed
    // on. Otherwise "no dictionary" would be tested with a dictionary.
    f.safetyStatus = {{QStringLiteral("incident"), answer.isEmpty() ? incident : QVariant(answer)}};
    f.start(true, false);
    const QString ownKey = QString::fromLatin1(f.p.settings->bytes(f.key(QStringLiteral("keyID")))->toHex());
    QVariantMap status = f.safetyStatus.value(QStringLiteral("incident")).toMap();
    // The key id exists only once start has enrolled the phone, so the "own" placeholder is filled
    // in here, before the settlement asks for the status.
    if (status.value(QStringLiteral("relayKeyId")) == QStringLiteral("own")) {
        status.insert(QStringLiteral("relayKeyId"), ownKey);
        f.safetyStatus.insert(QStringLiteral("incident"), status);
    }
    f.p.settings->setValue(f.key(QStringLiteral("cancel")), 1'700'000'000.0);
    f.p.functions->clearCalls();

    awaitTask(f.relay->settleCancel(f.uid));
    // The withdrawal names this phone's key, so that the backend drops that one alone.
    QCOMPARE(f.callsTo(QStringLiteral("unregisterSafetyRelayKeys")).first().data,
             (QVariantMap{{QStringLiteral("keyId"), ownKey}}));
    // The order counts: the key is withdrawn first, then the status is asked for, and a stop
    // follows only for an incident that belongs to this withdrawal.
    QStringList expected{QStringLiteral("unregisterSafetyRelayKeys"), QStringLiteral("getSafetyStatus")};
    if (stopped)
        expected.append(QStringLiteral("stopSafetyAlert"));
    QCOMPARE(f.callNames(), expected);
    if (stopped)
        QCOMPARE(f.callsTo(QStringLiteral("stopSafetyAlert")).first().data,
                 (QVariantMap{{QStringLiteral("incidentId"), QStringLiteral("incident-9")}}));
    // The mark and keys go in every row, also where the incident is left alone. Leaving it is a
    // finished settlement, not one to try again.
    QVERIFY(!f.p.settings->value(f.key(QStringLiteral("cancel"))).isValid());
    QVERIFY(!f.p.settings->value(f.key(QStringLiteral("keyID"))).isValid());
    QVERIFY(!f.p.settings->value(f.key(QStringLiteral("serverKey"))).isValid());

    // Once the backend's answer, the relay and the recorded requests let go, this test's string must
    // be the id's only holder. Released once too often on the way to "stopSafetyAlert", it is freed
    // by now, and reading its reference count is a use after free that AddressSanitizer reports. The
    // last release must be the test's own: the other copies sit in QVariants, destroyed inside Qt,
    // where the sanitizer sees nothing.
    if (answer.contains(QStringLiteral("id"))) {
        // Each of these holds a reference to the id or to a map containing it. One copy left alive
        // makes isDetached() false, so a new place that keeps the answer has to be cleared here
        // too.
        answer.clear();
        status.clear();
        f.safetyStatus.clear();
        f.relay.reset();
        f.p.functions->clearCalls();
        QVERIFY(allocatedIncidentId.isDetached());
        QCOMPARE(allocatedIncidentId, QStringLiteral("incident-9"));
    }
}

void OfflineSOSTest::settlementFailureKeepsTheMark()
{
    RelayFixture f;
    f.start(true, false);
    const QByteArray enrolledKey = *f.p.settings->bytes(f.key(QStringLiteral("keyID")));
    f.p.settings->setValue(f.key(QStringLiteral("cancel")), 1'700'000'000.0);
    // Hits the first call of the settlement, the withdrawal of the key. The backend has not
    // dropped the key at this point, so both the key and the mark must stay.
    f.p.functions->failNext(BackendCode::Unavailable);
    QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(f.relay->settleCancel(f.uid)));
    QVERIFY(f.p.settings->bytes(f.key(QStringLiteral("keyID"))));
    QVERIFY(f.p.settings->value(f.key(QStringLiteral("cancel"))).isValid());

    // Failing after the keys went: the mark stays, the keys do not come back.
    f.p.functions->setHandler(QStringLiteral("getSafetyStatus"),
                              LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) -> QVariant {
                                  throw BackendError(ErrorDomain::functions, BackendCode::Internal, QStringLiteral("down"));
                              }));
    QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(f.relay->settleCancel(f.uid)));
    QVERIFY(!f.p.settings->value(f.key(QStringLiteral("keyID"))).isValid());
    QVERIFY(f.p.settings->value(f.key(QStringLiteral("cancel"))).isValid());
    QVERIFY(!f.relay->canStartOffline());

    // Tried again, the settlement still names the key its packets carry.
    const auto noIncident = [](const QVariantMap &, const CallContext &) { return QVariantMap(); };
    f.p.functions->setHandler(QStringLiteral("getSafetyStatus"), LocalFunctions::PlainHandler(noIncident));
    f.p.functions->clearCalls();
    awaitTask(f.relay->settleCancel(f.uid));
    // The stored key id went during the second attempt, yet the third still names it. The relay
    // has to keep the id somewhere until the settlement is complete.
    QCOMPARE(f.callsTo(QStringLiteral("unregisterSafetyRelayKeys")).first().data,
             (QVariantMap{{QStringLiteral("keyId"), QString::fromLatin1(enrolledKey.toHex())}}));
    QVERIFY(!f.p.settings->value(f.key(QStringLiteral("cancel"))).isValid());
    // Looks for any setting of this account with "KeyID" in its name, in any case, so the copy
    // kept for the retry must be gone as well once the settlement is through.
    QVERIFY(f.p.settings->keys(f.key(QString())).filter(QStringLiteral("KeyID"), Qt::CaseInsensitive).isEmpty());
}

void OfflineSOSTest::delivery_data()
{
    QTest::addColumn<int>("code");
    // Positions in the list of three packets that must still be queued afterwards. The first is
    // accepted in each row, so 0 does not appear.
    QTest::addColumn<QList<int>>("left");

    QTest::newRow("deadline exceeded keeps it and ends the run") << 4 << QList<int>{1, 2};
    QTest::newRow("resource exhausted keeps it and ends the run") << 8 << QList<int>{1, 2};
    QTest::newRow("internal keeps it and ends the run") << 13 << QList<int>{1, 2};
    QTest::newRow("unavailable keeps it and ends the run") << 14 << QList<int>{1, 2};
    QTest::newRow("unauthenticated keeps it and ends the run") << 16 << QList<int>{1, 2};
    QTest::newRow("invalid argument drops it and goes on") << 3 << QList<int>{};
    QTest::newRow("not found drops it and goes on") << 5 << QList<int>{};
    QTest::newRow("permission denied drops it and goes on") << 7 << QList<int>{};
    QTest::newRow("failed precondition drops it and goes on") << 9 << QList<int>{};
    QTest::newRow("aborted drops it and goes on") << 10 << QList<int>{};
    // -1 is no status code; the stub turns it into a database error. Only refusals from the
    // functions client may cost a packet, so an error of another kind keeps it.
    QTest::newRow("a failure outside the functions client keeps it") << -1 << QList<int>{1, 2};
}

void OfflineSOSTest::delivery()
{
    QFETCH(int, code);
    QFETCH(QList<int>, left);
    RelayFixture f;
    f.p.networkPath->setSatisfied(false);
    f.start(false, true);
    const qint64 now = f.p.clock->nowMs() / 1000;
    const QList<QByteArray> packets{headerOnlyPacket(now, 'a'), headerOnlyPacket(now, 'b'), headerOnlyPacket(now, 'c')};
    // Collected while the path is unsatisfied, so all three are waiting when the run starts and
    // are sent in this order.
    for (const QByteArray &packet : packets)
        f.relay->collectFrame(RelayTransport::encode({packet}));
    QList<QByteArray> sent;
    f.p.functions->setHandler(QStringLiteral("relaySafetyAlert"),
                              LocalFunctions::PlainHandler([&](const QVariantMap &request, const CallContext &) -> QVariant {
                                  const QByteArray packet = QByteArray::fromBase64(request.value(QStringLiteral("packet")).toString().toLatin1());
                                  sent.append(packet);
                                  // The middle packet fails and its neighbours succeed. Whether
                                  // the third is sent then shows if the run went on after the
                                  // failure.
                                  if (packet != packets.at(1))
                                      return QVariantMap();
                                  if (code < 0)
                                      throw BackendError(ErrorDomain::database, BackendCode::Unavailable, QStringLiteral("x"));
                                  throw BackendError(ErrorDomain::functions, code, QStringLiteral("refused"));
                              }));
    f.p.networkPath->setSatisfied(true);
    f.settle();

    QList<QByteArray> expectedLeft;
    for (int index : left)
        expectedLeft.append(packets.at(index));
    QCOMPARE(f.relay->queue().entries, expectedLeft);
    // If the failure ends the run, a and b were sent and b and c are left. If b is dropped, the
    // run reaches c and all three were sent.
    QCOMPARE(sent.size(), left.isEmpty() ? 3 : 2);
    // The stored queue must match the one in memory, or a restart would send an accepted packet
    // again or lose one that was kept.
    QCOMPARE(RelayTransport::Queue::fromJson(*f.p.settings->bytes(f.key(QStringLiteral("queue"))))->entries, expectedLeft);
}

void OfflineSOSTest::deliveryDoesNotWaitOnTheOwnSteps_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("delivered");

    // A refusal concerns this rider's own keys, so packets carried for others still go out. With
    // the backend unreachable (code 14) they would fail too, so the run ends before trying them.
    QTest::newRow("a withdrawal the backend refuses") << QStringLiteral("unregisterSafetyRelayKeys") << 7 << true;
    QTest::newRow("an enrolment the backend refuses") << QStringLiteral("registerSafetyRelayKey") << 9 << true;
    QTest::newRow("a withdrawal with the backend unreachable") << QStringLiteral("unregisterSafetyRelayKeys") << 14 << false;
    QTest::newRow("an enrolment with the backend unreachable") << QStringLiteral("registerSafetyRelayKey") << 14 << false;
}

void OfflineSOSTest::deliveryDoesNotWaitOnTheOwnSteps()
{
    QFETCH(QString, failing);
    QFETCH(int, code);
    QFETCH(bool, delivered);
    RelayFixture f;
    f.p.networkPath->setSatisfied(false);
    awaitTask(f.relay->refresh());
    f.p.settings->setValue(f.key(QStringLiteral("send")), true);
    f.p.settings->setValue(f.key(QStringLiteral("receive")), true);
    // The enrolment rows need no mark: sending is on without keys, which is enough to make the run
    // try to register.
    if (failing == QStringLiteral("unregisterSafetyRelayKeys"))
        f.p.settings->setValue(f.key(QStringLiteral("cancel")), 1.0);
    awaitTask(f.relay->refresh());
    f.relay->collectFrame(RelayTransport::encode({headerOnlyPacket(f.p.clock->nowMs() / 1000)}));
    f.p.functions->setHandler(failing, LocalFunctions::PlainHandler([code](const QVariantMap &, const CallContext &) -> QVariant {
                                  throw BackendError(ErrorDomain::functions, code, QStringLiteral("no"));
                              }));
    f.relayAccepts();
    f.p.networkPath->setSatisfied(true);
    f.settle();
    // One attempt per run: the failed step is not repeated, whether the run goes on or ends.
    QCOMPARE(f.callsTo(failing).size(), 1);
    QCOMPARE(f.callsTo(QStringLiteral("relaySafetyAlert")).size(), delivered ? 1 : 0);
    QCOMPARE(f.relay->queue().entries.isEmpty(), delivered);
}

void OfflineSOSTest::overlappingRunsCallOnce()
{
    RelayFixture f;
    f.p.networkPath->setSatisfied(false);
    f.start(false, true);
    f.relay->collectFrame(RelayTransport::encode({headerOnlyPacket(f.p.clock->nowMs() / 1000)}));
    f.answerLate(QStringLiteral("relaySafetyAlert"), 1'000);
    f.p.networkPath->setSatisfied(true);
    f.settle(2);
    // The first run still waits for its 1000 ms answer. This one must end without time moving and
    // without taking up the same packet, which is still in the queue.
    TaskProbe<void> second(f.relay->maintain());
    QVERIFY(second.waitDone());
    f.advance(2'000);
    QCOMPARE(f.callsTo(QStringLiteral("relaySafetyAlert")).size(), 1);
    QVERIFY(f.relay->queue().entries.isEmpty());
}

void OfflineSOSTest::satisfiedPathStartsARunAtOnce()
{
    RelayFixture f;
    f.p.networkPath->setSatisfied(false);
    f.start(false, true);
    f.relay->collectFrame(RelayTransport::encode({headerOnlyPacket(f.p.clock->nowMs() / 1000)}));
    f.relayAccepts();
    f.settle();
    // The stub would accept the packet, so the missing call is due to the unsatisfied path alone.
    QVERIFY(f.callsTo(QStringLiteral("relaySafetyAlert")).isEmpty());
    f.p.networkPath->setSatisfied(true);
    // A single round is enough, which rules out a run that waits for the next turn of a longer
    // timer.
    f.settle(1);
    QCOMPARE(f.callsTo(QStringLiteral("relaySafetyAlert")).size(), 1);
}

void OfflineSOSTest::storedQueueIsDeliveredAfterRestart()
{
    RelayFixture f;
    RelayTransport::Queue stored;
    const QByteArray packet = headerOnlyPacket(f.p.clock->nowMs() / 1000);
    // offer takes the current time in seconds with a fraction, while the packet header carries
    // whole seconds, hence the two divisions by 1000 and 1000.0.
    QVERIFY(stored.offer(packet, f.p.clock->nowMs() / 1000.0));
    f.p.settings->setValue(f.key(QStringLiteral("queue")), stored.toJson());
    f.p.settings->setValue(f.key(QStringLiteral("receive")), true);
    f.relayAccepts();
    awaitTask(f.relay->refresh());
    // Checked with no settle in between, so the delivery has to be part of what refresh waits for.
    QCOMPARE(f.callsTo(QStringLiteral("relaySafetyAlert")).size(), 1);
    QCOMPARE(f.callsTo(QStringLiteral("relaySafetyAlert")).first().data.value(QStringLiteral("packet")).toString(),
             QString::fromLatin1(packet.toBase64()));
}

void OfflineSOSTest::readRequests_data()
{
    QTest::addColumn<bool>("switchedOn");
    QTest::addColumn<QUuid>("characteristic");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("length");

    // A frame with the one own packet is 172 bytes long. A longer packet or a second one in the
    // frame changes this number and the offsets in the next three rows.
    QTest::newRow("the whole frame") << true << OfflineSOS::packetsId << 0 << int(AttResult::Success) << 172;
    QTest::newRow("from an offset") << true << OfflineSOS::packetsId << 100 << int(AttResult::Success) << 72;
    // An offset equal to the length is still valid and reads nothing, which tells a reader
    // fetching in pieces that it has it all. One byte further is an error.
    QTest::newRow("an offset at the end reads empty") << true << OfflineSOS::packetsId << 172 << int(AttResult::Success) << 0;
    QTest::newRow("an offset beyond the end") << true << OfflineSOS::packetsId << 173 << int(AttResult::InvalidOffset) << 0;
    // The service's own id serves as an id that is not the packets characteristic.
    QTest::newRow("another characteristic") << true << OfflineSOS::serviceId << 0 << int(AttResult::ReadNotPermitted) << 0;
    QTest::newRow("both switches off") << false << OfflineSOS::packetsId << 0 << int(AttResult::ReadNotPermitted) << 0;
}

void OfflineSOSTest::readRequests()
{
    QFETCH(bool, switchedOn);
    QFETCH(QUuid, characteristic);
    QFETCH(int, offset);
    QFETCH(int, result);
    QFETCH(int, length);
    RelayFixture f;
    f.start(true, false);
    f.p.networkPath->setSatisfied(false);
    f.relay->updateAlert(true, false, std::nullopt, false);
    f.settle();
    // Switched off after the packet is being served, so the refusal comes from the switches and
    // not from a frame that was empty to begin with.
    if (!switchedOn)
        awaitTask(f.relay->set(false, false));
    const auto [answer, value] = f.p.radio->thisPhone().peripheral()->requestRead(characteristic, offset);
    QCOMPARE(int(answer), result);
    QCOMPARE(value.size(), length);
}

void OfflineSOSTest::unauthorizedBluetoothShowsTheText()
{
    RelayFixture f;
    f.start(true, true);
    // Shows that the radio was ready before the permission went, so the later false is caused by
    // the state change.
    QVERIFY(f.relay->bluetoothReady());
    f.p.radio->setState(f.p.radio->thisPhone(), BluetoothState::Unauthorized);
    f.settle();
    QVERIFY(!f.relay->bluetoothReady());
    QCOMPARE(f.relay->message(), QStringLiteral("Bluetooth permission is missing. Please allow it in Settings."));
}

void OfflineSOSTest::radioOffAndOnServesAgain()
{
    RelayFixture f;
    f.start(true, false);
    f.p.networkPath->setSatisfied(false);
    f.relay->updateAlert(true, false, std::nullopt, false);
    f.settle();
    QVERIFY(f.relay->broadcasting());
    f.p.radio->setState(f.p.radio->thisPhone(), BluetoothState::PoweredOff);
    f.settle();
    QVERIFY(!f.relay->broadcasting());
    QVERIFY(!f.relay->bluetoothReady());
    // Nothing but the radio's state changes here. The relay has to react to it by itself and take
    // up the running alert again, without a new updateAlert.
    f.p.radio->setState(f.p.radio->thisPhone(), BluetoothState::PoweredOn);
    f.settle();
    QVERIFY(f.relay->bluetoothReady());
    QVERIFY(f.relay->broadcasting());
    // Exactly one entry: the service must be back after the power cycle, but not added beside a
    // copy of itself.
    QCOMPARE(f.p.radio->thisPhone().peripheral()->services(), QList<QUuid>{OfflineSOS::serviceId});
}

void OfflineSOSTest::restorationReaddsTheService()
{
    RelayFixture f;
    f.start(true, false);
    f.p.networkPath->setSatisfied(false);
    f.relay->updateAlert(true, false, std::nullopt, false);
    f.settle();
    QVERIFY(f.relay->broadcasting());
    // Stands in for the system handing the app its Bluetooth state back after a relaunch. The
    // relay must end up with one service and advertising again, with no call from the app.
    f.p.radio->restore(f.p.radio->thisPhone());
    f.settle();
    QCOMPARE(f.p.radio->thisPhone().peripheral()->services(), QList<QUuid>{OfflineSOS::serviceId});
    QVERIFY(f.p.radio->thisPhone().peripheral()->isAdvertising());
    QVERIFY(f.relay->broadcasting());
}

QUILLMERE_TEST_GUILESS_MAIN(OfflineSOSTest)
#include "tst_offline_sos.moc"
