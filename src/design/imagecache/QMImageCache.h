#pragma once

#include "ImageCacheLimits.h"
#include "ImageMemoryStore.h"
#include "core/Cancellation.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcorotask.h>

// The process-wide two-level cache of remote pictures: decoded images in memory, the downloaded
// bytes on disk, then the network. Only http and https addresses are fetched, and no image larger
// than the limits is downloaded, kept or decoded. Lives on the main thread.
class QMImageCache : public QObject
{
    Q_OBJECT

public:
    // Over the folder "QMImageCache" in the caches directory.
    QMImageCache();
    // Over `directory`, which is made when the first image is stored.
    explicit QMImageCache(QString directory, ImageCacheLimits limits = {});
    ~QMImageCache() override;

    // The cache of the installed platform.
    static QMImageCache &shared();
    // The folder "QMImageCache" in the caches directory of this device.
    static QString defaultDirectory();
    // SHA-256 of the address's encoded text, as 64 lower-case hex digits: the same in every run, so
    // files written in one run are found by the next. Names both the memory entry and the file.
    static QString key(const QUrl &url);

    // The picture at `url` from memory, then disk, then a download. Returns a null image on every
    // failure (refused address, transfer error, status outside 2xx, too large, not an image) and when
    // `token` is cancelled before the picture is there. A memory hit returns without suspending.
    QCoro::Task<QImage> image(QUrl url, CancellationToken token = {});

    // The picture at `url` if the memory level holds it, else a null image. Safe on any thread.
    QImage cachedImage(const QUrl &url) const;

    QString directory() const { return m_directory; }

private:
    QString m_directory;
    ImageCacheLimits m_limits;
    ImageMemoryStore m_memory;
    QNetworkAccessManager m_network;
    bool m_closing = false;
};
