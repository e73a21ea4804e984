#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The avatar crop screen's state: the picked photo, the square's side and the zoom and shift the
// rider's gestures set (held by AvatarCropGeometry's rules after every step). Main thread.
class AvatarCropState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The crop belongs to the profile's photo flow.")
    // The square's side in points; the screen sets it from its layout (at least 1).
    Q_PROPERTY(double cropSide READ cropSide WRITE setCropSide NOTIFY geometryChanged)
    // The current zoom, 1 to 6.
    Q_PROPERTY(double zoom READ zoom NOTIFY geometryChanged)
    // The current shift of the photo's centre from the square's.
    Q_PROPERTY(QPointF offset READ offset NOTIFY geometryChanged)
    // Where the photo lies in the square's coordinates.
    Q_PROPERTY(QRectF photoRect READ photoRect NOTIFY geometryChanged)
    // The square is being made into the avatar: "Fertig" shows it is working and takes no tap, and
    // the photo no gesture, as the square is already taken. False while the rider crops.
    Q_PROPERTY(bool isEncoding READ isEncoding NOTIFY encodingChanged)

public:
    explicit AvatarCropState(QImage photo, QObject *parent = nullptr);

    const QImage &photo() const { return m_photo; }
    double cropSide() const { return m_cropSide; }
    void setCropSide(double side);
    double zoom() const { return m_zoom; }
    QPointF offset() const { return m_offset; }
    QRectF photoRect() const;
    bool isEncoding() const { return m_encoding; }
    void setEncoding(bool encoding);

    // Sets the square's side for a content area of `width` × `height`.
    Q_INVOKABLE void fitTo(double width, double height);
    // A drag's translation since it began; its end commits the shift.
    Q_INVOKABLE void drag(QPointF translation);
    Q_INVOKABLE void endDrag();
    // A pinch's scale since it began; its end commits zoom and shift.
    Q_INVOKABLE void pinch(double scale);
    Q_INVOKABLE void endPinch();
    // A step of the mouse wheel: zooms by `factor` at once, keeping the shift as a pinch does.
    Q_INVOKABLE void zoomBy(double factor);

    // The visible square as an 800 × 800 image.
    QImage render() const;
    // Draws the square as it is now wherever the caller runs it (a worker): it holds its own copy of
    // the photo, the zoom and the shift, and reads nothing of this object.
    std::function<QImage()> renderer() const;

Q_SIGNALS:
    void geometryChanged();
    void encodingChanged();

private:
    QImage m_photo;
    double m_cropSide = 1;
    double m_zoom = 1;
    double m_committedZoom = 1;
    QPointF m_offset;
    QPointF m_committedOffset;
    bool m_encoding = false;
};

// Draws the crop's photo where its state places it, clipped to the item.
class AvatarCropPhoto : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // The crop whose photo is drawn; null draws nothing.
    Q_PROPERTY(AvatarCropState *crop READ crop WRITE setCrop NOTIFY cropChanged)

public:
    explicit AvatarCropPhoto(QQuickItem *parent = nullptr);

    AvatarCropState *crop() const { return m_crop.data(); }
    void setCrop(AvatarCropState *crop);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void cropChanged();

private:
    QPointer<AvatarCropState> m_crop;
    QMetaObject::Connection m_geometryConnection;
};
