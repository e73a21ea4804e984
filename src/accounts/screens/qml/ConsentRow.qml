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
    // What lies behind the row (the consent card); decides whether the switch needs an edge.
    property color surroundings: AppColor.card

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
        antialiasing: true
        color: root.checked ? AppColor.accent : AppColor.surfaceMuted
        // The off track is hardly lighter than a light card: the separator's hairline shows its edge.
        border.width: ControlEdge.needed(color, root.surroundings) ? 1 : 0
        border.color: AppColor.separator

        Behavior on color {
            ColorAnimation { duration: 150 }
        }

        Rectangle {
            width: parent.height - 4
            height: width
            radius: width / 2
            antialiasing: true
            y: 2
            x: root.checked ? parent.width - width - 2 : 2
            color: AppColor.onMedia
            border.width: ControlEdge.needed(color, toggle.color) ? 1 : 0
            border.color: AppColor.separator

            Behavior on x {
                NumberAnimation { duration: 150 }
            }
        }
    }

    TapHandler {
        onTapped: root.toggled(!root.checked)
    }
}
