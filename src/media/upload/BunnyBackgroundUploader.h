#pragma once

#include "transfers/TransferTask.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class BackgroundTransferSession;

// Owns the app's one background upload session: sends a short's movie from a copy of its own,
// reports progress, and when the transfer ends finalises the short with "finalizeShortUpload" from
// the payload stored with the transfer, so a transfer that ends after the app was closed and
// started again is still finalised. Then it updates the upload status list, deletes its copy and,
// once every finished transfer has been handled, calls the completion handler of the session's
// events. Main thread only; the copies are made and deleted on a worker, in the order asked for.
class BunnyBackgroundUploader final : public QObject
{
    Q_OBJECT

public:
    // The session's fixed identifier: the bundle identifier followed by ".bunny-upload".
    static QString sessionIdentifier();
    // The one uploader of the installed platform.
    static BunnyBackgroundUploader &shared();

    BunnyBackgroundUploader();
    ~BunnyBackgroundUploader() override;

    // The session, made on first use with the platform's transfers (BackgroundTransfers).
    BackgroundTransferSession &session();
    // "VideoUploads" in the application-support folder.
    QString uploadsFolder() const;

    // Sends a copy of `filePath` with `request`, waits for the transfer and the finalisation with
    // `payload`, and returns; `progress` receives the fraction sent. Throws the failure of the copy,
    // the transfer (BunnyUpload code 4 without HTTP 204) or the finalisation.
    QCoro::Task<> upload(TransferRequest request, QString filePath, QVariantMap payload,
                         std::function<void(double)> progress);

    // At launch: marks the short of every pending transfer as uploading again, and deletes copies
    // that no transfer refers to any more (on a worker, soon after).
    void restorePendingStatuses();
    // The handler of the session's events, called once all finished transfers have been handled;
    // a new one replaces an earlier one uncalled.
    void setCompletionHandler(std::function<void()> handler);

    // Finished transfers whose handling has not ended yet.
    int finalizing() const { return m_finalizing; }

private:
    struct Continuation;

    static QCoro::Task<> runUpload(QPointer<BunnyBackgroundUploader> self, TransferRequest request, QString filePath,
                                   QVariantMap payload, std::function<void(double)> progress);
    static QCoro::Task<> handleCompletion(QPointer<BunnyBackgroundUploader> self,
                                          std::shared_ptr<Continuation> continuation,
                                          std::optional<QJsonObject> info, TransferResult result, QString folder);

    void onProgressed(qint64 taskId, qint64 sentBytes, qint64 expectedBytes);
    void onCompleted(const TransferTask &task, const TransferResult &result);
    void onEventsFinished();
    void endHandling();

    QHash<qint64, std::shared_ptr<Continuation>> m_continuations;
    QHash<qint64, std::function<void(double)>> m_progressHandlers;
    std::function<void()> m_completionHandler;
    int m_finalizing = 0;
    bool m_eventsFinished = false;
    std::unique_ptr<BackgroundTransferSession> m_session;
    // Copies made for uploads whose task has not started yet; the tidying at launch keeps them.
    QSet<QString> m_copiesInFlight;
};
