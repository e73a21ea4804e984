pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The connection screen's "show all devices" switch: a small secondary label with the switch at
// the trailing edge. It shows `checked` and reports the wished value through `toggled`.
Item {
    id: root

    required property string title
    property bool checked: false

    signal toggled(bool on)

    implicitHeight: Math.max(caption.implicitHeight, track.height)

    Accessible.role: Accessible.CheckBox
    Accessible.name: root.title
    Accessible.checkable: true
    Accessible.checked: root.checked
    Accessible.onToggleAction: root.toggled(!root.checked)

    Text {
        id: caption

        anchors.left: parent.left
        anchors.right: track.left
        anchors.rightMargin: QMSpacing.m
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: QMFont.footnote
        color: AppColor.textSecondary
    }

    Rectangle {
        id: track

        objectName: "track"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 51
        height: 31
        radius: height / 2
        antialiasing: true
        color: root.checked ? AppColor.paletteAccent : AppColor.surfaceMuted
        // Without an edge the off track would vanish on the light backdrop.
        border.width: root.checked ? 0 : 1
        border.color: AppColor.separator

        Rectangle {
            x: root.checked ? track.width - width - 2 : 2
            y: 2
            width: track.height - 4
            height: width
            radius: width / 2
            antialiasing: true
            color: AppColor.onMedia
            border.width: 1
            border.color: AppColor.separator
        }
    }

    TapHandler {
        onTapped: root.toggled(!root.checked)
    }
}
