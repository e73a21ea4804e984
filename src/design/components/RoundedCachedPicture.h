#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The picture of a loaded CachedAsyncImage, filling the item (aspect ratio kept, overflow cut off)
// inside rounded corners, which Qt Quick's own clipping cannot do without shaders. It paints the
// memory level's copy of `url` once `loaded` turns true; `available` stays false when memory holds
// no copy, and the caller then shows the CachedAsyncImage itself.
class RoundedCachedPicture : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // The address the CachedAsyncImage loaded; empty paints nothing.
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    // True once the CachedAsyncImage of `url` reports success.
    Q_PROPERTY(bool loaded READ loaded WRITE setLoaded NOTIFY loadedChanged)
    // Corner radius in points; half the smaller side or more gives a circle.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // Whether a picture is painted.
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)

public:
    explicit RoundedCachedPicture(QQuickItem *parent = nullptr);

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);
    bool loaded() const { return m_loaded; }
    void setLoaded(bool loaded);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool available() const { return !m_image.isNull(); }

    void paint(QPainter *painter) override;

    // Paints `image` filling `size` (aspect ratio kept, overflow cut off, centred) inside corners
    // of `radius`; also for other items that draw a picture this way.
    static void paintFilled(QPainter *painter, const QImage &image, const QSizeF &size, qreal radius);

Q_SIGNALS:
    void urlChanged();
    void loadedChanged();
    void radiusChanged();
    void availableChanged();

private:
    void refresh();

    QUrl m_url;
    bool m_loaded = false;
    qreal m_radius = 0;
    QImage m_image;
};
