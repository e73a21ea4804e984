pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// One criterion of a fall check: a filled tick in the tint colour when met, an empty circle and
// faint text when not. The mark stands beside the first line of a criterion that wraps.
Row {
    id: root

    required property string text
    required property bool met
    // The text size.
    property real pixelSize: QMFont.caption

    spacing: 6

    FontMetrics {
        id: lineMetrics

        font: label.font
    }

    Item {
        width: root.pixelSize + 2
        height: lineMetrics.height

        Rectangle {
            objectName: "checkDisc"
            anchors.centerIn: parent
            width: root.pixelSize
            height: root.pixelSize
            radius: width / 2
            antialiasing: true
            color: root.met ? AppColor.accent : "transparent"
            border.width: root.met ? 0 : 1.5
            border.color: AppColor.textSecondary

            // Large and heavy enough that the tick's strokes, over a pixel wide, reach their colour:
            // thinner ones are only ever drawn blended with the disc, and read at about 3:1.
            QMSymbol {
                anchors.centerIn: parent
                visible: root.met
                name: "checkmark"
                size: root.pixelSize * 0.8
                weight: Font.Black
                color: AppColor.onAccent
            }
        }
    }

    Text {
        id: label

        width: root.width - root.pixelSize - 2 - root.spacing
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: root.text
        font.pixelSize: root.pixelSize
        color: root.met ? AppColor.textPrimary : AppColor.textSecondary
    }
}
