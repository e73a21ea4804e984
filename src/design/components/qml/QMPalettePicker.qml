pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The choice of the four palettes for the settings list: one cell per palette with its three
// swatches and its name. It reads and writes the device setting "quillmere.palette" itself; a tap
// stores the cell's palette and every screen redraws in it.
Item {
    id: root

    // The stored text of "quillmere.palette" ("nightfall" when nothing is stored); a text that names
    // no palette selects no cell.
    readonly property string raw: setting.raw

    implicitWidth: 4 * 72 + 3 * QMSpacing.s + 2 * QMSpacing.m
    implicitHeight: cells.implicitHeight + 2 * QMSpacing.m

    PalettePickerModel {
        id: setting
    }

    function label(name: string): string {
        switch (name) {
        case "summer":
            return Texts.featureText("Sommer", "Summer");
        case "autumn":
            return Texts.featureText("Herbst", "Autumn");
        case "winter":
            return "Winter";
        default:
            return "Nightfall";
        }
    }

    Row {
        id: cells

        x: QMSpacing.m
        y: QMSpacing.m
        width: root.width - 2 * QMSpacing.m
        spacing: QMSpacing.s

        Repeater {
            model: QMPalette.allCases

            Item {
                id: cell

                required property string modelData
                readonly property bool selected: root.raw === modelData
                readonly property var swatches: QMPalette.swatches(modelData)

                width: (cells.width - 3 * cells.spacing) / 4
                height: stack.implicitHeight + 2 * QMSpacing.m
                scale: press.labelScale

                QMPressStyle {
                    id: press

                    scale: 0.95
                    pressed: tap.pressed
                }

                Accessible.role: Accessible.Button
                Accessible.name: nameText.text
                Accessible.checkable: true
                Accessible.checked: selected

                Rectangle {
                    objectName: "cellOutline"
                    anchors.fill: parent
                    radius: QMRadius.m
                    color: Qt.rgba(AppColor.surfaceMuted.r, AppColor.surfaceMuted.g, AppColor.surfaceMuted.b, 0.6)
                    border.width: cell.selected ? 2 : 0.5
                    border.color: cell.selected ? cell.swatches[0] : AppColor.glassBorder
                    antialiasing: true
                }

                Column {
                    id: stack

                    anchors.centerIn: parent
                    spacing: QMSpacing.s

                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: -6

                        Repeater {
                            model: cell.swatches

                            Rectangle {
                                id: swatch

                                required property color modelData

                                width: 20
                                height: 20
                                radius: 10
                                color: modelData
                                border.width: 1.5
                                border.color: AppColor.card
                                antialiasing: true

                                // A swatch as dark as the dark card (the first and last palettes'
                                // third one) would vanish inside its ring: a hairline keeps its disc.
                                Rectangle {
                                    objectName: "swatchEdge"
                                    anchors.fill: parent
                                    anchors.margins: swatch.border.width
                                    radius: width / 2
                                    antialiasing: true
                                    color: "transparent"
                                    border.width: 1
                                    border.color: AppColor.textSecondary
                                    visible: ControlEdge.needed(swatch.modelData, AppColor.card)
                                }
                            }
                        }
                    }

                    Text {
                        id: nameText

                        anchors.horizontalCenter: parent.horizontalCenter
                        text: root.label(cell.modelData)
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        font.pixelSize: QMFont.caption
                        font.weight: cell.selected ? Font.DemiBold : Font.Medium
                        color: cell.selected ? AppColor.textPrimary : AppColor.textSecondary
                    }
                }

                TapHandler {
                    id: tap

                    onTapped: setting.choose(cell.modelData)
                }
            }
        }
    }
}
