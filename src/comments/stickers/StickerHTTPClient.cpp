#include "StickerHTTPClient.h"

#include "StickerHTTPError.h"

#include "Platform.h"
#include "core/Clock.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoronetworkreply.h>

#include <algorithm>
#include <exception>

namespace {

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// The first reason a load ends early; later ones are ignored.
struct LoadState
{
    std::exception_ptr failure;
    QByteArray body;

    bool fail(std::exception_ptr reason)
    {
        if (failure)
            return false;
        failure = std::move(reason);
        body.clear();
        return true;
    }
};

// Aborting finishes the reply at once; from inside a signal of the reply that is fine, from a
// cancellation callback or a timer it is deferred, so the awaiting coroutine never resumes there.
void abortLater(QNetworkReply *reply)
{
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

} // namespace

StickerHTTPClient::StickerHTTPClient(qint64 limit) : StickerHTTPClient(limit, StickerHosts::current()) {}

StickerHTTPClient::StickerHTTPClient(qint64 limit, StickerHosts hosts)
    : m_limit(limit), m_hosts(std::move(hosts)), m_network(std::make_unique<QNetworkAccessManager>())
{
    m_network->setCookieJar(nullptr);
}

StickerHTTPClient::~StickerHTTPClient() = default;

bool StickerHTTPClient::allowed(const QUrl &url)
{
    return StickerHosts::current().allowed(url);
}

QCoro::Task<QByteArray> StickerHTTPClient::load(QUrl url, CancellationToken token)
{
    if (!m_hosts.allowed(url))
        throw StickerHTTPError::invalidUrl();
    if (m_used || token.isCancelled())
        throw OperationCancelled(token.isCancelled() ? token.reason() : CancelReason::Cancelled);
    m_used = true;

    // Redirects are followed here, one request per hop, rather than by Qt: Qt 6.4 sometimes ends a
    // followed redirect with the interim status 100 and no body, or asks the last address again.
    const qint64 deadline = Platform::current().clock().uptimeMs() + totalTimeoutMs;
    for (int hop = 0;; ++hop) {
        const Hop answer = co_await fetch(url, token, deadline);
        if (answer.redirect.isEmpty())
            co_return answer.body;
        // Every hop is checked where it leads, not only the first address.
        const QUrl target = url.resolved(answer.redirect);
        if (!m_hosts.allowed(target))
            throw StickerHTTPError::invalidUrl();
        if (hop == maxRedirects)
            throw StickerHTTPError::status(answer.status);
        url = target;
    }
}

QCoro::Task<StickerHTTPClient::Hop> StickerHTTPClient::fetch(QUrl url, CancellationToken token, qint64 deadline)
{
    if (token.isCancelled())
        throw OperationCancelled(token.reason());
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    const std::unique_ptr<QNetworkReply, DeleteLater> owned(m_network->get(request));
    QNetworkReply *reply = owned.get();
    // The network thread reads no further ahead than this beyond what has been checked.
    reply->setReadBufferSize(64 * 1024);
    const auto state = std::make_shared<LoadState>();
    const qint64 limit = m_limit;

    const auto failNow = [reply, state](std::exception_ptr reason) {
        if (state->fail(std::move(reason)))
            reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit, failNow] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        const int code = status.toInt();
        // Interim answers and redirects are judged when the reply ends.
        if (code < 200 || (code >= 300 && code < 400))
            return;
        if (code != 200) {
            failNow(std::make_exception_ptr(StickerHTTPError::status(code)));
            return;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit)
            failNow(std::make_exception_ptr(StickerHTTPError::tooLarge()));
    });

    Clock &clock = Platform::current().clock();
    TimerHandle idle;
    const auto timedOut = [guard = QPointer<QNetworkReply>(reply), state] {
        if (guard && state->fail(std::make_exception_ptr(StickerTransferError(QStringLiteral("timed out")))))
            abortLater(guard.data());
    };
    idle = clock.schedule(idleTimeoutMs, timedOut);
    const TimerHandle total = clock.schedule(std::max<qint64>(0, deadline - clock.uptimeMs()), timedOut);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, limit, state, failNow, &clock, &idle, timedOut] {
        if (state->failure)
            return;
        const QByteArray piece = reply->readAll();
        if (limit - state->body.size() < piece.size()) {
            failNow(std::make_exception_ptr(StickerHTTPError::tooLarge()));
            return;
        }
        state->body.append(piece);
        idle = clock.schedule(idleTimeoutMs, timedOut);
    });
    const CancelSubscription cancelled = token.onCancel([guard = QPointer<QNetworkReply>(reply), state, reason = token] {
        if (guard && state->fail(std::make_exception_ptr(OperationCancelled(reason.reason()))))
            abortLater(guard.data());
    });

    QNetworkReply *awaited = reply;
    co_await awaited;
    // The handlers above hold references into this frame: none may run once it is gone.
    reply->disconnect();
    idle.stop();

    if (state->failure)
        std::rethrow_exception(state->failure);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError && !status.isValid())
        throw StickerTransferError(reply->errorString());
    if (!status.isValid())
        throw StickerHTTPError::invalidUrl();
    const int code = status.toInt();
    if (code >= 300 && code < 400) {
        const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (location.isEmpty())
            throw StickerHTTPError::status(code);
        co_return Hop{QByteArray(), location, code};
    }
    if (code != 200)
        throw StickerHTTPError::status(code);
    if (reply->error() != QNetworkReply::NoError)
        throw StickerTransferError(reply->errorString());
    const QByteArray rest = reply->readAll();
    if (limit - state->body.size() < rest.size())
        throw StickerHTTPError::tooLarge();
    state->body.append(rest);
    co_return Hop{state->body, QUrl(), 200};
}
