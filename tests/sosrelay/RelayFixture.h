#pragma once

#include "localserver/LocalRelayFunctions.h"
#include "relay/OfflineSOS.h"

#include "backend/BackendError.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/LocalRemoteConfig.h"
#include "bluetooth/FakeRadio.h"
#include "testing/FakeNetworkPath.h"
#include "testing/InMemoryKeychain.h"
#include "testing/InMemorySettings.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QCoreApplication>
#include <QList>

#include <memory>

// What the backend's "triggerSafetyAlert" received from the relay's server side.
struct TriggerCall
{
    QString uid;
    QVariantMap request;
};

// A signed-in rider on a fresh test platform (English texts) whose embedded backend answers the
// relay's functions, with a stub "triggerSafetyAlert" that records what it gets and answers an
// incident, and stubs of "getSafetyStatus" and "stopSafetyAlert". The remote switch is on.
struct RelayFixture
{
    TestPlatform p = TestPlatform::install();
    QString uid;
    QList<TriggerCall> triggers;
    // What "getSafetyStatus" answers.
    QVariantMap safetyStatus;
    std::unique_ptr<OfflineSOS> relay;

    RelayFixture()
    {
        p.setLanguage(QStringLiteral("en"));
        registerLocalRelayFunctions(*p.functions, *p.database, *p.clock, p.auth);
        p.functions->setHandler(QStringLiteral("triggerSafetyAlert"),
                                LocalFunctions::PlainHandler([this](const QVariantMap &request, const CallContext &context) {
                                    triggers.append({context.uid, request});
                                    return QVariantMap{{QStringLiteral("incidentId"), QStringLiteral("incident-1")}};
                                }));
        p.functions->setHandler(QStringLiteral("getSafetyStatus"),
                                LocalFunctions::PlainHandler([this](const QVariantMap &, const CallContext &) {
                                    return safetyStatus;
                                }));
        p.functions->setHandler(QStringLiteral("stopSafetyAlert"),
                                LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                    return QVariantMap();
                                }));
        p.remoteConfig->setRemoteValue(OfflineSOS::remoteSwitchKey, true);
        uid = signIn(QStringLiteral("rider@example.com"));
        relay = std::make_unique<OfflineSOS>(OfflineSOS::Environment::fromPlatform());
    }

    ~RelayFixture()
    {
        relay.reset();
        // Work the relay left waiting ends from the event loop.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        p.clock->advance(60'000);
        QCoreApplication::processEvents();
    }

    QString signIn(const QString &email)
    {
        return awaitTask(p.auth->createAccount(email, QStringLiteral("secret-123"))).uid;
    }

    QString key(const QString &name) const { return OfflineSOS::deviceKey(uid, name); }

    // Signs in, switches the given halves on and lets the first delivery run finish.
    void start(bool send, bool receive)
    {
        awaitTask(relay->refresh());
        awaitTask(relay->set(send, receive));
        settle();
    }

    // Lets queued events, radio signals and started tasks run without moving time much.
    void settle(int rounds = 10)
    {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents();
            p.clock->advance(FakeRadio::latencyMs);
        }
        QCoreApplication::processEvents();
    }

    // Moves virtual time in radio-sized steps, letting everything that becomes due run.
    void advance(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += FakeRadio::latencyMs) {
            p.clock->advance(FakeRadio::latencyMs);
            QCoreApplication::processEvents();
        }
    }

    // The function `name` answers `answer` only once `ms` of virtual time went by.
    void answerLate(const QString &name, qint64 ms, const QVariant &answer = QVariantMap())
    {
        p.functions->setHandler(name, LocalFunctions::Handler([this, ms, answer](QVariantMap, CallContext) -> QCoro::Task<QVariant> {
                                    co_await p.clock->sleep(ms);
                                    co_return answer;
                                }));
    }

    // "relaySafetyAlert" takes every packet at once.
    void relayAccepts()
    {
        p.functions->setHandler(QStringLiteral("relaySafetyAlert"),
                                LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) { return QVariantMap(); }));
    }

    QList<RecordedCall> callsTo(const QString &name) const { return p.functions->callsTo(name); }
    QStringList callNames() const
    {
        QStringList names;
        for (const RecordedCall &call : p.functions->calls())
            names.append(call.name);
        return names;
    }
};
