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

    QMSwitchTrack {
        id: track

        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checked: root.checked
    }

    TapHandler {
        onTapped: root.toggled(!root.checked)
    }
}
