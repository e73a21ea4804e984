#include "ImageDownload.h"

#include "ImageCacheLog.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoronetworkreply.h>

#include <memory>

namespace {

constexpr int kMaxRedirects = 5;
constexpr qint64 kReadAheadBytes = 1024 * 1024;

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

bool isDowngrade(const QUrl &from, const QUrl &to)
{
    return from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
}

// Collects the body into `body` as it arrives, and stops it as soon as it is known to exceed the
// cap: by its announced length, or by what has arrived when no length is announced (a server may
// stream without end).
void collectBody(QNetworkReply *reply, qint64 maxBytes, std::shared_ptr<QByteArray> body)
{
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes) {
            qCDebug(lcImageCache) << "announced body too large" << reply->url() << length.toLongLong();
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, maxBytes, body] {
        body->append(reply->readAll());
        if (body->size() > maxBytes) {
            qCDebug(lcImageCache) << "body too large" << reply->url();
            reply->abort();
        }
    });
}

// Follows a redirect only to an address the cache may fetch at all, never from https to http.
void verifyRedirects(QNetworkReply *reply)
{
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &location) {
        const QUrl target = reply->url().resolved(location);
        if (isFetchableImageAddress(target) && !isDowngrade(reply->url(), target)) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        qCDebug(lcImageCache) << "refused redirect" << reply->url() << "to" << target;
        reply->abort();
    });
}

} // namespace

bool isFetchableImageAddress(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    return scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        || scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
}

QCoro::Task<QByteArray> downloadImageBytes(QNetworkAccessManager *network, QUrl url, qint64 maxBytes,
                                           CancellationToken token)
{
    if (!isFetchableImageAddress(url) || token.isCancelled())
        co_return QByteArray();

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    // A server that stops sending without closing would otherwise hold the request until the
    // screen goes away.
    request.setTransferTimeout();
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(network->get(request));
    // The network thread reads ahead of what is collected no further than this, also after an abort
    // it has not seen yet.
    reply->setReadBufferSize(kReadAheadBytes);
    const auto body = std::make_shared<QByteArray>();
    collectBody(reply.get(), maxBytes, body);
    verifyRedirects(reply.get());
    const CancelSubscription cancelled = token.onCancel([guard = QPointer<QNetworkReply>(reply.get())] {
        // Aborting finishes the reply at once, which would resume this coroutine inside cancel().
        if (guard)
            QMetaObject::invokeMethod(guard.data(), &QNetworkReply::abort, Qt::QueuedConnection);
    });

    QNetworkReply *finished = reply.get();
    co_await finished;

    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcImageCache) << "download failed" << url << reply->errorString();
        co_return QByteArray();
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        qCDebug(lcImageCache) << "download refused by status" << url << status.toInt();
        co_return QByteArray();
    }
    body->append(reply->readAll());
    if (body->size() > maxBytes)
        co_return QByteArray();
    co_return *body;
}
