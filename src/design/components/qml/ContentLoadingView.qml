pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// Fills a list area while its first page loads: a labelled activity indicator above three still
// placeholder rows, from the top leading corner. Only the indicator moves.
Item {
    id: root

    // The colour tokens to draw with: DarkAppColor where the screen is dark whatever the appearance.
    property QtObject tokens: AppColor

    implicitWidth: 320
    implicitHeight: stack.implicitHeight + 20 + 80 + 20

    Column {
        id: stack

        x: 20
        y: 20 + 80
        width: root.width - 2 * 20
        spacing: 20

        Row {
            spacing: QMSpacing.s

            QMActivityIndicator {
                anchors.verticalCenter: parent.verticalCenter
                color: root.tokens.accent
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: Texts.featureText("Inhalte werden geladen …", "Loading content …")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.footnote
                color: root.tokens.textSecondary
            }
        }

        Repeater {
            model: 3

            Row {
                objectName: "placeholderRow"
                width: stack.width
                spacing: 14
                Accessible.ignored: true

                Rectangle {
                    width: 68
                    height: 68
                    radius: 14
                    antialiasing: true
                    color: root.tokens.surfaceMuted
                }

                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: stack.width - 68 - 14
                    spacing: 10

                    Rectangle {
                        width: parent.width
                        height: 12
                        radius: 4
                        antialiasing: true
                        color: root.tokens.surfaceMuted
                    }

                    Rectangle {
                        width: 120
                        height: 10
                        radius: 4
                        antialiasing: true
                        color: root.tokens.surfaceMuted
                    }
                }
            }
        }
    }
}
