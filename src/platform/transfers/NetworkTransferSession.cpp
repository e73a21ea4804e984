/*
 * Starts one HttpFileUpload for each task handed to send() and passes its signals on under the
 * task's id. The lambdas capture the id, since an upload doesn't know its task.
 */
#include "NetworkTransferSession.h"

#include "core/Clock.h"

#include "HttpFileUpload.h"

#include <QFile>

#include <memory>
#include <utility>

NetworkTransferSession::NetworkTransferSession(QString identifier, const QString &folder, Clock &clock, QObject *parent)
    : BackgroundTransferSession(std::move(identifier), folder, clock, parent)
{
}

NetworkTransferSession::~NetworkTransferSession()
{
    // Uploads go here, while m_uploads still exists, rather than later as children in QObject's
    // destructor. Aborting emits no finished(), so their tasks are not finished.
    for (const QPointer<HttpFileUpload> &upload : std::as_const(m_uploads)) {
        if (!upload)
            continue;
        upload->abort();
        delete upload;
    }
}

void NetworkTransferSession::send(const TransferTask &task)
{
    // Age counts from the task's creation, not from this send: a resend gets no fresh 24 hours.
    if (clock().nowMs() - task.createdAtMs > resourceTimeoutMs) {
        finish(task.id, TransferResult::failed(QStringLiteral("The transfer timed out.")));
        return;
    }
    // Opened and read on the upload's own thread: a file that cannot be opened fails the upload.
    auto *upload = new HttpFileUpload(task.request, std::make_unique<QFile>(task.filePath), clock(), this);
    m_uploads.insert(task.id, upload);
    const qint64 id = task.id;
    connect(upload, &HttpFileUpload::progressed, this,
            [this, id](qint64 sent, qint64 total) { Q_EMIT progressed(id, sent, total); });
    connect(upload, &HttpFileUpload::finished, this, [this, id, upload](const TransferResult &result) {
        // The upload is still emitting finished() here, so it may only be deleted later, from the
        // event loop.
        m_uploads.remove(id);
        upload->deleteLater();
        finish(id, result);
    });
}

#include "moc_NetworkTransferSession.cpp"
