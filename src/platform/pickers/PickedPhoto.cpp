/*
 * Loads a picked photo in two steps: a replaceable source delivers the bytes, then a worker
 * decodes them and passes the picture to the caller's function. Coroutines tie the steps together,
 * so the awaiting thread is free while a worker runs. Failures on a worker travel back as stored
 * exceptions and are thrown again where the work was awaited, which lets callers handle them as if
 * everything ran in one place.
 */
#include "PickedPhoto.h"

#include "FileDialogSupport.h"

#include "Platform.h"
#include "core/Clock.h"
#include "core/WorkerPool.h"
#include "media/RasterImageDecoding.h"

#include <QFile>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorofuture.h>

#include <exception>

const char *PickedPhotoError::what() const noexcept
{
    switch (m_reason) {
    case Reason::Unreadable: return "picked photo unreadable";
    case Reason::TooLarge: return "picked photo too large";
    case Reason::NotAPicture: return "picked file is no picture";
    }
    return "picked photo failed";
}

namespace {

// Runs `work` on the thread pool; the awaiting thread resumes once it ended, with its exception.
QCoro::Task<> onPhotoWorker(std::function<void()> work)
{
    // The exception is returned as a value so that it keeps its type: QtConcurrent passes on
    // anything not derived from QException as a QUnhandledException.
    QFuture<std::exception_ptr> future = QtConcurrent::run(&workerPool(), [job = std::move(work)]() -> std::exception_ptr {
        try {
            job();
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    });
    if (const std::exception_ptr failure = co_await future)
        std::rethrow_exception(failure);
}

QByteArray readPickedFile(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PickedPhotoError(PickedPhotoError::Reason::Unreadable);
    if (file.size() > maxBytes)
        throw PickedPhotoError(PickedPhotoError::Reason::TooLarge);
    // A file that grows while it is read still stops one byte past the limit.
    const QByteArray bytes = file.read(maxBytes + 1);
    // With a limit of 100 bytes at most 101 are read, and the 101st is enough to show that the
    // file is too large.
    if (bytes.size() > maxBytes)
        throw PickedPhotoError(PickedPhotoError::Reason::TooLarge);
    return bytes;
}

} // namespace

QCoro::Task<QByteArray> FilePhotoSource::read(QUrl picked, qint64 maxBytes)
{
    if (!picked.isLocalFile())
        throw PickedPhotoError(PickedPhotoError::Reason::Unreadable);
    // A photo on a slow card or a network folder must not hold up the screen.
    QByteArray bytes;
    // The worker writes into a local of this coroutine, which reads it only after the await below,
    // so the two threads do not use it at the same time.
    std::function<void()> work = [&bytes, path = picked.toLocalFile(), maxBytes] { bytes = readPickedFile(path, maxBytes); };
    co_await onPhotoWorker(std::move(work));
    co_return bytes;
}

std::unique_ptr<FixturePhotoSource> FixturePhotoSource::failing()
{
    auto source = std::make_unique<FixturePhotoSource>(QByteArray());
    source->m_fails = true;
    return source;
}

void FixturePhotoSource::setPhoto(const QUrl &picked, QByteArray bytes, qint64 delayMs)
{
    m_photos.insert(picked, Photo{std::move(bytes), delayMs});
}

QCoro::Task<QByteArray> FixturePhotoSource::read(QUrl picked, qint64 maxBytes)
{
    // Counted before the failure check, so reads that fail are included.
    ++m_reads;
    if (m_fails)
        throw PickedPhotoError(PickedPhotoError::Reason::Unreadable);
    // A copy, so the bytes outlast the source during the wait. An address without its own photo
    // gets the common bytes, with no delay.
    const Photo photo = m_photos.value(picked, Photo{m_bytes, 0});
    // Nothing of the source is touched after the wait: a test may replace it meanwhile.
    if (photo.delayMs > 0)
        co_await Platform::current().clock().sleep(photo.delayMs);
    if (photo.bytes.size() > maxBytes)
        throw PickedPhotoError(PickedPhotoError::Reason::TooLarge);
    co_return photo.bytes;
}

QImage decodePickedPhoto(const QByteArray &bytes, int allocationLimitMiB, int keptLongSide)
{
    QImage image = decodeRasterImage(bytes, allocationLimitMiB, keptLongSide);
    if (image.isNull())
        throw PickedPhotoError(PickedPhotoError::Reason::NotAPicture);
    return image;
}

PhotoPicker::PhotoPicker()
    : m_source(std::make_unique<FilePhotoSource>()), m_dialogModules(FileDialogSupport::pickerModules())
{
}

PhotoPicker &PhotoPicker::current()
{
    return Platform::current().shared<PhotoPicker>();
}

void PhotoPicker::setSource(std::unique_ptr<PhotoSource> source)
{
    // The former source is destroyed here, even if one of its reads is still suspended, so a
    // source's read() must not use its members after its first wait.
    m_source = std::move(source);
}

QCoro::Task<QByteArray> PhotoPicker::readBytes(QUrl picked, PhotoLimits limits)
{
    const QByteArray bytes = co_await m_source->read(std::move(picked), limits.maxBytes);
    // Checked again for any source that is set, so the limit holds before decoding even if a
    // source ignores it.
    if (bytes.size() > limits.maxBytes)
        throw PickedPhotoError(PickedPhotoError::Reason::TooLarge);
    co_return bytes;
}

QCoro::Task<> PhotoPicker::decodeOnWorker(QByteArray bytes, PhotoLimits limits, std::function<void(const QImage &)> use)
{
    // The job owns its bytes and function and uses nothing of the picker, which may be replaced
    // while it runs.
    std::function<void()> work = [bytes = std::move(bytes), limits, use = std::move(use)] {
        use(decodePickedPhoto(bytes, limits.allocationLimitMiB, limits.keptLongSide));
    };
    co_await onPhotoWorker(std::move(work));
}

QCoro::Task<QImage> PhotoPicker::loadImage(QUrl picked, PhotoLimits limits)
{
    // Returning the photo costs no pixel copy, because QImage shares its data until one side
    // changes it.
    return load<QImage>(std::move(picked), limits, [](const QImage &photo) { return photo; });
}
