pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The "Beta" pill that marks a feature still in trial: accent text on a faint tint of the palette's
// brand colour.
Item {
    id: root

    implicitWidth: label.implicitWidth + 2 * 7
    implicitHeight: label.implicitHeight + 2 * 3

    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: Qt.rgba(AppColor.brand.r, AppColor.brand.g, AppColor.brand.b, 0.12)
    }

    Text {
        id: label

        anchors.centerIn: parent
        // Pill after the title of features still in trial
        text: Texts.localizedString("Beta")
        textFormat: Text.PlainText
        font.pixelSize: QMFont.caption2
        font.weight: Font.DemiBold
        color: AppColor.accent
    }
}
