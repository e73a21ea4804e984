/*
 * Draws a picture from the shared image cache as a scene graph node. A new address, completion and
 * entering a window all lead to load(), which starts a request only inside a window; its result
 * goes through show(), which stores the image and asks for a repaint. updatePaintNode() then turns
 * the stored image into a texture, with m_textureStale telling it when the old one no longer
 * matches. Changes of size or fill mode only move the rectangles and keep the texture.
 */
#include "CachedAsyncImage.h"

#include "QMImageCache.h"

#include <QQuickWindow>
#include <QSGImageNode>

#include <algorithm>

namespace {

struct Placement
{
    QRectF target; // in item coordinates
    QRectF source; // in image pixels
};

// Both sizes must be positive, as they are divided by; updatePaintNode() returns early otherwise.
Placement place(QSizeF image, QSizeF box, CachedAsyncImage::FillMode mode)
{
    const QRectF whole(QPointF(0, 0), image);
    switch (mode) {
    case CachedAsyncImage::FillMode::Stretch:
        break;
    case CachedAsyncImage::FillMode::PreserveAspectFit: {
        // The smaller ratio lets both sides fit: 200x100 in a 100x100 box gives scale 0.5, size
        // 100x50 and origin (0, 25).
        const qreal scale = std::min(box.width() / image.width(), box.height() / image.height());
        const QSizeF size = image * scale;
        const QPointF origin((box.width() - size.width()) / 2, (box.height() - size.height()) / 2);
        return {QRectF(origin, size), whole};
    }
    case CachedAsyncImage::FillMode::PreserveAspectCrop: {
        // The larger ratio covers the box: 200x100 in a 100x100 box gives scale 1, and the middle
        // 100x100 pixels from (50, 0) are shown.
        const qreal scale = std::max(box.width() / image.width(), box.height() / image.height());
        const QSizeF visible = box / scale;
        const QPointF origin((image.width() - visible.width()) / 2, (image.height() - visible.height()) / 2);
        return {QRectF(QPointF(0, 0), box), QRectF(origin, visible)};
    }
    }
    return {QRectF(QPointF(0, 0), box), whole};
}

} // namespace

CachedAsyncImage::CachedAsyncImage(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag Qt Quick never calls updatePaintNode().
    setFlag(ItemHasContents);
}

void CachedAsyncImage::setUrl(const QUrl &url)
{
    if (url == m_url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    if (isComponentComplete())
        load();
}

void CachedAsyncImage::setFillMode(FillMode mode)
{
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    Q_EMIT fillModeChanged();
    update();
}

void CachedAsyncImage::componentComplete()
{
    QQuickItem::componentComplete();
    // A picture already in memory is there from the first frame, even before the item is shown.
    if (!m_url.isEmpty()) {
        if (QImage cached = QMImageCache::shared().cachedImage(m_url); !cached.isNull())
            show(Phase::Success, std::move(cached));
    }
    load();
}

void CachedAsyncImage::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange)
        return;
    // The window is null when the item leaves its scene. An item that enters one before completion
    // is held back by isShown() and loads from componentComplete().
    if (value.window)
        load();
    else
        m_loader.cancel();
}

void CachedAsyncImage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    update();
}

bool CachedAsyncImage::isShown() const
{
    return isComponentComplete() && window() != nullptr;
}

void CachedAsyncImage::load()
{
    if (m_url.isEmpty()) {
        // Cancelled first, so that a pending picture of the previous address does not replace the
        // empty phase.
        m_loader.cancel();
        show(Phase::Empty, {});
        return;
    }
    if (!isShown())
        return;
    // The previous picture stays on screen until this result replaces it.
    m_loader.restart(
        m_url,
        [url = m_url](CancellationToken token) { return QMImageCache::shared().image(url, token); },
        [this](QImage image) {
            if (image.isNull())
                show(Phase::Failure, {});
            else
                show(Phase::Success, std::move(image));
        });
}

void CachedAsyncImage::show(Phase phase, QImage image)
{
    // Equal keys mean the same image data, so showing it again keeps the texture and skips the
    // repaint.
    const bool imageChanged = image.cacheKey() != m_image.cacheKey();
    m_image = std::move(image);
    if (imageChanged) {
        m_textureStale = true;
        setImplicitSize(m_image.width(), m_image.height());
        update();
    }
    // The phase changes last, so handlers of phaseChanged() already see the new image's implicit
    // size.
    if (phase != m_phase) {
        m_phase = phase;
        Q_EMIT phaseChanged();
    }
}

// Qt may call this on the render thread, but blocks the main thread meanwhile, so the members can
// be read without a lock.
QSGNode *CachedAsyncImage::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(oldNode);
    if (m_image.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (node && m_textureStale) {
        delete node;
        node = nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setTexture(window()->createTextureFromImage(m_image));
        // The node frees its texture when deleted, which is why a stale picture is replaced by
        // deleting the whole node.
        node->setOwnsTexture(true);
        m_textureStale = false;
    }
    const Placement placement = place(m_image.size(), size(), m_fillMode);
    node->setRect(placement.target);
    node->setSourceRect(placement.source);
    node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    return node;
}

#include "moc_CachedAsyncImage.cpp"
