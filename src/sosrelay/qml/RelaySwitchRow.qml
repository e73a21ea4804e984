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

    QMSwitchTrack {
        id: toggle

        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checked: root.checked
    }

    TapHandler {
        enabled: root.enabled
        onTapped: root.toggled(!root.checked)
    }
}
