#pragma once

#include "SplashRenderer.h"

#include <QImage>
#include <QMutex>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Paints the launch scene's frames away from the main thread, on Qt's thread pool. A frame of the
// scene takes tens of milliseconds to paint with the raster engine, and the first one as much
// again to lay out the scenery and load the wordmark's font; painted on the main thread, each froze
// the window for that long while the app started. Only the newest request is painted: requests that
// arrive while a frame is painted replace each other. Whoever asked may go at any time without
// waiting for the frame in work, which then goes unseen: the painter lives until it is done.
class SplashFramePainter final : public std::enable_shared_from_this<SplashFramePainter>
{
public:
    struct Request
    {
        // The canvas in device-independent pixels and the pixels per one of them.
        QSizeF size;
        qreal pixelRatio = 1;
        double progress = 0;
        QString tagline;
        // Counts up with every request, so that a frame tells which one it answers.
        quint64 number = 0;
    };

    struct Frame
    {
        QImage image;
        quint64 number = 0;
    };

    // `frameReady` is called on the painting thread whenever a frame is ready, until forgotten.
    static std::shared_ptr<SplashFramePainter> make(std::function<void()> frameReady);

    // Asks for a frame; the receiver hears of it once it is painted.
    void request(const Request &request);
    // The newest frame painted, a null image before the first.
    Frame latest() const;
    // `frameReady` is not called any more once this returns; whoever gave it calls this before it goes.
    void forgetReceiver();

private:
    SplashFramePainter() = default;
    void paintWhileAsked();

    mutable QMutex m_mutex;
    std::function<void()> m_frameReady;
    std::optional<Request> m_next;
    bool m_painting = false;
    Frame m_latest;
    // Used by one painting task at a time.
    SplashRenderer m_renderer;
};
