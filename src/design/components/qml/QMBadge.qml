pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A short pill of text in the palette's accent colour, as list rows show after their title.
Item {
    id: root

    // Shown exactly as given.
    required property string text

    implicitWidth: label.implicitWidth + 2 * 6
    implicitHeight: label.implicitHeight + 2 * 2

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: Qt.rgba(AppColor.accent.r, AppColor.accent.g, AppColor.accent.b, 0.12)
    }

    Text {
        id: label

        anchors.centerIn: parent
        text: root.text
        textFormat: Text.PlainText
        maximumLineCount: 1
        font.pixelSize: QMFont.caption2
        font.weight: Font.DemiBold
        color: AppColor.accent
    }
}
