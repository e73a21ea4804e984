pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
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

    // Drawn in a 24 × 24 box and scaled to the requested size.
    Shape {
        width: 24
        height: 24
        scale: root.size / 24
        transformOrigin: Item.TopLeft

        ShapePath {
            strokeColor: root.drawing.fill ? "transparent" : root.color
            fillColor: root.drawing.fill ? root.color : "transparent"
            strokeWidth: SymbolPaths.strokeWidth(root.weight)
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin

            PathSvg {
                path: root.drawing.path
            }
        }

        ShapePath {
            strokeColor: root.drawing.cut ? root.cutColor : "transparent"
            fillColor: "transparent"
            strokeWidth: SymbolPaths.strokeWidth(root.weight)
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin

            PathSvg {
                path: root.drawing.cut || "M 0 0"
            }
        }
    }
}
