#include "PickedPhoto.h"

#include "Platform.h"
#include "media/RasterImageDecoding.h"

#include <QFile>

const char *PickedPhotoError::what() const noexcept
{
    switch (m_reason) {
    case Reason::Unreadable: return "picked photo unreadable";
    case Reason::TooLarge: return "picked photo too large";
    case Reason::NotAPicture: return "picked file is no picture";
    }
    return "picked photo failed";
}

QCoro::Task<QByteArray> FilePhotoSource::read(QUrl picked, qint64 maxBytes)
{
    if (!picked.isLocalFile())
        throw PickedPhotoError(PickedPhotoError::Reason::Unreadable);
    QFile file(picked.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        throw PickedPhotoError(PickedPhotoError::Reason::Unreadable);
    if (file.size() > maxBytes)
        throw PickedPhotoError(PickedPhotoError::Reason::TooLarge);
    // A file that grows while it is read still stops one byte past the limit.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        throw PickedPhotoError(PickedPhotoError::Reason::TooLarge);
    co_return bytes;
}

std::unique_ptr<FixturePhotoSource> FixturePhotoSource::failing()
{
    auto source = std::make_unique<FixturePhotoSource>(QByteArray());
    source->m_fails = true;
    return source;
}

QCoro::Task<QByteArray> FixturePhotoSource::read(QUrl picked, qint64 maxBytes)
{
    Q_UNUSED(picked);
    ++m_reads;
    if (m_fails)
        throw PickedPhotoError(PickedPhotoError::Reason::Unreadable);
    if (m_bytes.size() > maxBytes)
        throw PickedPhotoError(PickedPhotoError::Reason::TooLarge);
    // A copy: the task's result takes what it is handed by moving it.
    co_return QByteArray(m_bytes);
}

QImage decodePickedPhoto(const QByteArray &bytes, int allocationLimitMiB)
{
    QImage image = decodeRasterImage(bytes, allocationLimitMiB);
    if (image.isNull())
        throw PickedPhotoError(PickedPhotoError::Reason::NotAPicture);
    return image;
}

PhotoPicker::PhotoPicker() : m_source(std::make_unique<FilePhotoSource>()) {}

PhotoPicker &PhotoPicker::current()
{
    return Platform::current().shared<PhotoPicker>();
}

void PhotoPicker::setSource(std::unique_ptr<PhotoSource> source)
{
    m_source = std::move(source);
}

QCoro::Task<QImage> PhotoPicker::loadImage(QUrl picked, PhotoLimits limits)
{
    const QByteArray bytes = co_await m_source->read(std::move(picked), limits.maxBytes);
    if (bytes.size() > limits.maxBytes)
        throw PickedPhotoError(PickedPhotoError::Reason::TooLarge);
    co_return decodePickedPhoto(bytes, limits.allocationLimitMiB);
}
