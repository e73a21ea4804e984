pragma ComponentBehavior: Bound
import QtQuick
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

    PathPicture {
        anchors.fill: parent
        paths: {
            const corners = seal.closedOutline(Qt.rect(0, 0, root.size, root.size));
            const outline = corners.map((corner, index) => (index === 0 ? "M " : "L ") + corner.x + " " + corner.y)
                                   .join(" ") + " Z";
            return [root.green ? { path: outline, fill: AppColor.verifiedGreen }
                               : { path: outline, fill: AppColor.gold, fillEnd: AppColor.orange }];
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
