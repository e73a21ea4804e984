/*
 * Carries a movie upload through two coroutines that meet in a Continuation. runUpload copies the
 * file, starts a task whose description holds the payload and the copy's name, and waits;
 * onCompleted hands the ended task to handleCompletion, which calls the server, sets the status,
 * removes the copy and resumes the waiter. Tables keyed by task id link the two while the app
 * runs; after a restart they are empty and the description alone drives the handling. m_finalizing
 * and m_eventsFinished together hold back the events' completion handler until the counted
 * handlings have ended.
 */
#include "BunnyBackgroundUploader.h"

#include "BunnyUploadErrors.h"
#include "UploadCopies.h"

#include "data/records/ShortVideo.h"
#include "data/records/VideoUploadStatus.h"

#include "Platform.h"
#include "backend/Functions.h"
#include "core/JsonValues.h"
#include "core/TurnQueue.h"
#include "imagecache/BackgroundWork.h"
#include "transfers/BackgroundTransferSession.h"
#include "transfers/BackgroundTransfers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>

#include <coroutine>
#include <utility>

// The caller of upload() waiting for its transfer: resumed once, from the event loop, after the
// transfer's handling has cleaned up.
struct BunnyBackgroundUploader::Continuation
{
    // Empty until the upload suspends on the Awaiter; resume() then has nobody to wake and leaves
    // only the outcome.
    std::coroutine_handle<> waiter;
    bool done = false;
    std::exception_ptr error;

    // A null `outcome` means success. The waiter is woken through a queued call, so its code does
    // not run inside handleCompletion, which is still on the stack here.
    void resume(std::exception_ptr outcome)
    {
        error = std::move(outcome);
        done = true;
        if (waiter)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [handle = waiter] { handle.resume(); },
                                      Qt::QueuedConnection);
    }

    struct Awaiter
    {
        std::shared_ptr<Continuation> continuation;

        // An outcome that came before the wait began is taken at once; suspending then would wait
        // for a wake-up that has already been passed over.
        bool await_ready() const noexcept { return continuation->done; }
        void await_suspend(std::coroutine_handle<> handle) { continuation->waiter = handle; }
        void await_resume() const
        {
            // Rethrown inside runUpload, so the failure reaches whoever awaits upload().
            if (continuation->error)
                std::rethrow_exception(continuation->error);
        }
    };
};

namespace {

const QString bundleIdentifier = QStringLiteral("app.quillmere.Quillmere");
// The first two keys form the task's description, the next two are read inside its payload.
// Descriptions outlive the process, so after a key is changed here, tasks stored under the old one
// can no longer be read.
const QString payloadKey = QStringLiteral("payload");
const QString fileNameKey = QStringLiteral("fileName");
const QString shortIdKey = QStringLiteral("shortId");
const QString shortDataKey = QStringLiteral("shortData");

// The information stored with a task; none unless its description is a JSON object.
std::optional<QJsonObject> readDescription(const QString &description)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(description.toUtf8(), &error);
    // An empty description is a parse error, and an array such as [1] parses but is no object;
    // both give none.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QVariantMap> payloadOf(const std::optional<QJsonObject> &info)
{
    if (!info || !info->value(payloadKey).isObject())
        return std::nullopt;
    return variantFromJson(info->value(payloadKey)).toMap();
}

// The short the payload describes, with `status`; none without "shortData" and "shortId".
std::optional<ShortVideo> shortOf(const QVariantMap &payload, const QString &status)
{
    const QVariant data = payload.value(shortDataKey);
    const QVariant id = payload.value(shortIdKey);
    // The types must match exactly: a numeric "shortId" is not turned into text but gives none.
    if (data.typeId() != QMetaType::QVariantMap || id.typeId() != QMetaType::QString)
        return std::nullopt;
    ShortVideo video = ShortVideo::fromDocument(id.toString(), data.toMap());
    video.processingStatus = status;
    return video;
}

VideoUploadStatus &uploadStatus()
{
    return Platform::current().shared<VideoUploadStatus>();
}

// The copies' disk work (a copy made, a copy removed, the folder tidied) runs on a worker, one job at
// a time in the order it was asked for: a movie-sized file's copy or removal can hold a busy disk for
// seconds, and a tidying asked for before a copy began must not find that copy half made.
TurnQueue &copiesTurns()
{
    static TurnQueue turns;
    return turns;
}

// Runs `job` on a worker when its turn comes and returns its result. The task runs eagerly up to
// its first wait, so the turn is taken during the call itself and the order of calls is the order
// of turns. `turn` lives in this coroutine's frame until the job has returned.
template<typename T>
QCoro::Task<T> onCopiesDisk(std::function<T()> job)
{
    TurnQueue::Turn turn = copiesTurns().turn();
    auto waiting = turn.wait();
    co_await waiting;
    co_return co_await runInBackground(std::move(job));
}

QCoro::Task<> removeCopy(QString folder, QString name)
{
    // Spelled out as a std::function because T cannot be deduced from a bare lambda. The result is
    // dropped: a copy that could not be removed does not fail the caller.
    std::function<bool()> remove = [folder, name] { return UploadCopies::remove(folder, name); };
    co_await onCopiesDisk(std::move(remove));
}

QCoro::Task<> removeCopiesBut(QString folder, QSet<QString> keep)
{
    std::function<int()> remove = [folder, keep] { return UploadCopies::removeAllBut(folder, keep); };
    co_await onCopiesDisk(std::move(remove));
}

// Tells the server a short will not arrive; its own failure changes nothing more.
QCoro::Task<> reportFailedShort(QString shortId)
{
    try {
        const QVariantMap request{{shortIdKey, shortId}, {QStringLiteral("succeeded"), false}};
        co_await Platform::current().backend().functions->call(QStringLiteral("finalizeShortUpload"), request);
    } catch (...) {
    }
}

} // namespace

QString BunnyBackgroundUploader::sessionIdentifier()
{
    return bundleIdentifier + QStringLiteral(".bunny-upload");
}

BunnyBackgroundUploader &BunnyBackgroundUploader::shared()
{
    return Platform::current().shared<BunnyBackgroundUploader>();
}

BunnyBackgroundUploader::BunnyBackgroundUploader() = default;

BunnyBackgroundUploader::~BunnyBackgroundUploader() = default;

BackgroundTransferSession &BunnyBackgroundUploader::session()
{
    // The signals are connected once, together with the making of the session, so no task can be
    // started through it before its end would be heard.
    if (!m_session) {
        m_session = Platform::current().shared<BackgroundTransfers>().makeSession(sessionIdentifier());
        connect(m_session.get(), &BackgroundTransferSession::progressed, this, &BunnyBackgroundUploader::onProgressed);
        connect(m_session.get(), &BackgroundTransferSession::completed, this, &BunnyBackgroundUploader::onCompleted);
        connect(m_session.get(), &BackgroundTransferSession::eventsFinished, this,
                &BunnyBackgroundUploader::onEventsFinished);
    }
    return *m_session;
}

QString BunnyBackgroundUploader::uploadsFolder() const
{
    return QDir(Platform::current().shared<BackgroundTransfers>().applicationSupportFolder())
        .filePath(QStringLiteral("VideoUploads"));
}

QCoro::Task<> BunnyBackgroundUploader::upload(TransferRequest request, QString filePath, QVariantMap payload,
                                              std::function<void(double)> progress)
{
    return runUpload(QPointer(this), std::move(request), std::move(filePath), std::move(payload), std::move(progress));
}

QCoro::Task<> BunnyBackgroundUploader::runUpload(QPointer<BunnyBackgroundUploader> self, TransferRequest request,
                                                 QString filePath, QVariantMap payload,
                                                 std::function<void(double)> progress)
{
    // `self` needs no check yet: upload() passes a live object, and the coroutine runs straight on
    // to its first wait.
    const QString folder = self->uploadsFolder();
    const QString name = UploadCopies::newName();
    const QString copyPath = QDir(folder).filePath(name);
    // Entered before the first wait, so a tidying asked for while the copy is being made already
    // finds the name.
    self->m_copiesInFlight.insert(name);

    // Runs on the worker, so it captures strings by value and not the uploader. It returns the
    // error's text, empty for success. QFile::copy does not overwrite, so each upload needs a new
    // name.
    std::function<QString()> copy = [filePath, folder, copyPath]() -> QString {
        if (!QDir().mkpath(folder))
            return QStringLiteral("The folder %1 cannot be made.").arg(folder);
        QFile source(filePath);
        if (!source.copy(copyPath))
            return source.errorString();
        return {};
    };
    const QString copyError = co_await onCopiesDisk(std::move(copy));
    if (self)
        self->m_copiesInFlight.remove(name);

    std::exception_ptr failure;
    // The copy's error comes first, then an uploader that has gone, then a payload JSON cannot
    // hold. Passing all three is what allows `self` to be used without a check below.
    if (!copyError.isEmpty())
        failure = std::make_exception_ptr(BunnyUploadErrors::file(copyError));
    else if (!self)
        failure = std::make_exception_ptr(BunnyUploadErrors::transferFailed());
    else if (!isJsonValue(payload))
        failure = std::make_exception_ptr(
            BunnyUploadErrors::file(QStringLiteral("The upload's payload cannot be stored as JSON.")));
    if (failure) {
        // A copy made before a failure would never be sent nor deleted: it goes with the failure.
        co_await removeCopy(folder, name);
        std::rethrow_exception(failure);
    }
    // All that a later run of the app will know of this upload: what to finalise and which copy to
    // delete.
    const QJsonObject information{{payloadKey, QJsonObject::fromVariantMap(payload)}, {fileNameKey, name}};
    const QString description = QString::fromUtf8(QJsonDocument(information).toJson(QJsonDocument::Compact));

    auto continuation = std::make_shared<Continuation>();
    const qint64 taskId = self->session().startUpload(std::move(request), copyPath, description);
    // No wait lies between the end of the copy and this point on the successful path, so the main
    // thread cannot run a tidying while the copy is neither in flight nor named by a task.
    self->m_continuations.insert(taskId, continuation);
    self->m_progressHandlers.insert(taskId, std::move(progress));

    Continuation::Awaiter awaiter{continuation};
    co_await awaiter;
}

void BunnyBackgroundUploader::onProgressed(qint64 taskId, qint64 sentBytes, qint64 expectedBytes)
{
    // An unknown or zero size gives no fraction and would divide by zero below; 25 of 100 bytes
    // reports 0.25.
    if (expectedBytes < 1)
        return;
    const auto handler = m_progressHandlers.constFind(taskId);
    if (handler == m_progressHandlers.constEnd() || !*handler)
        return;
    (*handler)(double(sentBytes) / double(expectedBytes));
}

void BunnyBackgroundUploader::onCompleted(const TransferTask &task, const TransferResult &result)
{
    // take() gives null for a task begun by an earlier run of the app, which is how
    // handleCompletion learns that nobody waits.
    std::shared_ptr<Continuation> continuation = m_continuations.take(task.id);
    m_progressHandlers.remove(task.id);
    // Counted before the handling starts, since eventsFinished may arrive while it waits for the
    // server. The coroutine gets its arguments by value because the signal's references end with
    // this call.
    ++m_finalizing;
    handleCompletion(QPointer(this), std::move(continuation), readDescription(task.description), result,
                     uploadsFolder());
}

QCoro::Task<> BunnyBackgroundUploader::handleCompletion(QPointer<BunnyBackgroundUploader> self,
                                                        std::shared_ptr<Continuation> continuation,
                                                        std::optional<QJsonObject> info, TransferResult result,
                                                        QString folder)
{
    const std::optional<QVariantMap> payload = payloadOf(info);
    std::exception_ptr outcome;
    // The failure is kept in `outcome` rather than handled in the catch block, because C++ allows
    // no co_await there and the clean-up below has to wait.
    try {
        if (result.error)
            throw BunnyUploadErrors::network(0, *result.error);
        // Any status but 204 fails, 200 included, and so does a 204 whose description held no
        // payload, as there is nothing to finalise with.
        if (result.httpStatus != 204 || !payload)
            throw BunnyUploadErrors::transferFailed();
        co_await Platform::current().backend().functions->call(QStringLiteral("finalizeShortUpload"), *payload);
        if (const std::optional<ShortVideo> video = shortOf(*payload, ProcessingStatus::processing))
            uploadStatus().update(*video);
    } catch (...) {
        outcome = std::current_exception();
    }

    // Nobody waits after a relaunch: the failure is told to the server and shown here, or the
    // short would stay "uploading" and its reservation held for ever.
    if (outcome && !continuation && payload) {
        if (const std::optional<ShortVideo> video = shortOf(*payload, ProcessingStatus::failed))
            uploadStatus().update(*video);
        // Read apart from shortOf: a payload with an id but without "shortData" shows no status
        // here, yet the server is still told.
        const QVariant shortId = payload->value(shortIdKey);
        if (shortId.typeId() == QMetaType::QString)
            co_await reportFailedShort(shortId.toString());
    }

    // Done after success and failure alike, and before the count falls, so the completion handler
    // runs once the removal has been tried. `folder` was passed in, so this works even if the
    // uploader has gone.
    if (info && info->value(fileNameKey).isString())
        co_await removeCopy(folder, info->value(fileNameKey).toString());
    if (self)
        self->endHandling();
    if (continuation)
        continuation->resume(outcome);
}

void BunnyBackgroundUploader::endHandling()
{
    --m_finalizing;
    // The last handling to end calls the handler if the events finished earlier. With two
    // handlings open when they finish, the count goes 2, 1, 0 and the call comes at 0.
    if (m_eventsFinished && m_finalizing == 0) {
        m_eventsFinished = false;
        // Emptied before the call, so one handler runs once and may itself set the next.
        if (std::function<void()> handler = std::exchange(m_completionHandler, {}))
            handler();
    }
}

void BunnyBackgroundUploader::onEventsFinished()
{
    m_eventsFinished = true;
    // endHandling makes the call later, as the flag stays set. With nothing open the flag is
    // cleared here, so a later transfer does not trigger a call of its own.
    if (m_finalizing != 0)
        return;
    m_eventsFinished = false;
    if (std::function<void()> handler = std::exchange(m_completionHandler, {}))
        handler();
}

void BunnyBackgroundUploader::setCompletionHandler(std::function<void()> handler)
{
    // Stores without calling, so it has to be set before the events it is meant for have been
    // dealt with.
    m_completionHandler = std::move(handler);
}

void BunnyBackgroundUploader::restorePendingStatuses()
{
    QSet<QString> referred;
    // session() also makes the session and connects its signals if this is its first use.
    for (const TransferTask &task : session().allTasks()) {
        const std::optional<QJsonObject> info = readDescription(task.description);
        // The name counts even when the payload cannot be read: the task still sends from that
        // copy.
        if (info && info->value(fileNameKey).isString())
            referred.insert(info->value(fileNameKey).toString());
        if (const std::optional<QVariantMap> payload = payloadOf(info)) {
            if (const std::optional<ShortVideo> video = shortOf(*payload, ProcessingStatus::uploading))
                uploadStatus().update(*video);
        }
    }
    // Copies of transfers that ended while their handling could not finish (the app was closed in
    // between) would stay for ever. Every copy begun before this is kept; those begun after it are
    // made after the tidying.
    removeCopiesBut(uploadsFolder(), referred + m_copiesInFlight);
}

#include "moc_BunnyBackgroundUploader.cpp"
