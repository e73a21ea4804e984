/*
 * Runs registered handlers in-process as if they were remote functions. A client's call has its
 * data converted, is recorded, may meet an injected failure, and then passes the rules and the
 * handler under a deadline. Calls between functions go straight to the handler. Both ways end in
 * the same step, which turns answers and exceptions into what a remote caller would receive. The
 * later steps are static and own their arguments, so a suspended call does not depend on this
 * object.
 */
#include "LocalFunctions.h"

#include "CallableValue.h"
#include "backend/Auth.h"
#include "core/Deadline.h"

namespace {

// An empty message is replaced by the standard text for `code`, so callers may pass the code
// alone.
BackendError functionsError(BackendCode code, QString message = {}, QVariantMap details = {})
{
    return BackendError(ErrorDomain::functions, code, message.isEmpty() ? describeBackendCode(code) : message,
                        std::move(details));
}

} // namespace

LocalFunctions::LocalFunctions(Clock &clock, Auth *auth, QString region)
    : m_clock(clock), m_auth(auth), m_region(std::move(region))
{
}

QString LocalFunctions::region() const
{
    return m_region;
}

void LocalFunctions::setHandler(const QString &name, Handler handler)
{
    // Exactly one of the two fields is filled, and runHandler() picks by testing `plain`. Entries
    // are never altered, only swapped for new ones, so a running call keeps the entry it started
    // with.
    m_handlers.insert(name, std::make_shared<const Entry>(Entry{std::move(handler), {}}));
}

void LocalFunctions::setHandler(const QString &name, PlainHandler handler)
{
    m_handlers.insert(name, std::make_shared<const Entry>(Entry{{}, std::move(handler)}));
}

void LocalFunctions::removeHandler(const QString &name)
{
    m_handlers.remove(name);
}

void LocalFunctions::addCallRule(CallRule rule)
{
    // Each call takes its own copy of the list, so a rule added now does not affect one already
    // under way.
    m_callRules.append(std::move(rule));
}

QList<RecordedCall> LocalFunctions::callsTo(const QString &name) const
{
    QList<RecordedCall> matching;
    for (const RecordedCall &call : m_calls) {
        if (call.name == name)
            matching.append(call);
    }
    return matching;
}

void LocalFunctions::clearCalls()
{
    m_calls.clear();
}

void LocalFunctions::failNext(BackendCode code, int times, QVariantMap details)
{
    m_failures.failNext(static_cast<int>(code), describeBackendCode(code), times, std::move(details));
}

QCoro::Task<QVariant> LocalFunctions::invoke(QString name, QVariantMap data, qint64 timeoutMs)
{
    // Everything that reads this object happens before the first suspension: the answer may
    // arrive after the client is gone.
    QVariantMap request = toCallableMap(data, QStringLiteral("data"));
    CallContext context = callerContext();
    m_calls.append(RecordedCall{name, request, context.uid, timeoutMs});
    m_failures.throwIfArmed();
    std::shared_ptr<const Entry> entry = m_handlers.value(name);
    if (!entry)
        throw functionsError(BackendCode::NotFound,
                             QStringLiteral("The function \"%1\" does not exist in region %2.").arg(name, m_region));

    try {
        // Rules and handler share one time limit: with 1000 ms, a rule that takes 700 leaves the
        // handler 300.
        co_return co_await withDeadline(m_clock, timeoutMs, checkedCall(m_callRules, std::move(name), std::move(entry),
                                                                        std::move(request), std::move(context)));
    } catch (const OperationCancelled &) {
        // Exceptions from a handler have already become BackendErrors in runHandler(), so a
        // cancellation seen here is reported as the deadline passing.
        throw functionsError(BackendCode::DeadlineExceeded);
    }
}

QCoro::Task<QVariant> LocalFunctions::callAs(CallContext context, QString name, QVariantMap data)
{
    // The request is converted here as well, so the called function gets a copy in the same form
    // as a client's call would give it.
    QVariantMap request = toCallableMap(data, QStringLiteral("data"));
    std::shared_ptr<const Entry> entry = m_handlers.value(name);
    if (!entry)
        throw functionsError(BackendCode::NotFound,
                             QStringLiteral("The function \"%1\" does not exist in region %2.").arg(name, m_region));
    co_return co_await runHandler(std::move(entry), std::move(request), std::move(context));
}

QCoro::Task<QVariant> LocalFunctions::checkedCall(QList<CallRule> rules, QString name, std::shared_ptr<const Entry> entry,
                                                  QVariantMap request, CallContext context)
{
    // Rules run one after another in the order they were added, and the first refusal ends the
    // call before the handler starts. The list lives in this coroutine's frame, which keeps a
    // rule's captures alive while it is suspended.
    for (const CallRule &rule : rules) {
        // A rule's refusal reaches the caller as a handler's would; anything else it meets is the
        // server's own failure.
        try {
            co_await rule(name, context);
        } catch (const BackendError &error) {
            if (error.domain() != ErrorDomain::functions)
                throw functionsError(BackendCode::Internal);
            throw;
        } catch (...) {
            throw functionsError(BackendCode::Internal);
        }
    }
    co_return co_await runHandler(std::move(entry), std::move(request), std::move(context));
}

QCoro::Task<QVariant> LocalFunctions::runHandler(std::shared_ptr<const Entry> entry, QVariantMap request,
                                                 CallContext context)
{
    // `entry` keeps the handler (and a coroutine lambda's captures) alive until it has finished.
    QVariant answer;
    // Only an error of the functions domain keeps its code and message. If a handler lets a
    // storage NotFound escape, the caller sees Internal, not NotFound.
    try {
        if (entry->plain)
            answer = entry->plain(request, context);
        else
            answer = co_await entry->coroutine(std::move(request), std::move(context));
    } catch (const BackendError &error) {
        if (error.domain() != ErrorDomain::functions)
            throw functionsError(BackendCode::Internal);
        QVariantMap details;
        try {
            // Details travel to the caller like an answer, so they are converted too; details that
            // cannot be converted turn the whole error into Internal.
            details = toCallableMap(error.details(), QStringLiteral("details"));
        } catch (const BackendError &) {
            throw functionsError(BackendCode::Internal);
        }
        throw BackendError(ErrorDomain::functions, error.code(), error.message(), std::move(details));
    } catch (...) {
        throw functionsError(BackendCode::Internal);
    }

    try {
        // Converted outside the block above, so that a failure here is not taken for a refusal by
        // the handler and passed on with its own code.
        co_return toCallableValue(answer, QStringLiteral("result"));
    } catch (const BackendError &) {
        // The server could not encode its own answer.
        throw functionsError(BackendCode::Internal);
    }
}

CallContext LocalFunctions::callerContext() const
{
    // The pointer is a QPointer, so it reads as null once the Auth object is destroyed; calls made
    // after that count as signed out.
    if (!m_auth)
        return {};
    const std::optional<AuthAccount> account = m_auth->currentAccount();
    if (!account)
        return {};
    return CallContext{account->uid, account->email, account->emailVerified};
}
