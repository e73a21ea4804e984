/*
 * Paints outlines by writing them into a small SVG document and letting QSvgRenderer draw it. A
 * changed path list or view box rebuilds the document in reload(), which also records in m_drawn
 * whether there is something to show. paint() only stretches the loaded document over the item, so
 * a repaint needs no new parsing. When no view box is set, the item's own size takes its place,
 * and resizing then rebuilds the document too.
 */
#include "PathPicture.h"

#include <QColor>
#include <QPainter>
#include <QXmlStreamWriter>

#include <utility>

namespace {

// A colour as SVG writes it: the hue as #rrggbb, its alpha as a separate opacity. An invalid or
// fully transparent colour paints nothing.
bool svgPaintsWith(const QVariant &value, QColor *colour)
{
    *colour = value.value<QColor>();
    return colour->isValid() && colour->alpha() > 0;
}

void writeSvgPaint(QXmlStreamWriter &svg, const QString &name, const QColor &colour)
{
    // The attributes go to the element opened last. A half-transparent fill gives `fill` as
    // #rrggbb plus `fill-opacity` of about 0.5.
    svg.writeAttribute(name, colour.name(QColor::HexRgb));
    if (colour.alpha() < 255)
        svg.writeAttribute(name + QStringLiteral("-opacity"), QString::number(colour.alphaF()));
}

QString svgNumber(double value)
{
    // Ten significant digits keep 1234.5678 intact, where the default of six would give 1234.57,
    // and still hide floating-point noise.
    return QString::number(value, 'g', 10);
}

// The SVG document that draws `paths` in a box of `size` (both as the header says).
QByteArray svgDocument(const QVariantList &paths, const QSizeF &size)
{
    QByteArray out;
    QXmlStreamWriter svg(&out);
    svg.writeStartElement(QStringLiteral("svg"));
    svg.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
    svg.writeAttribute(QStringLiteral("version"), QStringLiteral("1.2"));
    svg.writeAttribute(QStringLiteral("baseProfile"), QStringLiteral("tiny"));
    svg.writeAttribute(QStringLiteral("width"), svgNumber(size.width()));
    svg.writeAttribute(QStringLiteral("height"), svgNumber(size.height()));
    svg.writeAttribute(QStringLiteral("viewBox"),
                       QStringLiteral("0 0 %1 %2").arg(svgNumber(size.width()), svgNumber(size.height())));
    for (qsizetype index = 0; index < paths.size(); ++index) {
        const QVariantMap entry = paths.at(index).toMap();
        const QString outline = entry.value(QStringLiteral("path")).toString();
        if (outline.trimmed().isEmpty())
            continue;
        QColor fill, fillEnd, stroke;
        const bool fills = svgPaintsWith(entry.value(QStringLiteral("fill")), &fill);
        // A gradient needs a visible `fill`, but `fillEnd` only has to be valid: a fully
        // transparent end colour lets the fill fade out.
        const bool graded = fills && entry.contains(QStringLiteral("fillEnd"))
                            && entry.value(QStringLiteral("fillEnd")).value<QColor>().isValid();
        const double strokeWidth = entry.value(QStringLiteral("strokeWidth"), 1.0).toDouble();
        const bool strokes = svgPaintsWith(entry.value(QStringLiteral("stroke")), &stroke) && strokeWidth > 0;
        if (!fills && !strokes)
            continue;

        // The entry's index makes the id unique within the document, even when earlier entries
        // were skipped.
        const QString gradientId = QStringLiteral("fill%1").arg(index);
        if (graded) {
            fillEnd = entry.value(QStringLiteral("fillEnd")).value<QColor>();
            svg.writeStartElement(QStringLiteral("linearGradient"));
            svg.writeAttribute(QStringLiteral("id"), gradientId);
            // Places the gradient in view-box coordinates instead of the outline's own bounds, so
            // outlines with gradients share one diagonal across the whole picture.
            svg.writeAttribute(QStringLiteral("gradientUnits"), QStringLiteral("userSpaceOnUse"));
            svg.writeAttribute(QStringLiteral("x1"), QStringLiteral("0"));
            svg.writeAttribute(QStringLiteral("y1"), QStringLiteral("0"));
            svg.writeAttribute(QStringLiteral("x2"), svgNumber(size.width()));
            svg.writeAttribute(QStringLiteral("y2"), svgNumber(size.height()));
            for (const auto &[offset, colour] : {std::pair{0, fill}, std::pair{1, fillEnd}}) {
                svg.writeEmptyElement(QStringLiteral("stop"));
                svg.writeAttribute(QStringLiteral("offset"), QString::number(offset));
                writeSvgPaint(svg, QStringLiteral("stop-color"), colour);
            }
            // Closed before the path is written, so that the path becomes its sibling and not a
            // child of the gradient.
            svg.writeEndElement();
        }

        // Attributes written after writeEmptyElement() still belong to that element, until the
        // next one starts.
        svg.writeEmptyElement(QStringLiteral("path"));
        svg.writeAttribute(QStringLiteral("d"), outline);
        // The "none" has to be written out, because SVG fills a path black when the attribute is
        // missing.
        if (graded)
            svg.writeAttribute(QStringLiteral("fill"), QStringLiteral("url(#%1)").arg(gradientId));
        else if (fills)
            writeSvgPaint(svg, QStringLiteral("fill"), fill);
        else
            svg.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
        if (!strokes) {
            svg.writeAttribute(QStringLiteral("stroke"), QStringLiteral("none"));
            continue;
        }
        writeSvgPaint(svg, QStringLiteral("stroke"), stroke);
        svg.writeAttribute(QStringLiteral("stroke-width"), svgNumber(strokeWidth));
        const bool round = entry.value(QStringLiteral("round")).toBool();
        svg.writeAttribute(QStringLiteral("stroke-linecap"), round ? QStringLiteral("round") : QStringLiteral("butt"));
        svg.writeAttribute(QStringLiteral("stroke-linejoin"), round ? QStringLiteral("round") : QStringLiteral("miter"));
        QStringList dashes;
        for (const QVariant &length : entry.value(QStringLiteral("dash")).toList())
            dashes.append(svgNumber(length.toDouble()));
        if (!dashes.isEmpty())
            svg.writeAttribute(QStringLiteral("stroke-dasharray"), dashes.join(QLatin1Char(',')));
    }
    svg.writeEndElement();
    return out;
}

} // namespace

PathPicture::PathPicture(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // A fixed view box is only stretched anew; one that follows the item changes the document.
    const auto resized = [this] {
        if (m_viewSize.isEmpty())
            reload();
        else
            update();
    };
    connect(this, &QQuickItem::widthChanged, this, resized);
    connect(this, &QQuickItem::heightChanged, this, resized);
}

void PathPicture::setViewSize(const QSizeF &size)
{
    if (m_viewSize == size)
        return;
    m_viewSize = size;
    // Handlers of this signal run before reload(), so they see the new size while the renderer
    // still holds the earlier document.
    Q_EMIT viewSizeChanged();
    reload();
}

void PathPicture::setPaths(const QVariantList &paths)
{
    // Assigning an equal list costs a comparison, but neither a new document nor a signal.
    if (m_paths == paths)
        return;
    m_paths = paths;
    Q_EMIT pathsChanged();
    reload();
}

void PathPicture::reload()
{
    const QSizeF box = m_viewSize.isEmpty() ? size() : m_viewSize;
    // The checks run left to right, so without paths or with an empty box the renderer is not
    // touched and may keep its previous document. That is why paint() has to ask m_drawn.
    m_drawn = !m_paths.isEmpty() && !box.isEmpty() && m_renderer.load(svgDocument(m_paths, box));
    update();
}

void PathPicture::paint(QPainter *painter)
{
    if (!m_drawn || width() <= 0 || height() <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // The target rectangle sets the scale separately for each axis: a 24 × 24 view box in a 48 ×
    // 24 item is drawn twice as wide.
    m_renderer.render(painter, QRectF(0, 0, width(), height()));
}

#include "moc_PathPicture.cpp"
