#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// Loading a photo the rider picked (PhotoPickerDialog.qml hands the address of the chosen file).
//
//     const QImage photo = co_await PhotoPicker::current().loadImage(picked, PhotoLimits{});
//     std::function<std::optional<QByteArray>(const QImage &)> scale = [](const QImage &photo) {
//         return downscaledJPEG(photo, JpegDownscale{1600, 85});
//     };
//     const std::optional<QByteArray> jpeg = co_await PhotoPicker::current().load(picked, PhotoLimits{}, std::move(scale));
//
// The bytes are refused before any decoding when they exceed the caller's byte limit; decoding
// accepts raster formats only (PNG, JPEG, GIF, WebP, BMP, judged by the bytes, not the file name)
// and allocates no picture larger than the allocation limit. Any failure throws PickedPhotoError.
// Reading the file, decoding and the caller's preparation run on worker threads; the caller starts
// and resumes on its own (main) thread, which stays free meanwhile. Loads are independent: a second
// pick while one loads runs beside it, and each caller decides which result it keeps. The
// platform's shared PhotoPicker holds the source of the bytes, which a test replaces with a
// FixturePhotoSource.

struct PhotoLimits
{
    // Larger files are refused unread.
    qint64 maxBytes = 40 * 1024 * 1024;
    // The largest decoded picture, in MiB (a 48-megapixel photo takes 183 MiB).
    int allocationLimitMiB = 256;
    // For a caller that only keeps a scaled copy: the longest side it keeps (0: the whole photo). A
    // JPEG is then decoded at a half, quarter or eighth of its size where that stays at least this
    // long, which costs a fraction of decoding it whole (decodeRasterImage).
    int keptLongSide = 0;
};

class PickedPhotoError : public std::exception
{
public:
    enum class Reason {
        Unreadable, // no file, no access, or the source failed
        TooLarge, // more bytes than the caller's limit
        NotAPicture, // not a raster picture, damaged, or larger than the allocation limit
    };

    explicit PickedPhotoError(Reason reason) : m_reason(reason) {}
    Reason reason() const { return m_reason; }
    const char *what() const noexcept override;

private:
    Reason m_reason;
};

// Where picked bytes come from.
class PhotoSource
{
public:
    virtual ~PhotoSource() = default;
    // The bytes of `picked`; throws PickedPhotoError (TooLarge before reading more than `maxBytes`).
    virtual QCoro::Task<QByteArray> read(QUrl picked, qint64 maxBytes) = 0;
};

// Local files (the file picker answers with file: addresses), read on a worker thread;
// anything else is Unreadable.
class FilePhotoSource : public PhotoSource
{
public:
    QCoro::Task<QByteArray> read(QUrl picked, qint64 maxBytes) override;
};

// The test double: answers every read with the bytes it was given, or with a failure; an address
// given its own photo answers that one, after its delay on the platform's clock when it has one.
class FixturePhotoSource : public PhotoSource
{
public:
    explicit FixturePhotoSource(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    static std::unique_ptr<FixturePhotoSource> failing();

    // `picked` answers `bytes`, `delayMs` of the platform's clock after it was asked (0: at once).
    void setPhoto(const QUrl &picked, QByteArray bytes, qint64 delayMs = 0);

    QCoro::Task<QByteArray> read(QUrl picked, qint64 maxBytes) override;
    // How many reads were asked for.
    int reads() const { return m_reads; }

private:
    struct Photo
    {
        QByteArray bytes;
        qint64 delayMs = 0;
    };

    QByteArray m_bytes;
    QHash<QUrl, Photo> m_photos;
    bool m_fails = false;
    int m_reads = 0;
};

// Decodes picture bytes as a raster image within `allocationLimitMiB`, or throws NotAPicture;
// `keptLongSide` as in PhotoLimits.
QImage decodePickedPhoto(const QByteArray &bytes, int allocationLimitMiB, int keptLongSide = 0);

// The platform's one photo loader (Platform::current().shared<PhotoPicker>()).
class PhotoPicker
{
public:
    PhotoPicker();
    static PhotoPicker &current();

    void setSource(std::unique_ptr<PhotoSource> source);
    PhotoSource &source() const { return *m_source; }

    // The QML modules the file picker needs that a Qt installation may lack
    // (FileDialogSupport::pickerModules()); a test names a missing one to see the picker refused.
    QStringList dialogModules() const { return m_dialogModules; }
    void setDialogModules(QStringList modules) { m_dialogModules = std::move(modules); }

    // The decoded photo at `picked`; throws PickedPhotoError.
    QCoro::Task<QImage> loadImage(QUrl picked, PhotoLimits limits);

    // As loadImage, and `prepare` (the caller's scaling or encoding) runs on the worker on the
    // decoded photo, so the main thread holds neither the full picture nor the encoding work.
    // `prepare` runs on another thread: it may use only its argument and what it captured by value.
    template<typename Prepared>
    QCoro::Task<Prepared> load(QUrl picked, PhotoLimits limits, std::function<Prepared(const QImage &)> prepare);

private:
    // The bytes of `picked` within `limits.maxBytes`; throws PickedPhotoError.
    QCoro::Task<QByteArray> readBytes(QUrl picked, PhotoLimits limits);
    // Decodes `bytes` and hands the photo to `use`, both on a worker thread; rethrows their failure.
    static QCoro::Task<> decodeOnWorker(QByteArray bytes, PhotoLimits limits, std::function<void(const QImage &)> use);

    std::unique_ptr<PhotoSource> m_source;
    QStringList m_dialogModules;
};

template<typename Prepared>
QCoro::Task<Prepared> PhotoPicker::load(QUrl picked, PhotoLimits limits, std::function<Prepared(const QImage &)> prepare)
{
    // Nothing of the picker is used past the read: the platform may replace it while a worker runs.
    QByteArray bytes = co_await readBytes(std::move(picked), limits);
    // Written by the worker, read here once it has ended: the frame outlives the awaited work.
    std::optional<Prepared> prepared;
    std::function<void(const QImage &)> use = [&prepared, prepare = std::move(prepare)](const QImage &photo) {
        prepared.emplace(prepare(photo));
    };
    co_await decodeOnWorker(std::move(bytes), limits, std::move(use));
    co_return std::move(*prepared);
}
