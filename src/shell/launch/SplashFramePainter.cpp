#include "SplashFramePainter.h"

#include "SplashPalette.h"

#include <QMutexLocker>
#include <QPainter>

#include <cmath>

void SplashFramePainter::request(const Request &request)
{
    QMutexLocker lock(&m_mutex);
    m_next = request;
    if (std::exchange(m_pending, true))
        return;
    QMetaObject::invokeMethod(this, &SplashFramePainter::paintNewest, Qt::QueuedConnection);
}

SplashFramePainter::Frame SplashFramePainter::latest() const
{
    QMutexLocker lock(&m_mutex);
    return m_latest;
}

void SplashFramePainter::paintNewest()
{
    Request request;
    {
        QMutexLocker lock(&m_mutex);
        request = m_next;
        m_pending = false;
    }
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
    {
        QMutexLocker lock(&m_mutex);
        m_latest = {image, request.number};
    }
    Q_EMIT frameReady();
}

#include "moc_SplashFramePainter.cpp"
