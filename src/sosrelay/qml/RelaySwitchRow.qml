pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// One switch of the offline SOS card: its label and the switch at the trailing edge in the palette
// accent. Shows `checked` as given; a tap only reports the wished value, so the row keeps showing
// what the relay applied.
Item {
    id: root

    required property string title
    property bool checked: false

    // The rider flipped the switch; `on` is the wished position.
    signal toggled(bool on)

    implicitWidth: 320
    implicitHeight: Math.max(label.implicitHeight, toggle.implicitHeight)
    opacity: enabled ? 1 : 0.5

    Accessible.role: Accessible.CheckBox
    Accessible.name: root.title
    Accessible.checkable: true
    Accessible.checked: root.checked

    Text {
        id: label

        anchors.left: parent.left
        anchors.right: toggle.left
        anchors.rightMargin: QMSpacing.m
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: QMFont.body
        color: AppColor.textPrimary
    }

    Rectangle {
        id: toggle

        objectName: "switch"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 51
        implicitHeight: 31
        width: implicitWidth
        height: implicitHeight
        radius: height / 2
        color: root.checked ? AppColor.paletteAccent : AppColor.surfaceMuted

        Rectangle {
            width: parent.height - 4
            height: width
            radius: width / 2
            y: 2
            x: root.checked ? parent.width - width - 2 : 2
            color: AppColor.onMedia
        }
    }

    TapHandler {
        enabled: root.enabled
        onTapped: root.toggled(!root.checked)
    }
}
