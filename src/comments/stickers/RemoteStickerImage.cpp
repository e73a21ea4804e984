/*
 * Loads a sticker from its address, decodes it and paints the current frame. restart() clears the
 * old picture and launches runLoad(), which waits for the download and the decoding and hands the
 * result to show(). Each load has its own cancellation token, checked with the item's pointer
 * after each wait, so an outdated load cannot change the item. A repeating timer advances m_frame
 * for animated stickers.
 */
#include "RemoteStickerImage.h"

#include "StickerHTTPClient.h"

#include "Platform.h"

#include <QPainter>

RemoteStickerImage::RemoteStickerImage(QQuickItem *parent) : QQuickPaintedItem(parent) {}

RemoteStickerImage::~RemoteStickerImage()
{
    m_load.cancel();
}

void RemoteStickerImage::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    // While QML is still creating the item, the load is left to componentComplete(), so setting
    // the address first does not start it twice.
    if (isComponentComplete())
        restart();
}

void RemoteStickerImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    restart();
}

QString RemoteStickerImage::status() const
{
    if (m_sticker)
        return QStringLiteral("shown");
    return m_failed ? QStringLiteral("failed") : QStringLiteral("waiting");
}

void RemoteStickerImage::restart()
{
    m_load.cancel();
    // A cancelled source cannot serve the next load, so each one gets a fresh source and token.
    m_load = CancellationSource();
    // The timer's callback reads m_sticker, so it must stop before the sticker is dropped.
    m_animation.stop();
    m_sticker.reset();
    m_failed = false;
    Q_EMIT statusChanged();
    update();
    const QUrl address(m_url);
    // Returns with no sticker and no failure set, so status() keeps saying "waiting".
    if (m_url.isEmpty() || !address.isValid() || address.isRelative())
        return;
    runLoad(Self(this), m_url, m_load.token());
}

QCoro::Task<> RemoteStickerImage::runLoad(Self self, QString url, CancellationToken token)
{
    QByteArray bytes;
    try {
        StickerHTTPClient client(StickerHTTPClient::imageLimit);
        bytes = co_await client.load(QUrl(url), token);
    } catch (const OperationCancelled &) {
        co_return;
    } catch (...) {
        // The pointer guards against a destroyed item, the token against a newer address whose
        // state this old failure would overwrite.
        if (self && !token.isCancelled()) {
            self->m_failed = true;
            Q_EMIT self->statusChanged();
        }
        co_return;
    }
    if (!self || token.isCancelled())
        co_return;
    std::optional<DecodedSticker> decoded = co_await StickerImage::decodeInBackground(std::move(bytes));
    // Checked again because the address can change or the item can go away during decoding as
    // well.
    if (!self || token.isCancelled())
        co_return;
    self->show(std::move(decoded));
}

void RemoteStickerImage::show(std::optional<DecodedSticker> sticker)
{
    m_sticker = std::move(sticker);
    // Decoding reports failure as an empty result, not as an exception, so it becomes "failed"
    // here.
    m_failed = !m_sticker;
    m_frame = 0;
    if (m_sticker && m_sticker->isAnimated()) {
        // One second over 10 frames gives 100 ms each; 0.3 seconds over 30 frames would give 10,
        // which is raised to 20, so that sticker plays slower than its duration.
        const qint64 interval = std::max<qint64>(
            20, qint64(m_sticker->durationSeconds * 1000 / double(m_sticker->frames.size())));
        m_animation = Platform::current().clock().repeat(interval, [this] {
            m_frame = (m_frame + 1) % int(m_sticker->frames.size());
            update();
        });
    }
    Q_EMIT statusChanged();
    update();
}

void RemoteStickerImage::paint(QPainter *painter)
{
    if (!m_sticker || m_sticker->frames.isEmpty())
        return;
    const QImage &frame = m_sticker->frames.at(std::min<qsizetype>(m_frame, m_sticker->frames.size() - 1));
    // A 200 x 100 frame in a 100 x 100 item becomes 100 x 50 and is drawn 25 down, centred.
    const QSizeF fitted = QSizeF(frame.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, frame);
}

#include "moc_RemoteStickerImage.cpp"
