pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A small glass button of the garage: a symbol and a footnote text, padded 12 by 8, on the glass
// card with the large radius. The text wraps when it is wider than `maximumWidth` allows.
QMGlassModifier {
    id: root

    required property string symbol
    required property string text
    property color color: AppColor.textPrimary
    // The widest the button may grow.
    property real maximumWidth: 360

    signal tapped()

    radius: QMRadius.l

    Accessible.role: Accessible.Button
    Accessible.name: root.text
    Accessible.onPressAction: root.tapped()

    Item {
        width: row.width + 2 * QMSpacing.m
        height: row.height + 2 * 8

        Row {
            id: row

            x: QMSpacing.m
            y: 8
            spacing: QMSpacing.xs

            QMSymbol {
                anchors.verticalCenter: parent.verticalCenter
                name: root.symbol
                size: QMFont.footnote
                weight: Font.DemiBold
                color: root.color
            }

            Text {
                width: Math.min(implicitWidth, root.maximumWidth - 2 * QMSpacing.m - QMFont.footnote - QMSpacing.xs)
                text: root.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.footnote
                font.weight: Font.DemiBold
                color: root.color
            }
        }
    }

    TapHandler {
        onTapped: root.tapped()
    }
}
