pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// Stands in for a tab whose screens are not part of the app yet.
Rectangle {
    id: root

    // The tab's title as the tab bar shows it.
    required property string title

    color: AppColor.background

    Text {
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: root.title
        font.pixelSize: QMFont.title2
        font.weight: Font.Bold
        color: AppColor.textSecondary
    }
}
