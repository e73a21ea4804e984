pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A line with a symbol in the accent colour that opens another screen.
Item {
    id: root

    // The symbol's name (see QMSymbol).
    required property string symbol
    required property string text

    // A tap on the line.
    signal activated()

    implicitWidth: linkRow.implicitWidth
    implicitHeight: linkRow.implicitHeight

    Accessible.role: Accessible.Link
    Accessible.name: root.text
    Accessible.onPressAction: root.activated()

    Row {
        id: linkRow

        spacing: 6

        QMSymbol {
            anchors.verticalCenter: parent.verticalCenter
            name: root.symbol
            size: QMFont.subheadline
            color: AppColor.paletteAccent
        }

        Text {
            text: root.text
            textFormat: Text.PlainText
            font.pixelSize: QMFont.subheadline
            font.weight: Font.DemiBold
            color: AppColor.paletteAccent
        }
    }

    TapHandler {
        onTapped: root.activated()
    }
}
