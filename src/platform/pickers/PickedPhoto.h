#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>
#include <qcorotask.h>

#include <exception>
#include <functional>
#include <memory>

// Loading a photo the rider picked (PhotoPickerDialog.qml hands the address of the chosen file).
//
//     const QImage photo = co_await PhotoPicker::current().loadImage(picked, PhotoLimits{});
//
// The bytes are refused before any decoding when they exceed the caller's byte limit; decoding
// accepts raster formats only (PNG, JPEG, GIF, WebP, BMP, judged by the bytes, not the file name)
// and allocates no picture larger than the allocation limit. Any failure throws PickedPhotoError.
// Main thread; the platform's shared PhotoPicker holds the source of the bytes, which a test
// replaces with a FixturePhotoSource.

struct PhotoLimits
{
    // Larger files are refused unread.
    qint64 maxBytes = 40 * 1024 * 1024;
    // The largest decoded picture, in MiB (a 48-megapixel photo takes 183 MiB).
    int allocationLimitMiB = 256;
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

// Local files (the desktop's file dialog answers with file: addresses); anything else is Unreadable.
class FilePhotoSource : public PhotoSource
{
public:
    QCoro::Task<QByteArray> read(QUrl picked, qint64 maxBytes) override;
};

// The test double: answers every read with the bytes it was given, or with a failure.
class FixturePhotoSource : public PhotoSource
{
public:
    explicit FixturePhotoSource(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    static std::unique_ptr<FixturePhotoSource> failing();

    QCoro::Task<QByteArray> read(QUrl picked, qint64 maxBytes) override;
    // How many reads were asked for.
    int reads() const { return m_reads; }

private:
    QByteArray m_bytes;
    bool m_fails = false;
    int m_reads = 0;
};

// Decodes picture bytes as a raster image within `allocationLimitMiB`, or throws NotAPicture.
QImage decodePickedPhoto(const QByteArray &bytes, int allocationLimitMiB);

// The platform's one photo loader (Platform::current().shared<PhotoPicker>()).
class PhotoPicker
{
public:
    PhotoPicker();
    static PhotoPicker &current();

    void setSource(std::unique_ptr<PhotoSource> source);
    PhotoSource &source() const { return *m_source; }

    // The decoded photo at `picked`; throws PickedPhotoError.
    QCoro::Task<QImage> loadImage(QUrl picked, PhotoLimits limits);

private:
    std::unique_ptr<PhotoSource> m_source;
};
