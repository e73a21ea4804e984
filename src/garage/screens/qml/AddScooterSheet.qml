pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Pickers
import Quillmere.Design
import Quillmere.Garage

// The sheet in which the rider describes a new vehicle: an optional photo, the category, brand and
// model with suggestions from the catalogue, and an optional name. It stores nothing: "Hinzufügen"
// hands the new vehicle and the picked photo to `saved`, "Abbrechen" hands over nothing.
Item {
    id: root

    // The catalogue (GarageViewModel.models).
    required property var models
    // The category chosen at first (raw value).
    required property string defaultCategory
    // The brand already typed when the sheet opens (the screen pictures use it).
    property string initialBrand: ""

    // The new vehicle (a stored document's fields) and the picked photo file (empty for none).
    signal saved(var profile, url photo)
    signal cancelled()

    property url photo: ""

    // The outline of a rounded rectangle of `w` by `h`, half a point inside the edge.
    function roundedFrame(w: real, h: real, r: real): string {
        const x0 = 0.5, y0 = 0.5, x1 = x0 + w, y1 = y0 + h;
        return `M ${x0 + r} ${y0} L ${x1 - r} ${y0} A ${r} ${r} 0 0 1 ${x1} ${y0 + r} L ${x1} ${y1 - r} `
             + `A ${r} ${r} 0 0 1 ${x1 - r} ${y1} L ${x0 + r} ${y1} A ${r} ${r} 0 0 1 ${x0} ${y1 - r} `
             + `L ${x0} ${y0 + r} A ${r} ${r} 0 0 1 ${x0 + r} ${y0} Z`;
    }

    AddScooterForm {
        id: form

        models: root.models
        Component.onCompleted: {
            form.category = root.defaultCategory;
            form.brand = root.initialBrand;
        }
    }

    Item {
        id: bar

        width: root.width
        height: 52

        // Centred on the bar, as a title bar's title is, clear of "Abbrechen" on either side.
        Text {
            objectName: "sheetTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, parent.width - 2 * (cancelLabel.x + cancelLabel.width + QMSpacing.s))
            horizontalAlignment: Text.AlignHCenter
            // Where "Fahrzeug hinzufügen" is wider than that room, it takes a second line of the bar
            // rather than being cut.
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: Texts.featureText("Fahrzeug hinzufügen", "Add vehicle")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.headline
            font.weight: Font.DemiBold
            color: AppColor.textPrimary
        }

        Text {
            id: cancelLabel

            objectName: "cancelButton"
            x: QMSpacing.l
            anchors.verticalCenter: parent.verticalCenter
            text: Texts.featureText("Abbrechen", "Cancel")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.body
            color: AppColor.accent

            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: root.cancelled()

            TapHandler {
                onTapped: root.cancelled()
            }
        }
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.bottom: footer.top
        width: root.width
        contentHeight: form_column.implicitHeight + 2 * QMSpacing.xl
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollIndicator.vertical: ScrollIndicator {}

        Column {
            id: form_column

            x: QMSpacing.xl
            y: QMSpacing.xl
            width: root.width - 2 * QMSpacing.xl
            spacing: QMSpacing.l

            // The photo area: a dashed frame until a picture is chosen.
            Item {
                objectName: "photoArea"
                width: parent.width
                height: 180

                Accessible.role: Accessible.Button
                Accessible.name: Texts.featureText("Foto hinzufügen", "Add photo")
                Accessible.onPressAction: photoDialog.open()

                Rectangle {
                    anchors.fill: parent
                    radius: QMRadius.l
                    antialiasing: true
                    color: Qt.rgba(AppColor.textPrimary.r, AppColor.textPrimary.g, AppColor.textPrimary.b, 0.07)
                }

                Image {
                    id: preview

                    anchors.fill: parent
                    source: root.photo
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    clip: true
                    visible: preview.status === Image.Ready
                }

                PathPicture {
                    anchors.fill: parent
                    paths: [{
                        path: root.roundedFrame(root.width - 2 * QMSpacing.xl - 1, 179, QMRadius.l),
                        stroke: AppColor.separator,
                        dash: root.photo.toString() !== "" ? [] : [6, 4]
                    }]
                }

                Column {
                    anchors.centerIn: parent
                    width: parent.width - 2 * QMSpacing.l
                    spacing: QMSpacing.s
                    visible: preview.status !== Image.Ready

                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 56
                        height: 56
                        radius: 28
                        antialiasing: true
                        gradient: BrandGradient {}

                        QMSymbol {
                            anchors.centerIn: parent
                            name: "camera.fill"
                            size: 24
                            weight: Font.DemiBold
                            color: AppColor.onBrand
                        }
                    }

                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: Texts.featureText("Foto hinzufügen", "Add photo")
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.subheadline
                        font.weight: Font.DemiBold
                        color: AppColor.textPrimary
                    }

                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: Texts.featureText("Optional – das Foto wird dein Garagen-Hintergrund.",
                                                "Optional – the photo becomes your garage background.")
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.caption
                        color: AppColor.textSecondary
                    }
                }

                Rectangle {
                    visible: preview.status === Image.Ready
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: QMSpacing.s
                    width: changeRow.implicitWidth + 2 * QMSpacing.m
                    height: changeRow.implicitHeight + 12
                    radius: height / 2
                    color: Qt.rgba(0, 0, 0, 0.55)

                    Row {
                        id: changeRow

                        anchors.centerIn: parent
                        spacing: QMSpacing.xs

                        QMSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "arrow.triangle.2.circlepath.camera"
                            size: QMFont.caption
                            weight: Font.DemiBold
                            color: "white"
                        }

                        Text {
                            text: Texts.featureText("Foto ändern", "Change photo")
                            textFormat: Text.PlainText
                            font.pixelSize: QMFont.caption
                            font.weight: Font.DemiBold
                            color: "white"
                        }
                    }
                }

                TapHandler {
                    onTapped: photoDialog.open()
                }
            }

            SectionLabel {
                text: Texts.featureText("Fahrzeugtyp", "Vehicle type")
            }

            VehicleCategorySingleSelectRow {
                width: parent.width
                selected: form.category
                onChosen: category => form.category = category
            }

            SectionLabel {
                text: Texts.featureText("Marke und Modell", "Brand and model")
            }

            QuillmereTextField {
                objectName: "brandField"
                width: parent.width
                label: Texts.featureText("Marke", "Brand")
                capitalization: TextFieldInput.Words
                text: form.brand
                onTextEdited: form.brand = text
            }

            SuggestionRow {
                objectName: "brandSuggestions"
                suggestions: form.brandSuggestions
                onPicked: text => form.brand = text
            }

            QuillmereTextField {
                objectName: "modelField"
                width: parent.width
                label: Texts.featureText("Modell", "Model")
                capitalization: TextFieldInput.Words
                text: form.model
                onTextEdited: form.model = text
            }

            SuggestionRow {
                objectName: "modelSuggestions"
                suggestions: form.modelSuggestions
                onPicked: text => form.model = text
            }

            SectionLabel {
                text: "Name (optional)"
            }

            QuillmereTextField {
                id: nicknameField

                objectName: "nicknameField"
                width: parent.width
                label: Texts.featureText("z. B. Blitz", "e.g. Lightning")
                capitalization: TextFieldInput.Words
                maximumLength: form.nicknameLimit
                text: form.nickname
                onTextEdited: form.nickname = text
            }

            Text {
                objectName: "nicknameLimitNote"
                width: parent.width
                visible: nicknameField.limitMessage !== ""
                text: nicknameField.limitMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }

            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: Texts.featureText("Den Namen kannst du später mit dem Stift ändern.",
                                        "You can change the name later with the pencil.")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }
        }
    }

    Rectangle {
        id: footer

        anchors.bottom: parent.bottom
        width: root.width
        height: addButton.height + 2 * QMSpacing.m
        color: AppColor.barFill

        QuillmerePrimaryButton {
            id: addButton

            objectName: "addButton"
            x: QMSpacing.xl
            y: QMSpacing.m
            width: parent.width - 2 * QMSpacing.xl
            title: Texts.featureText("Hinzufügen", "Add")
            isEnabled: form.canSave
            onAction: root.saved(form.newProfile(), root.photo)
        }
    }

    FilePickerDialog {
        id: photoDialog

        title: Texts.featureText("Foto hinzufügen", "Add photo")
        nameFilters: [Texts.featureText("Bilder", "Pictures") + " (*.jpg *.jpeg *.png *.webp *.heic *.bmp)"]
        onAccepted: root.photo = photoDialog.selectedFile
    }

    component SectionLabel: Text {
        width: parent ? parent.width : 0
        textFormat: Text.PlainText
        font.pixelSize: QMFont.subheadline
        font.weight: Font.DemiBold
        color: AppColor.textSecondary
    }

    // A row of suggestion chips; absent while there is nothing to suggest.
    component SuggestionRow: Flickable {
        id: suggestionRow

        required property var suggestions

        signal picked(string text)

        visible: suggestionRow.suggestions.length > 0
        width: parent ? parent.width : 0
        height: visible ? chips.implicitHeight : 0
        contentWidth: chips.implicitWidth
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: chips

            spacing: 8

            Repeater {
                model: suggestionRow.suggestions

                QuillmereChip {
                    required property string modelData

                    title: modelData
                    onAction: suggestionRow.picked(modelData)
                }
            }
        }
    }
}
