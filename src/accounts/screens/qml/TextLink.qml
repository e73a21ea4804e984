pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A plain text button: the text alone, in its own colour, dimmed while pressed.
Text {
    id: root

    signal clicked()

    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: AppColor.accent
    opacity: tap.pressed ? 0.5 : 1

    Accessible.role: Accessible.Button
    Accessible.name: root.text
    Accessible.onPressAction: root.clicked()

    TapHandler {
        id: tap

        onTapped: root.clicked()
    }
}
