pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A review page of the design tokens: the four palettes with their swatches, the colour tokens and
// gradients of the palette and appearance in force, and the vehicle category pickers.
Rectangle {
    id: root

    color: AppColor.background

    component SectionTitle: Text {
        textFormat: Text.PlainText
        font.pixelSize: QMFont.headline
        font.weight: Font.DemiBold
        color: AppColor.textPrimary
    }

    component TokenSwatch: Row {
        id: swatch

        required property string name
        required property color value

        spacing: QMSpacing.xs
        width: (page.width - 2 * QMSpacing.s) / 3

        Rectangle {
            width: 22
            height: 22
            radius: 6
            color: swatch.value
            border.width: 0.5
            border.color: AppColor.separator
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: swatch.width - 26
            text: swatch.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: QMFont.caption2
            color: AppColor.textSecondary
        }
    }

    component GradientBar: Rectangle {
        height: 18
        radius: QMRadius.s / 2
        width: parent ? parent.width : 0
    }

    Flickable {
        anchors.fill: parent
        contentHeight: page.implicitHeight + 2 * QMSpacing.xxl
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: page

            x: QMSpacing.l
            y: QMSpacing.xxl
            width: root.width - 2 * QMSpacing.l
            spacing: QMSpacing.l

            Text {
                text: Texts.featureText("Gestaltung", "Design")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.largeTitle
                font.weight: Font.Bold
                color: AppColor.textPrimary
            }

            SectionTitle {
                text: Texts.featureText("Farbpaletten", "Colour palettes")
            }

            Column {
                width: parent.width
                spacing: QMSpacing.s

                Repeater {
                    model: QMPalette.allCases

                    Rectangle {
                        id: paletteRow

                        required property string modelData
                        readonly property bool chosen: QMPalette.current === modelData

                        width: parent.width
                        height: 40
                        radius: QMRadius.m
                        color: AppColor.card
                        border.width: chosen ? 2 : 0
                        border.color: AppColor.accent

                        Row {
                            anchors.left: parent.left
                            anchors.leftMargin: QMSpacing.m
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: QMSpacing.xs

                            Repeater {
                                model: QMPalette.swatches(paletteRow.modelData)

                                Rectangle {
                                    required property color modelData

                                    width: 24
                                    height: 24
                                    radius: 12
                                    color: modelData
                                    border.width: 0.5
                                    border.color: AppColor.glassBorder
                                }
                            }
                        }

                        Text {
                            anchors.left: parent.left
                            anchors.leftMargin: QMSpacing.m + 3 * 24 + 2 * QMSpacing.xs + QMSpacing.m
                            anchors.verticalCenter: parent.verticalCenter
                            text: paletteRow.modelData
                            textFormat: Text.PlainText
                            font.pixelSize: QMFont.body
                            font.weight: paletteRow.chosen ? Font.DemiBold : Font.Normal
                            color: AppColor.textPrimary
                        }

                        TapHandler {
                            onTapped: QMPalette.choose(paletteRow.modelData)
                        }
                    }
                }
            }

            SectionTitle {
                text: Texts.featureText("Fahrzeugtyp", "Vehicle type")
            }

            VehicleCategorySingleSelectRow {
                width: parent.width
                selected: "E_SCOOTER"
            }

            SectionTitle {
                text: Texts.featureText("Interessen", "Interests")
            }

            VehicleCategoryMultiSelectRow {
                width: parent.width
                selected: ["MOPED", "E_BIKE"]
            }
            SectionTitle {
                text: Texts.featureText("Verläufe", "Gradients")
            }

            Column {
                width: parent.width
                spacing: QMSpacing.xs

                GradientBar {
                    gradient: BrandGradient {}
                }

                GradientBar {
                    gradient: HeroGradient {}
                    border.width: 0.5
                    border.color: AppColor.separator
                }

                GradientBar {
                    gradient: SignalGradient {}
                }
            }

            SectionTitle {
                text: Texts.featureText("Farben", "Colours")
            }

            Flow {
                width: parent.width
                spacing: QMSpacing.s

                Repeater {
                    model: ["accent", "brand", "onBrand", "surfaceMuted", "card", "glassFill", "barFill",
                        "brandSoft", "background", "textPrimary", "textSecondary", "separator", "glassBorder",
                        "controlEdge", "barLabel", "heart", "signal", "warning", "orange", "gold", "volt", "cyan",
                        "verifiedGreen"]

                    TokenSwatch {
                        required property string modelData

                        name: modelData
                        value: AppColor[modelData]
                    }
                }
            }
        }
    }
}
