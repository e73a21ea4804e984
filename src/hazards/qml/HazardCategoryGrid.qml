pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Hazards

// The seven categories as tiles in two columns; a tap asks for the category's confirmation.
Grid {
    id: root

    required property HazardsModel model

    signal chosen(string category)

    columns: 2
    rowSpacing: 10
    columnSpacing: 10

    Repeater {
        model: root.model.categories

        Rectangle {
            id: tile

            required property string modelData

            objectName: "categoryTile_" + tile.modelData
            width: (root.width - root.columnSpacing) / 2
            height: Math.max(72, tileLabel.implicitHeight + 2 * QMSpacing.m)
            radius: 16
            antialiasing: true
            color: AppColor.surface
            opacity: root.model.busy ? 0.45 : (tap.pressed ? 0.75 : 1)

            Accessible.role: Accessible.Button
            Accessible.name: root.model.label(tile.modelData)
            Accessible.onPressAction: if (!root.model.busy) root.chosen(tile.modelData)

            Column {
                id: tileLabel

                anchors.centerIn: parent
                width: parent.width - 2 * QMSpacing.s
                spacing: 4

                QMSymbol {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: root.model.symbol(tile.modelData)
                    size: QMFont.title2
                    color: AppColor.paletteAccent
                }

                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: root.model.label(tile.modelData)
                    font.pixelSize: QMFont.footnote
                    font.weight: Font.DemiBold
                    color: AppColor.textPrimary
                }
            }

            TapHandler {
                id: tap

                enabled: !root.model.busy
                onTapped: root.chosen(tile.modelData)
            }
        }
    }
}
