/*
 * Sends feedback requests to the backend's named functions and hands back the answers. The public
 * coroutines pass their request through call, which awaits the backend and is the one place where
 * failures change type: what the backend call throws leaves as FeedbackApiError. Only list looks
 * at the answer; for submit and setStatus, returning without an exception is the success.
 */
#include "FeedbackRepository.h"

#include "FeedbackApiError.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/Functions.h"
#include "device/AppInfo.h"

namespace {

// Requests are built outside the coroutines: g++ 12 cannot keep brace-initialised maps of string
// literals in a coroutine frame.
QVariantMap submitRequest(const QString &text, const QString &category)
{
    return {{QStringLiteral("text"), text},
            {QStringLiteral("category"), category},
            {QStringLiteral("platform"), QStringLiteral("ios")},
            {QStringLiteral("appVersion"), Platform::current().appInfo().version()}};
}

QVariantMap statusRequest(const QString &id, const QString &status)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("status"), status}};
}

} // namespace

FeedbackRepository &FeedbackRepository::shared()
{
    return Platform::current().shared<FeedbackRepository>();
}

QCoro::Task<QVariantMap> FeedbackRepository::call(QString name, QVariantMap request)
{
    QVariant answer;
    try {
        answer = co_await Platform::current().backend().functions->call(std::move(name), std::move(request));
    } catch (const BackendError &error) {
        // The server's reason travels in the error's details; nothing else of the backend error is
        // passed on.
        throw FeedbackApiError::fromDetails(error.details());
    } catch (...) {
        // A failure that never reached the server carries no reason.
        throw FeedbackApiError();
    }
    // An answer of another kind is no failure: list then finds no "items" and gives no entries.
    if (answer.typeId() != QMetaType::QVariantMap)
        co_return QVariantMap();
    co_return answer.toMap();
}

QCoro::Task<> FeedbackRepository::submit(QString text, QString category)
{
    QVariantMap request = submitRequest(text, category);
    co_await call(submitFunction, std::move(request));
}

QCoro::Task<QList<FeedbackEntry>> FeedbackRepository::list()
{
    const QVariantMap answer = co_await call(listFunction, QVariantMap());
    co_return FeedbackEntry::listFromAnswer(answer);
}

QCoro::Task<> FeedbackRepository::setStatus(QString id, QString status)
{
    QVariantMap request = statusRequest(id, status);
    co_await call(setStatusFunction, std::move(request));
}
