pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Pickers
import Quillmere.Design
import Quillmere.Safety
import Quillmere.Hazards

// The free-text report: the text (at most 500 characters) with its counter, an optional picture,
// whether the position goes along, and the send button. A successful send empties text and picture;
// the switch keeps its value.
Column {
    id: root

    required property HazardsModel model

    // Send the position with the report.
    property bool includeLocation: true
    readonly property alias reportText: field.text

    spacing: QMSpacing.m

    Connections {
        target: root.model

        function onTextReportSent() {
            field.text = "";
        }
    }

    Rectangle {
        width: root.width
        height: Math.min(Math.max(field.implicitHeight, 3 * field.lineHeight), 6 * field.lineHeight) + 2 * QMSpacing.m
        radius: QMRadius.m
        antialiasing: true
        color: AppColor.surface

        QMTextScroller {
            id: scroller

            anchors.fill: parent
            anchors.margins: QMSpacing.m
            contentHeight: field.height
            textEditor: field

            TextArea {
                id: field

                readonly property real lineHeight: field.font.pixelSize * 1.3

                objectName: "reportText"
                width: scroller.width
                // The field covers the whole box, so a tap below the last line lands in it.
                height: Math.max(field.implicitHeight, scroller.height)
                padding: 0
                background: null
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font.pixelSize: QMFont.body
                color: AppColor.textPrimary
                placeholderText: Texts.featureText("Was möchtest du melden?", "What do you want to report?")
                placeholderTextColor: AppColor.textSecondary
                onTextChanged: reportLimit.check()

                // What is typed past the limit is refused where it is typed; the cursor stays.
                TextLimit {
                    id: reportLimit

                    target: field
                    maximum: 500
                }
            }
        }
    }

    Text {
        objectName: "textCounter"
        width: root.width
        horizontalAlignment: Text.AlignRight
        textFormat: Text.PlainText
        text: root.model.textLength(field.text) + "/500"
        font.pixelSize: QMFont.caption
        color: AppColor.textSecondary
    }

    Text {
        objectName: "limitNote"
        width: root.width
        visible: reportLimit.reached
        text: reportLimit.message
        textFormat: Text.PlainText
        font.pixelSize: QMFont.caption
        color: AppColor.textSecondary
    }

    Row {
        width: root.width
        spacing: QMSpacing.m

        Image {
            visible: root.model.hasReportImage && status === Image.Ready
            anchors.verticalCenter: parent.verticalCenter
            width: 64
            height: 64
            fillMode: Image.PreserveAspectCrop
            source: root.model.reportImagePreview
            sourceSize: Qt.size(128, 128)
        }

        Text {
            objectName: "pickImage"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: root.model.hasReportImage ? Texts.featureText("Bild ändern", "Change image")
                                            : Texts.featureText("Bild hinzufügen (optional)", "Add image (optional)")
            font.pixelSize: QMFont.subheadline
            font.weight: Font.DemiBold
            color: AppColor.paletteAccent

            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: picker.open()

            TapHandler {
                onTapped: picker.open()
            }
        }

        Text {
            objectName: "removeImage"
            visible: root.model.hasReportImage
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: Texts.featureText("Entfernen", "Remove")
            font.pixelSize: QMFont.subheadline
            color: AppColor.errorText

            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: root.model.removeImage()

            TapHandler {
                onTapped: root.model.removeImage()
            }
        }
    }

    Column {
        width: root.width
        spacing: 2

        SafetySwitch {
            objectName: "includeLocation"
            width: parent.width
            title: Texts.featureText("Standort mitsenden", "Include location")
            checked: root.includeLocation
            onToggled: value => root.includeLocation = value
        }

        Text {
            width: parent.width - 51 - QMSpacing.m
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: Texts.featureText("Ohne Standort sehen nur du und die Moderation die Meldung.",
                                    "Without location only you and moderators see the report.")
            font.pixelSize: QMFont.caption
            color: AppColor.textSecondary
        }
    }

    SafetyPrimaryStyle {
        objectName: "sendReport"
        width: root.width
        title: Texts.featureText("Meldung senden", "Send report")
        enabled: !root.model.busy && root.model.sendable(field.text)
        onClicked: root.model.startSubmitText(field.text, root.includeLocation)
    }

    // What became of the send, right where the rider pressed: the standing-still gate's refusal
    // or the server's answer would go unseen further down the page.
    Text {
        objectName: "sendMessage"
        visible: root.model.message.length > 0
        width: root.width
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: root.model.message
        font.pixelSize: QMFont.subheadline
        font.weight: Font.DemiBold
        color: root.model.moving ? AppColor.errorText : AppColor.textPrimary
    }

    Text {
        width: root.width
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: Texts.featureText("Bilder werden verkleinert und ohne Standortdaten gespeichert; sie sieht nur die Moderation.",
                                "Images are resized and stored without location data; only moderators see them.")
        font.pixelSize: QMFont.caption
        color: AppColor.textSecondary
    }

    FilePickerDialog {
        id: picker

        title: Texts.featureText("Bild hinzufügen (optional)", "Add image (optional)")
        nameFilters: [Texts.featureText("Bilder", "Pictures") + " (*.jpg *.jpeg *.png *.webp *.heic *.bmp)"]
        onAccepted: root.model.pickImage(picker.selectedFile)
    }
}
