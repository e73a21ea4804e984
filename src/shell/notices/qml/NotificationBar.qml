pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Shell

// The top strip of the desktop build, where a phone shows its status bar and the rider pulls down
// its notification list: a bell with the number of delivered notifications. A tap anywhere on the
// strip opens or closes the list; the strip takes every press on it, so nothing beneath acts.
Rectangle {
    id: root

    // The delivered notifications the bell counts.
    required property DeliveredNotifications notices
    // The list lies open below the strip.
    property bool listOpen: false

    signal toggled()

    implicitWidth: 390
    implicitHeight: 28
    color: AppColor.barFill

    Accessible.role: Accessible.Button
    Accessible.name: label.text
    Accessible.onPressAction: root.toggled()

    MouseArea {
        anchors.fill: parent
        onClicked: root.toggled()
    }

    Text {
        id: label

        anchors.left: parent.left
        anchors.leftMargin: QMSpacing.l
        anchors.verticalCenter: parent.verticalCenter
        text: Texts.featureText("Mitteilungen", "Notifications")
        textFormat: Text.PlainText
        font.pixelSize: QMFont.caption
        font.weight: Font.DemiBold
        color: AppColor.textSecondary
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: QMSpacing.l
        anchors.verticalCenter: parent.verticalCenter
        spacing: QMSpacing.xs

        QMSymbol {
            anchors.verticalCenter: parent.verticalCenter
            name: root.notices.count > 0 ? "bell.badge" : "bell"
            size: QMFont.subheadline
            weight: Font.DemiBold
            color: root.notices.count > 0 ? AppColor.accent : AppColor.textSecondary
        }

        Text {
            objectName: "notificationCount"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.notices.count > 0
            text: String(root.notices.count)
            textFormat: Text.PlainText
            font.pixelSize: QMFont.caption
            font.weight: Font.Bold
            color: AppColor.accent
        }

        QMSymbol {
            anchors.verticalCenter: parent.verticalCenter
            name: root.listOpen ? "chevron.up" : "chevron.down"
            size: QMFont.caption2
            weight: Font.DemiBold
            color: AppColor.textSecondary
        }
    }

    QMDivider {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
