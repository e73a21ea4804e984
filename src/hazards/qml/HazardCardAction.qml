pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A text button of a moderation card, in the palette accent colour; faint while disabled.
Text {
    id: action

    signal activated()

    textFormat: Text.PlainText
    font.pixelSize: QMFont.subheadline
    font.weight: Font.DemiBold
    color: AppColor.paletteAccent
    opacity: enabled ? 1 : 0.35
    height: Math.max(32, implicitHeight)
    verticalAlignment: Text.AlignVCenter

    Accessible.role: Accessible.Button
    Accessible.name: action.text
    Accessible.onPressAction: if (action.enabled) action.activated()

    TapHandler {
        onTapped: action.activated()
    }
}
