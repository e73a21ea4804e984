/*
 * Keeps one waiting request and one finished frame under a mutex, with at most one task painting
 * at a time. request() starts that task if none runs, and the task takes requests until none is
 * left.
 */
#include "SplashFramePainter.h"

#include "SplashPalette.h"

#include "core/WorkerPool.h"

#include <QMutexLocker>
#include <QPainter>
#include <QThreadPool>

#include <cmath>

std::shared_ptr<SplashFramePainter> SplashFramePainter::make(std::function<void()> frameReady)
{
    // The constructor is private, out of reach of make_shared; shared ownership is needed for
    // shared_from_this() in request().
    std::shared_ptr<SplashFramePainter> painter(new SplashFramePainter);
    painter->m_frameReady = std::move(frameReady);
    return painter;
}

void SplashFramePainter::request(const Request &request)
{
    QMutexLocker lock(&m_mutex);
    m_next = request;
    // A running task will find the new request itself. The copy of self keeps the painter alive
    // until the task ends.
    if (std::exchange(m_painting, true))
        return;
    // The application's end waits for the pool's work.
    workerPool().start([self = shared_from_this()] { self->paintWhileAsked(); });
}

SplashFramePainter::Frame SplashFramePainter::latest() const
{
    QMutexLocker lock(&m_mutex);
    return m_latest;
}

void SplashFramePainter::forgetReceiver()
{
    // The callback runs under this mutex, so waiting for it here means no call is still under way
    // afterwards.
    QMutexLocker lock(&m_mutex);
    m_frameReady = nullptr;
    m_next.reset();
}

void SplashFramePainter::paintWhileAsked()
{
    for (;;) {
        Request request;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_next) {
                // Cleared under the lock that found no request, so none can slip in between and be
                // left unpainted.
                m_painting = false;
                return;
            }
            request = *std::exchange(m_next, std::nullopt);
        }
        // Rounded up to cover the edge: 100.5 at a ratio of 1.5 gives 151 pixels. An empty canvas
        // still publishes a null image with its number, so the request counts as answered.
        const QSize pixels(int(std::ceil(request.size.width() * request.pixelRatio)),
                           int(std::ceil(request.size.height() * request.pixelRatio)));
        QImage image;
        if (!pixels.isEmpty()) {
            image = QImage(pixels, QImage::Format_RGB32);
            image.setDevicePixelRatio(request.pixelRatio);
            image.fill(SplashPalette::color(SplashPalette::background));
            QPainter painter(&image);
            m_renderer.draw(painter, request.size, request.progress, request.tagline);
        }
        QMutexLocker lock(&m_mutex);
        m_latest = {image, request.number};
        if (m_frameReady)
            m_frameReady();
    }
}
