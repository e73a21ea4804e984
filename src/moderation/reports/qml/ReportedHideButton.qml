pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The button that collapses revealed reported content again: bare beside list content, or on a
// card-coloured capsule over full-screen content.
Item {
    id: root

    // Drawn on a card-coloured capsule (over full-screen content) or bare.
    required property bool capsule

    // A tap: the wrapper collapses its content.
    signal tapped()

    objectName: "hideButton"
    implicitWidth: hideText.implicitWidth + (root.capsule ? 2 * 10 : 0)
    implicitHeight: hideText.implicitHeight + (root.capsule ? 2 * 10 : 0)
    width: implicitWidth
    height: visible ? implicitHeight : 0

    Accessible.role: Accessible.Button
    Accessible.name: hideText.text
    Accessible.onPressAction: root.tapped()

    Rectangle {
        anchors.fill: parent
        visible: root.capsule
        radius: height / 2
        antialiasing: true
        color: AppColor.card
    }

    Text {
        id: hideText

        anchors.centerIn: parent
        text: Texts.localizedString("reported_hide")
        textFormat: Text.PlainText
        font.pixelSize: QMFont.caption
        color: AppColor.paletteAccent
    }

    TapHandler {
        onTapped: root.tapped()
    }
}
