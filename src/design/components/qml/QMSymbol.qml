pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A named symbol image, drawn as strokes in a square of `size` points:
//
//     QMSymbol { name: "chevron.right"; size: QMFont.caption; weight: Font.DemiBold; color: ... }
//
// The names are those the components and screens ask for; a name without a drawing shows a small
// ring, so a missing symbol is visible in the screen pictures rather than leaving a hole.
Item {
    id: root

    // The symbol's name ("tray", "magnifyingglass", "xmark.circle.fill" ...).
    property string name
    // Edge of the square the symbol fills, in points (the font size a text symbol would have).
    property real size: QMFont.body
    // Stroke weight, as a font weight (Font.Light ... Font.Black).
    property int weight: Font.Normal
    property color color: AppColor.textPrimary
    // The colour of the mark cut out of a filled symbol ("xmark.circle.fill"): what lies behind it.
    property color cutColor: AppColor.background

    readonly property var drawing: SymbolPaths.drawing(root.name)

    implicitWidth: size
    implicitHeight: size

    Accessible.ignored: true

    // Drawn in a 24 × 24 box stretched to the requested size: the strokes of an outlined symbol, or
    // the body of a filled one with the mark cut out of it in the colour behind it.
    PathPicture {
        width: root.size
        height: root.size
        viewSize: Qt.size(24, 24)
        paths: {
            const line = SymbolPaths.strokeWidth(root.weight);
            const drawing = root.drawing;
            const body = drawing.fill ? { path: drawing.path, fill: root.color }
                                      : { path: drawing.path, stroke: root.color, strokeWidth: line, round: true };
            return drawing.cut ? [body, { path: drawing.cut, stroke: root.cutColor, strokeWidth: line, round: true }]
                               : [body];
        }
    }
}
