#include "QMImageCache.h"

#include "BackgroundWork.h"
#include "ImageCacheLog.h"
#include "ImageDiskStore.h"
#include "ImageDownload.h"
#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/FileStorage.h"

#include <QCryptographicHash>
#include <QNetworkReply>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>

#include <functional>

Q_LOGGING_CATEGORY(lcImageCache, "quillmere.design.imagecache", QtWarningMsg)

QMImageCache::QMImageCache() : QMImageCache(defaultDirectory()) {}

QMImageCache::QMImageCache(QString directory, ImageCacheLimits limits)
    : m_directory(std::move(directory)), m_limits(limits), m_memory(limits.memoryCostLimit)
{
}

QMImageCache::~QMImageCache()
{
    // A reply deleted with its manager never reports that it finished, and its coroutine would wait
    // for ever: abort them, and let them see that the cache is closing.
    m_closing = true;
    const auto replies = m_network.findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies)
        reply->abort();
}

QMImageCache &QMImageCache::shared()
{
    return Platform::current().shared<QMImageCache>();
}

QString QMImageCache::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QLatin1String("/QMImageCache");
}

QString QMImageCache::key(const QUrl &url)
{
    const QByteArray digest = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex());
}

QImage QMImageCache::cachedImage(const QUrl &url) const
{
    return m_memory.find(key(url));
}

namespace {

// The bytes of an address the embedded store serves itself; empty bytes when the signed-in rider
// may not read that object; none for any other address.
QCoro::Task<std::optional<QByteArray>> locallyServedBytes(QUrl url)
{
    if (!Platform::isInstalled() || !Platform::current().backend().storage)
        co_return std::nullopt;
    FileStorage &storage = *Platform::current().backend().storage;
    if (!storage.localPath(url))
        co_return std::nullopt;
    try {
        const std::optional<QByteArray> bytes = co_await storage.localData(std::move(url));
        co_return bytes.value_or(QByteArray());
    } catch (const BackendError &error) {
        qCDebug(lcImageCache) << "local read refused" << error.message();
        co_return QByteArray();
    }
}

} // namespace

QCoro::Task<QImage> QMImageCache::image(QUrl url, CancellationToken token)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!isFetchableImageAddress(url)) {
        qCDebug(lcImageCache) << "refused address" << url;
        co_return QImage();
    }
    const QString imageKey = key(url);
    if (QImage hit = m_memory.find(imageKey); !hit.isNull())
        co_return hit;

    const QPointer<QMImageCache> self(this);
    const ImageDiskStore disk(m_directory, m_limits);
    // g++ 12 can destroy a lambda temporary in a co_await expression twice: name the jobs.
    std::function<QImage()> readStored = [disk, imageKey] { return disk.read(imageKey); };
    const QImage stored = co_await runInBackground(std::move(readStored));
    if (!self || m_closing)
        co_return QImage();
    if (!stored.isNull()) {
        m_memory.insert(imageKey, stored);
        co_return stored;
    }

    // The embedded local store's addresses resolve without a network; everything else is downloaded.
    QByteArray bytes;
    const std::optional<QByteArray> local = co_await locallyServedBytes(url);
    if (!self || m_closing)
        co_return QImage();
    if (local)
        bytes = local->size() <= m_limits.maxImageBytes ? *local : QByteArray();
    else
        bytes = co_await downloadImageBytes(&m_network, url, m_limits.maxImageBytes, token);
    if (!self || m_closing || bytes.isEmpty() || token.isCancelled())
        co_return QImage();
    std::function<QImage()> decodeAndStore = [disk, imageKey, bytes] { return disk.decodeAndStore(imageKey, bytes); };
    const QImage downloaded = co_await runInBackground(std::move(decodeAndStore));
    if (!self || m_closing || downloaded.isNull())
        co_return QImage();
    m_memory.insert(imageKey, downloaded);
    co_return downloaded;
}

#include "moc_QMImageCache.cpp"
