#pragma once

#include <QQuickPaintedItem>
#include <QSizeF>
#include <QSvgRenderer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Outlines in SVG path notation, painted into the item (the view box stretched to its size). Every
// renderer clips a painted picture like any other: a picture scrolled wholly out of a clipped list
// stays hidden, which the software renderer does not do for a Shape.
//
// Each entry of `paths` is a map:
//   path         the outline in SVG path notation ("M 4 12 L 20 12"); an empty one draws nothing
//   fill         fill colour (none when missing or transparent)
//   fillEnd      with `fill`, a linear gradient from the view box's top-left corner (`fill`) to its
//                bottom-right corner (`fillEnd`)
//   stroke       stroke colour (none when missing or transparent)
//   strokeWidth  in view-box units, 1 when missing; 0 or less draws no stroke
//   round        true for round caps and joins, otherwise flat caps and mitred joins
//   dash         dash and gap lengths in view-box units; empty for a solid line
class PathPicture : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // The coordinate box of the paths; empty uses the item's own size.
    Q_PROPERTY(QSizeF viewSize READ viewSize WRITE setViewSize NOTIFY viewSizeChanged)
    // The outlines, painted in order (see above); empty paints nothing.
    Q_PROPERTY(QVariantList paths READ paths WRITE setPaths NOTIFY pathsChanged)

public:
    explicit PathPicture(QQuickItem *parent = nullptr);

    QSizeF viewSize() const { return m_viewSize; }
    void setViewSize(const QSizeF &size);
    QVariantList paths() const { return m_paths; }
    void setPaths(const QVariantList &paths);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void viewSizeChanged();
    void pathsChanged();

private:
    void reload();

    QSizeF m_viewSize;
    QVariantList m_paths;
    QSvgRenderer m_renderer;
    // Whether the renderer holds a picture of the current paths.
    bool m_drawn = false;
};
