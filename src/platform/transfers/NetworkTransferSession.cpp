#include "NetworkTransferSession.h"

#include "core/Clock.h"

#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <limits>
#include <memory>
#include <utility>

NetworkTransferSession::NetworkTransferSession(QString identifier, const QString &folder, Clock &clock, QObject *parent)
    : BackgroundTransferSession(std::move(identifier), folder, clock, parent)
{
}

NetworkTransferSession::~NetworkTransferSession()
{
    for (const QPointer<QNetworkReply> &reply : std::as_const(m_replies)) {
        if (!reply)
            continue;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        delete reply;
    }
}

void NetworkTransferSession::send(const TransferTask &task)
{
    if (clock().nowMs() - task.createdAtMs > resourceTimeoutMs) {
        finish(task.id, TransferResult::failed(QStringLiteral("The transfer timed out.")));
        return;
    }
    auto file = std::make_unique<QFile>(task.filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        finish(task.id, TransferResult::failed(file->errorString()));
        return;
    }
    QNetworkRequest request(task.request.url);
    for (const auto &[name, value] : task.request.headers)
        request.setRawHeader(name, value);
    request.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
    request.setTransferTimeout(int(std::min<qint64>(task.request.timeoutMs, std::numeric_limits<int>::max())));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    QNetworkReply *reply = m_network.sendCustomRequest(request, task.request.method, file.get());
    file.release()->setParent(reply);
    m_replies.insert(task.id, reply);
    const qint64 id = task.id;
    connect(reply, &QNetworkReply::uploadProgress, this,
            [this, id](qint64 sent, qint64 total) { Q_EMIT progressed(id, sent, total); });
    connect(reply, &QNetworkReply::finished, this, [this, id, reply] { onFinished(id, reply); });
}

void NetworkTransferSession::onFinished(qint64 taskId, QNetworkReply *reply)
{
    m_replies.remove(taskId);
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An HTTP answer of any status is an answer; only a transfer without one is an error.
    if (status.isValid())
        finish(taskId, TransferResult::answered(status.toInt()));
    else
        finish(taskId, TransferResult::failed(reply->errorString()));
}

#include "moc_NetworkTransferSession.cpp"
