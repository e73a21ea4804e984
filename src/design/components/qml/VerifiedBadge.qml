pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Quillmere.Design

// The seal with a check mark after the names of verified riders (gold) and of holders of the green
// badge (green). Its colours follow neither the palette nor the appearance.
Item {
    id: root

    // Edge of the square the badge occupies, in points; every inner size is a fraction of it.
    property real size: 16
    // Green style (green badge holder) instead of gold (verified).
    property bool green: false

    implicitWidth: size
    implicitHeight: size

    Accessible.role: Accessible.Graphic
    Accessible.name: root.green ? Texts.featureText("Grünes Abzeichen", "Green badge")
                                : Texts.featureText("Verifiziert", "Verified")

    SealShape {
        id: seal

        points: 12
        innerRatio: 0.84
    }

    Shape {
        anchors.fill: parent

        ShapePath {
            strokeColor: "transparent"
            // Opaque under the gradient too: the hardware renderer leaves a path whose fill colour
            // is transparent unfilled, gradient or not (the software one draws the gradient).
            fillColor: root.green ? AppColor.verifiedGreen : AppColor.gold
            fillGradient: root.green ? null : goldFill

            PathPolyline {
                path: seal.closedOutline(Qt.rect(0, 0, root.size, root.size))
            }
        }

        LinearGradient {
            id: goldFill

            x1: 0
            y1: 0
            x2: root.size
            y2: root.size

            GradientStop { position: 0; color: AppColor.gold }
            GradientStop { position: 1; color: AppColor.orange }
        }
    }

    // The ring, its line centred on a circle of 0.66 × size.
    Rectangle {
        readonly property real line: root.size * 0.05

        anchors.centerIn: parent
        width: root.size * 0.66 + line
        height: width
        radius: width / 2
        antialiasing: true
        color: "transparent"
        border.width: line
        border.color: Qt.rgba(1, 1, 1, 0.55)
    }

    QMSymbol {
        anchors.centerIn: parent
        name: "checkmark"
        size: root.size * 0.46
        weight: Font.Black
        color: root.green ? AppColor.onVerifiedGreen : AppColor.onGold
    }
}
