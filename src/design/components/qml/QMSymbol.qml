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

    // Drawn in a 24 × 24 box and scaled to the requested size. Each part keeps its colour and only
    // its path changes with the name (an empty path when the symbol has no such part): a path whose
    // colour turns from transparent to visible is not drawn again by every scene-graph renderer, and
    // a selected tab's symbol would lose its mark.
    Shape {
        width: 24
        height: 24
        scale: root.size / 24
        transformOrigin: Item.TopLeft

        // The strokes of an outlined symbol.
        ShapePath {
            strokeColor: root.color
            fillColor: "transparent"
            strokeWidth: SymbolPaths.strokeWidth(root.weight)
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin

            PathSvg {
                path: root.drawing.fill ? "M 0 0" : root.drawing.path
            }
        }

        // The body of a filled symbol.
        ShapePath {
            strokeColor: "transparent"
            fillColor: root.color
            strokeWidth: -1

            PathSvg {
                path: root.drawing.fill ? root.drawing.path : "M 0 0"
            }
        }

        // The mark cut out of a filled symbol, in the colour behind it.
        ShapePath {
            strokeColor: root.cutColor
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
