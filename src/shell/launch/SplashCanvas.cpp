/*
 * Turns changes of progress, tagline, size and pixel ratio into numbered requests and shows the
 * newest picture that comes back. A finished frame is announced on the painting thread, fetched by
 * takeFrame() on the item's thread and made a texture in updatePaintNode(). Comparing the numbers
 * last requested and last shown tells whether a picture is still due.
 */
#include "SplashCanvas.h"

#include "SplashPalette.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>

#include <utility>

// The callback must only queue takeFrame(): it runs on the painting thread while the painter holds
// its mutex, which latest() would try to lock again.
SplashCanvas::SplashCanvas(QQuickItem *parent)
    : QQuickItem(parent)
    , m_painter(SplashFramePainter::make(
          [this] { QMetaObject::invokeMethod(this, &SplashCanvas::takeFrame, Qt::QueuedConnection); }))
{
    setFlag(ItemHasContents);
}

SplashCanvas::~SplashCanvas()
{
    // Without waiting for the frame in work: the launch scene goes as the tabs come, and the window
    // would stop for it.
    m_painter->forgetReceiver();
}

void SplashCanvas::setProgress(double progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
    requestFrame();
}

void SplashCanvas::setTagline(const QString &tagline)
{
    if (m_tagline == tagline)
        return;
    m_tagline = tagline;
    Q_EMIT taglineChanged();
    requestFrame();
}

void SplashCanvas::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move keeps the picture; only a new size needs another.
    if (newGeometry.size() != oldGeometry.size())
        requestFrame();
}

void SplashCanvas::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // Leaving a window passes a null one, and nothing is requested then.
    if (change == ItemDevicePixelRatioHasChanged || (change == ItemSceneChange && value.window))
        requestFrame();
}

void SplashCanvas::requestFrame()
{
    // Read before the number goes up, so the signal is sent only when drawing turns true, not for
    // each further request.
    const bool wasDrawing = drawing();
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
    m_painter->request({size(), ratio, m_progress, m_tagline, ++m_requested});
    if (!wasDrawing)
        Q_EMIT drawingChanged();
}

void SplashCanvas::takeFrame()
{
    SplashFramePainter::Frame frame = m_painter->latest();
    // Two frames can finish before the first queued call runs; the second call then finds the same
    // frame and has nothing to do.
    if (frame.number == m_frame.number)
        return;
    m_frame = std::move(frame);
    m_frameChanged = true;
    update();
}

QSGNode *SplashCanvas::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    bool fresh = std::exchange(m_frameChanged, false);
    // With frame 5 arriving after request 6, m_shown becomes 5 and drawing stays true. The signal
    // is queued because this runs on the scene graph's render thread.
    if (fresh && m_shown != m_frame.number) {
        const bool wasDrawing = drawing();
        m_shown = m_frame.number;
        if (wasDrawing != drawing())
            QMetaObject::invokeMethod(this, &SplashCanvas::drawingChanged, Qt::QueuedConnection);
    }
    const QRectF bounds = boundingRect();
    if (m_frame.image.isNull()) {
        // Before the first frame, or without an area: the background the scene rises from.
        auto *background = dynamic_cast<QSGRectangleNode *>(old);
        if (!background) {
            delete old;
            background = window()->createRectangleNode();
            background->setColor(SplashPalette::color(SplashPalette::background));
        }
        background->setRect(bounds);
        return background;
    }
    // The cast fails for the background node, which is then replaced by an image node; being new,
    // that needs a texture even if the frame is not.
    auto *picture = dynamic_cast<QSGImageNode *>(old);
    if (!picture) {
        delete old;
        picture = window()->createImageNode();
        // The node deletes its texture when given another, so old frames do not pile up.
        picture->setOwnsTexture(true);
        fresh = true;
    }
    if (fresh)
        picture->setTexture(window()->createTextureFromImage(m_frame.image));
    picture->setRect(bounds);
    return picture;
}

#include "moc_SplashCanvas.cpp"
