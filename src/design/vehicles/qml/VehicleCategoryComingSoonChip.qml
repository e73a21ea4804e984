pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The outlined chip that closes the category rows and announces further vehicle kinds; not tappable.
Item {
    id: root

    implicitWidth: label.implicitWidth + 2 * QMSpacing.m
    implicitHeight: label.implicitHeight + 14

    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(AppColor.textSecondary.r, AppColor.textSecondary.g, AppColor.textSecondary.b, 0.4)
    }

    Text {
        id: label

        anchors.centerIn: parent
        text: Texts.localizedString("vehicle_categories_coming_soon")
        textFormat: Text.PlainText
        font.pixelSize: QMFont.footnote
        color: AppColor.textSecondary
    }
}
