pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// One switch of the consent screen: a title with a short detail under it, and the switch at the
// trailing edge in the tint colour. The whole row toggles.
Item {
    id: root

    required property string title
    required property string detail
    property bool checked: false

    // The rider flipped the switch; `on` is its new position.
    signal toggled(bool on)

    implicitWidth: 320
    implicitHeight: Math.max(texts.implicitHeight, toggle.implicitHeight) + 2 * QMSpacing.m

    Accessible.role: Accessible.CheckBox
    Accessible.name: root.title
    Accessible.checkable: true
    Accessible.checked: root.checked

    Column {
        id: texts

        anchors.left: parent.left
        anchors.right: toggle.left
        anchors.rightMargin: QMSpacing.m
        anchors.verticalCenter: parent.verticalCenter
        spacing: QMSpacing.xs

        Text {
            width: parent.width
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.subheadline
            color: AppColor.textPrimary
        }

        Text {
            width: parent.width
            text: root.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.caption
            color: AppColor.textSecondary
        }
    }

    QMSwitchTrack {
        id: toggle

        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checked: root.checked
    }

    TapHandler {
        onTapped: root.toggled(!root.checked)
    }
}
