#include "ContrastProbe.h"

#include "components/ControlEdge.h"

#include <QQuickItem>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// What is measured, by the start of an item's object name.
struct MeasuredKind
{
    const char *namePrefix;
    double goal;
    // The samples of what lies around the item are taken outside its box (a control) or inside its
    // corners (a label, whose glyphs keep clear of them).
    bool samplesOutside;
};

constexpr std::array<MeasuredKind, 2> measuredKinds{{
    {"switchTrack", 3.0, true},
    {"tabLabel", 4.5, false},
}};

// Below this an item's box shows nothing of its own.
constexpr double coveredBelow = 1.05;

const MeasuredKind *kindOf(const QQuickItem *item)
{
    const QString name = item->objectName();
    for (const MeasuredKind &kind : measuredKinds) {
        if (name.startsWith(QLatin1String(kind.namePrefix)))
            return &kind;
    }
    return nullptr;
}

template<typename Visit>
void forEachShownItem(QQuickItem *item, const Visit &visit)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    visit(item);
    for (QQuickItem *child : item->childItems())
        forEachShownItem(child, visit);
}

MeasuredContrast measure(QQuickItem *item, const MeasuredKind &kind, const QImage &picture)
{
    MeasuredContrast result{item->objectName(), 21, kind.goal};
    const qreal scale = picture.devicePixelRatio();
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRect pixels = QRectF(box.topLeft() * scale, box.size() * scale).toAlignedRect().intersected(picture.rect());
    if (pixels.isEmpty())
        return result;
    // Three pixels out from the middle of each side, or one pixel in from each corner.
    QList<QPoint> around;
    if (kind.samplesOutside) {
        const int reach = int(std::ceil(3 * scale));
        const QPoint middle = pixels.center();
        around = {{pixels.left() - reach, middle.y()}, {pixels.right() + reach, middle.y()},
                  {middle.x(), pixels.top() - reach}, {middle.x(), pixels.bottom() + reach}};
    } else {
        around = {pixels.topLeft() + QPoint(1, 1), pixels.topRight() + QPoint(-1, 1),
                  pixels.bottomLeft() + QPoint(1, -1), pixels.bottomRight() + QPoint(-1, -1)};
    }
    for (const QPoint &at : std::as_const(around)) {
        if (!picture.rect().contains(at))
            continue;
        const QColor behind = picture.pixelColor(at);
        double best = 1;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                best = std::max(best, ControlEdge::contrast(picture.pixelColor(x, y), behind));
        }
        result.ratio = std::min(result.ratio, best);
    }
    return result;
}

} // namespace

QList<MeasuredContrast> measureContrasts(QQuickItem *root, const QImage &picture)
{
    QList<MeasuredContrast> found;
    forEachShownItem(root, [&](QQuickItem *item) {
        // A control that cannot be used need not stand out (it is drawn faded on purpose). One whose
        // box shows nothing but what lies around it is covered (a cover or a sheet over the tab bar):
        // a faint one still differs by some hundredths.
        if (const MeasuredKind *kind = kindOf(item); kind && item->isEnabled()) {
            const MeasuredContrast measured = measure(item, *kind, picture);
            if (measured.ratio >= coveredBelow)
                found.append(measured);
        }
    });
    return found;
}
