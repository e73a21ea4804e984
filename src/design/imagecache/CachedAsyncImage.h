#pragma once

#include "core/KeyedTask.h"

#include <QImage>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// A remote picture loaded through the shared image cache. The item draws the picture once it is
// there; callers show their own placeholder or fallback from `phase`:
//
//     CachedAsyncImage {
//         id: picture
//         url: root.imageUrl
//         fillMode: CachedAsyncImage.PreserveAspectCrop
//         Rectangle { anchors.fill: parent; visible: picture.phase !== CachedAsyncImage.Success }
//     }
//
// Loading runs while the item is in a window: it starts when the item is shown, is cancelled when it
// leaves the window or is destroyed (the phase then stays as it was), and starts again for a new
// address. A picture already in memory shows from the first frame. While a new address loads, the
// previous picture stays until the new result replaces it.
class CachedAsyncImage : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // The picture's address; an empty one shows the empty phase and loads nothing.
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    // How the picture fills the item; Stretch by default.
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    // Empty before the first result and without an address, Success while a picture is shown,
    // Failure when the picture could not be loaded or decoded.
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)

public:
    enum class Phase { Empty, Success, Failure };
    Q_ENUM(Phase)
    enum class FillMode {
        Stretch, // the picture's corners on the item's corners
        PreserveAspectFit, // the whole picture, centred, aspect ratio kept
        PreserveAspectCrop, // the item filled, centred, aspect ratio kept, overflow cut off
    };
    Q_ENUM(FillMode)

    explicit CachedAsyncImage(QQuickItem *parent = nullptr);

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    Phase phase() const { return m_phase; }

Q_SIGNALS:
    void urlChanged();
    void fillModeChanged();
    void phaseChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

private:
    bool isShown() const;
    void load();
    void show(Phase phase, QImage image);

    QUrl m_url;
    FillMode m_fillMode = FillMode::Stretch;
    Phase m_phase = Phase::Empty;
    QImage m_image;
    bool m_textureStale = false;
    KeyedTask<QUrl, QImage> m_loader;
};
