#pragma once

#include "InjectedFailures.h"
#include "backend/Functions.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class Auth;
class Clock;

// Who calls a server function, as the server sees it; empty uid when nobody is signed in.
struct CallContext
{
    QString uid;
    QString email;
    bool emailVerified = false;
};

// One request a server function received.
struct RecordedCall
{
    QString name;
    QVariantMap data;
    QString uid; // the caller's, empty when nobody was signed in
    qint64 timeoutMs = 0;
};

// The embedded server functions: a registry of handlers by name. Requests and answers are copied as
// the wire carries them (see CallableValue.h), so a handler never shares a container with its
// caller. A handler answers by returning a value or by throwing a BackendError of
// ErrorDomain::functions with its code, message and details; any other exception reaches the
// caller as Internal, as an uncaught server error does. Every call is recorded for tests.
class LocalFunctions final : public Functions
{
public:
    // A coroutine handler; it gets its request and context by value, so it may suspend freely.
    using Handler = std::function<QCoro::Task<QVariant>(QVariantMap request, CallContext context)>;
    // A handler that answers at once.
    using PlainHandler = std::function<QVariant(const QVariantMap &request, const CallContext &context)>;
    // A check that every call of a client passes before its handler runs, as the hosted backend's
    // functions share a guard; it throws a BackendError of ErrorDomain::functions to refuse.
    using CallRule = std::function<QCoro::Task<>(QString name, CallContext context)>;

    // `clock` must outlive the client; `auth` (may be null) names the caller of each call.
    LocalFunctions(Clock &clock, Auth *auth, QString region = QStringLiteral("europe-west3"));

    QString region() const override;

    // Registers (or replaces) the handler of `name`; a call in flight finishes with the old one.
    void setHandler(const QString &name, Handler handler);
    void setHandler(const QString &name, PlainHandler handler);
    void removeHandler(const QString &name);
    // The names that have a handler, in no set order.
    QStringList names() const { return m_handlers.keys(); }
    // Adds a check for every later call of a client (not for callAs: a function calling another has
    // passed its own call's checks).
    void addCallRule(CallRule rule);

    const QList<RecordedCall> &calls() const { return m_calls; }
    QList<RecordedCall> callsTo(const QString &name) const;
    void clearCalls();

    // One server function calling another on behalf of `context`, as the hosted backend does
    // internally: not recorded, no injected failure, no time-out; answers and failures as a call.
    QCoro::Task<QVariant> callAs(CallContext context, QString name, QVariantMap data);

    // The next `times` calls are recorded and then fail without reaching their handler.
    void failNext(BackendCode code, int times = 1, QVariantMap details = {});

protected:
    QCoro::Task<QVariant> invoke(QString name, QVariantMap data, qint64 timeoutMs) override;

private:
    struct Entry
    {
        Handler coroutine;
        PlainHandler plain;
    };

    // The handler's answer once every rule let the call through.
    static QCoro::Task<QVariant> checkedCall(QList<CallRule> rules, QString name, std::shared_ptr<const Entry> entry,
                                             QVariantMap request, CallContext context);
    static QCoro::Task<QVariant> runHandler(std::shared_ptr<const Entry> entry, QVariantMap request,
                                            CallContext context);
    CallContext callerContext() const;

    Clock &m_clock;
    QPointer<Auth> m_auth;
    QString m_region;
    QHash<QString, std::shared_ptr<const Entry>> m_handlers;
    QList<CallRule> m_callRules;
    QList<RecordedCall> m_calls;
    InjectedFailures m_failures{ErrorDomain::functions};
};
