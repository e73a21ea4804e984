#pragma once

#include "SplashRenderer.h"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>

// Paints the launch scene's frames on the thread it lives on. A frame of the scene takes tens of
// milliseconds to paint with the raster engine, and the first one as much again to lay out the
// scenery and load the wordmark's font; painted on the main thread, each froze the window for that
// long while the app started. Only the newest request is painted: requests that arrive while a
// frame is painted replace each other.
class SplashFramePainter final : public QObject
{
    Q_OBJECT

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

    // Any thread: asks for a frame; `frameReady` follows once it is painted.
    void request(const Request &request);
    // Any thread: the newest frame painted, a null image before the first.
    Frame latest() const;

Q_SIGNALS:
    void frameReady();

private:
    void paintNewest();

    mutable QMutex m_mutex;
    Request m_next;
    bool m_pending = false;
    Frame m_latest;
    // Only on the painter's thread.
    SplashRenderer m_renderer;
};
