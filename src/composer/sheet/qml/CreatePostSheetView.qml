import QtQuick
import QtQuick.Controls
import Quillmere.Pickers
import Quillmere.Design
import Quillmere.FeedScreens
import Quillmere.Composer

// The composer, from the bottom of its host at 88 % of its height (full height with the handle):
// the kind picker, the media card with the picked movie or image, the vehicle category, the
// caption with its counter and the hints, and the publish bar. The video editor covers it while
// the rider edits the picked movie. Each opening restores the signed-in account's draft.
// (Without "pragma ComponentBehavior: Bound": the video editor is made by a loader,
// which Qt 6.4 refuses for bound components.)
Item {
    id: root

    // The host screen: it shows the sheet while `showCreate` holds, and owns the feed state that publishes.
    required property FeedScreenState screen
    // The preselected vehicle category's raw value.
    property string defaultCategory: "E_SCOOTER"
    // The composer's state: made with the sheet unless one is given (the screen renderer gives one).
    property CreatePostSheet sheet: CreatePostSheet {
        feed: root.screen.feed
    }
    property bool fullHeight: false

    function closeSheet() {
        root.sheet.close();
        root.screen.showCreate = false;
    }

    Component.onCompleted: {
        if (root.screen.showCreate)
            root.sheet.open(root.defaultCategory);
    }

    // The host keeps this view while the sheet is closed: each opening starts over from the draft.
    Connections {
        target: root.screen

        function onShowCreateChanged() {
            root.fullHeight = false;
            if (root.screen.showCreate)
                root.sheet.open(root.defaultCategory);
        }
    }

    // Scrolls the form so that the shown message lies in view.
    function revealError() {
        const shown = mediaError.visible ? mediaError : (formError.visible ? formError : null);
        if (shown === null)
            return;
        const top = shown.mapToItem(scroller.contentItem, 0, 0).y - QMSpacing.s;
        const bottom = top + shown.height + 2 * QMSpacing.s;
        if (top < scroller.contentY)
            scroller.contentY = Math.max(0, top);
        else if (bottom > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(bottom - scroller.height, Math.max(0, scroller.contentHeight - scroller.height));
    }

    Connections {
        target: root.sheet

        function onCloseRequested() {
            root.screen.showCreate = false;
        }

        function onErrorTextChanged() {
            Qt.callLater(root.revealError);
        }
    }

    // Escape is "Abbrechen": the sheet closes and the draft stays. (A picker or the editor over the
    // sheet takes Escape first, as popups do.)
    Keys.onEscapePressed: root.closeSheet()

    QMScrim {
        anchors.fill: parent
        onTapped: root.closeSheet()
    }

    Item {
        id: panel

        objectName: "composerPanel"
        anchors.bottom: parent.bottom
        width: parent.width
        height: Math.round(parent.height * (root.fullHeight ? 1.0 : 0.88))

        QMGlassSheet {
            anchors.fill: parent
        }

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: QMSpacing.xs
            width: 36
            height: 5
            radius: 2.5
            color: AppColor.separator

            TapHandler {
                margin: 12
                onTapped: root.fullHeight = !root.fullHeight
            }
        }

        Item {
            id: bar

            y: 14
            width: parent.width
            height: 32

            Text {
                objectName: "cancelButton"
                anchors.left: parent.left
                anchors.leftMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                text: Texts.featureText("Abbrechen", "Cancel")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.body
                color: AppColor.accent

                TapHandler {
                    margin: 8
                    onTapped: root.closeSheet()
                }
            }

            Text {
                anchors.centerIn: parent
                text: Texts.featureText("Neuer Beitrag", "New post")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.headline
                font.weight: Font.DemiBold
                color: AppColor.textPrimary
            }
        }

        Flickable {
            id: scroller

            anchors.top: bar.bottom
            anchors.topMargin: QMSpacing.s
            anchors.bottom: publishBar.top
            width: parent.width
            clip: true
            contentWidth: width
            contentHeight: column.height + 40
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator {}

            Column {
                id: column

                x: 20
                y: 20
                width: scroller.width - 40
                spacing: 18
                // While the movie is copied for its upload, the post is the one the rider published.
                enabled: !root.sheet.isPublishing

                // The kind picker: one segment per kind.
                Rectangle {
                    objectName: "kindPicker"
                    width: parent.width
                    height: 34
                    radius: 9
                    color: AppColor.surfaceMuted

                    Row {
                        anchors.fill: parent
                        anchors.margins: 2

                        Repeater {
                            model: root.sheet.kinds()

                            delegate: Rectangle {
                                id: segment

                                required property var modelData
                                readonly property bool chosen: root.sheet.kind === segment.modelData.raw

                                objectName: "kind_" + segment.modelData.raw

                                width: (column.width - 4) / 3
                                height: 30
                                radius: 7
                                color: segment.chosen ? AppColor.card : "transparent"

                                Text {
                                    anchors.centerIn: parent
                                    text: segment.modelData.label
                                    textFormat: Text.PlainText
                                    font.pixelSize: QMFont.footnote
                                    font.weight: segment.chosen ? Font.DemiBold : Font.Normal
                                    color: AppColor.textPrimary
                                }

                                TapHandler {
                                    onTapped: root.sheet.kind = segment.modelData.raw
                                }
                            }
                        }
                    }
                }

                // The media card, for videos and images.
                Column {
                    objectName: "mediaPanel"
                    width: parent.width
                    spacing: 14
                    visible: root.sheet.kind !== "Text"

                    Rectangle {
                        objectName: "pickerArea"
                        width: parent.width
                        height: 150
                        radius: QMRadius.l
                        color: Qt.rgba(AppColor.textPrimary.r, AppColor.textPrimary.g, AppColor.textPrimary.b, 0.07)
                        border.color: AppColor.separator
                        border.width: 1

                        QMActivityIndicator {
                            anchors.centerIn: parent
                            visible: root.sheet.isLoadingMedia
                            color: AppColor.accent
                        }

                        Column {
                            anchors.centerIn: parent
                            width: parent.width - 2 * QMSpacing.l
                            spacing: 6
                            visible: !root.sheet.isLoadingMedia

                            Rectangle {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 56
                                height: 56
                                radius: 28
                                gradient: Gradient {
                                    GradientStop { position: 0; color: AppColor.brandGradientStart }
                                    GradientStop { position: 1; color: AppColor.brandGradientEnd }
                                }

                                QMSymbol {
                                    anchors.centerIn: parent
                                    name: root.sheet.kind === "Video" ? "video" : "photo.on.rectangle"
                                    size: 26
                                    weight: Font.DemiBold
                                    color: AppColor.onBrand
                                }
                            }

                            Text {
                                objectName: "selectionLabel"
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: root.sheet.selectionLabel
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                font.pixelSize: QMFont.subheadline
                                font.weight: Font.DemiBold
                                color: AppColor.textPrimary
                            }

                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                text: root.sheet.kind === "Video"
                                      ? Texts.featureText("Hochformat empfohlen", "Portrait recommended")
                                      : Texts.featureText("Wird automatisch verkleinert, ohne Standortdaten",
                                                          "Resized automatically, without location data")
                                textFormat: Text.PlainText
                                font.pixelSize: QMFont.caption
                                color: AppColor.textSecondary
                            }
                        }

                        TapHandler {
                            enabled: !root.sheet.isLoadingMedia
                            onTapped: picker.open()
                        }
                    }

                    // A refused pick is told right under the picker the rider just tapped.
                    Text {
                        id: mediaError

                        objectName: "mediaErrorText"
                        width: parent.width
                        visible: root.sheet.errorConcernsMedia
                        wrapMode: Text.Wrap
                        text: root.sheet.errorText
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.footnote
                        color: AppColor.errorText
                    }

                    Image {
                        objectName: "pickedImage"
                        width: parent.width
                        height: 220
                        // Its place is kept while the picture loads, so the form does not jump.
                        visible: root.sheet.kind === "Bild" && root.sheet.imageSource.toString() !== ""
                                 && status !== Image.Error
                        source: root.sheet.imageSource
                        fillMode: Image.PreserveAspectCrop
                        clip: true
                        asynchronous: true
                        // Each picked picture is new: nothing to share through the picture cache.
                        cache: false
                    }

                    // An edit the app's end cut off is rendered again: the movie shows once it is done.
                    Row {
                        objectName: "preparingEdit"
                        width: parent.width
                        spacing: QMSpacing.s
                        visible: root.sheet.kind === "Video" && root.sheet.isPreparingEdit

                        QMActivityIndicator {
                            id: preparingIndicator

                            anchors.verticalCenter: parent.verticalCenter
                            color: AppColor.accent
                        }

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - preparingIndicator.width - parent.spacing
                            wrapMode: Text.Wrap
                            text: Texts.featureText("Dein bearbeitetes Video wird vorbereitet …",
                                                    "Your edited video is being prepared …")
                            textFormat: Text.PlainText
                            font.pixelSize: QMFont.footnote
                            color: AppColor.textSecondary
                        }
                    }

                    PickedVideoPreview {
                        objectName: "pickedVideo"
                        width: parent.width
                        visible: root.sheet.kind === "Video" && root.sheet.videoUrl.toString() !== ""
                                 && !root.sheet.isPreparingEdit
                        source: root.sheet.videoUrl
                        revision: root.sheet.videoRevision
                        // Not beneath the editor, nor beneath the SOS countdown or a received alert.
                        shown: visible && root.screen.showCreate && !root.sheet.showEditor && !ModalLayers.urgentShown
                    }

                    QuillmereSecondaryButton {
                        objectName: "editVideoButton"
                        width: parent.width
                        visible: root.sheet.kind === "Video" && root.sheet.videoUrl.toString() !== ""
                                 && !root.sheet.isPreparingEdit
                        // A movie picked anew is still loading: the edit would be of the one it replaces.
                        enabled: !root.sheet.isLoadingMedia
                        title: Texts.featureText("Video bearbeiten", "Edit video")
                        onAction: root.sheet.showEditor = true
                    }
                }

                Column {
                    width: parent.width
                    spacing: 10

                    Text {
                        text: Texts.featureText("Fahrzeug-Kategorie", "Vehicle category")
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.subheadline
                        font.weight: Font.DemiBold
                        color: AppColor.textSecondary
                    }

                    VehicleCategorySingleSelectRow {
                        width: parent.width
                        selected: root.sheet.category
                        onChosen: category => root.sheet.category = category
                    }
                }

                Column {
                    width: parent.width
                    spacing: 8

                    Item {
                        width: parent.width
                        height: header.height

                        Text {
                            id: header

                            text: root.sheet.kind === "Video" ? Texts.featureText("Titel", "Title")
                                                              : Texts.featureText("Beschreibung", "Description")
                            textFormat: Text.PlainText
                            font.pixelSize: QMFont.subheadline
                            font.weight: Font.DemiBold
                            color: AppColor.textPrimary
                        }

                        Text {
                            objectName: "captionCounter"
                            anchors.right: parent.right
                            anchors.baseline: header.baseline
                            visible: root.sheet.kind === "Video"
                            text: root.sheet.captionLength + "/80"
                            textFormat: Text.PlainText
                            font.pixelSize: QMFont.caption
                            color: root.sheet.captionLength > 80 ? AppColor.errorText : AppColor.textSecondary
                        }
                    }

                    Rectangle {
                        width: parent.width
                        height: Math.min(Math.max(field.implicitHeight, field.lineHeight * 3), field.lineHeight * 8)
                                + 2 * QMSpacing.m
                        radius: QMRadius.m
                        color: Qt.rgba(AppColor.textPrimary.r, AppColor.textPrimary.g, AppColor.textPrimary.b, 0.07)

                        // The prompt wraps where the field's own would be cut short.
                        Text {
                            objectName: "captionPlaceholder"
                            anchors.fill: parent
                            anchors.margins: QMSpacing.m
                            visible: field.length === 0 && field.preeditText === ""
                            wrapMode: Text.Wrap
                            text: root.sheet.captionPlaceholder
                            textFormat: Text.PlainText
                            font.pixelSize: QMFont.body
                            color: AppColor.textSecondary
                        }

                        Flickable {
                            id: fieldScroller

                            anchors.fill: parent
                            anchors.margins: QMSpacing.m
                            contentHeight: field.implicitHeight
                            clip: true

                            TextArea.flickable: TextArea {
                                id: field

                                readonly property real lineHeight: fontMetrics.height

                                objectName: "captionField"
                                padding: 0
                                background: null
                                wrapMode: TextEdit.Wrap
                                textFormat: TextEdit.PlainText
                                font.pixelSize: QMFont.body
                                color: AppColor.textPrimary
                                text: root.sheet.caption
                                // The limit first: what is typed past a video title's 80 characters
                                // never reaches the caption, and the cursor stays where it was.
                                onTextChanged: {
                                    titleLimit.check();
                                    if (text !== root.sheet.caption)
                                        root.sheet.caption = text;
                                }

                                TextLimit {
                                    id: titleLimit

                                    objectName: "captionLimit"
                                    target: field
                                    maximum: root.sheet.kind === "Video" ? 80 : 0
                                }

                                FontMetrics {
                                    id: fontMetrics

                                    font: field.font
                                }

                                Connections {
                                    target: root.sheet

                                    function onCaptionChanged() {
                                        if (field.text !== root.sheet.caption) {
                                            // The caption's own value: a restored draft stays whole.
                                            titleLimit.keep(root.sheet.caption);
                                            field.text = root.sheet.caption;
                                            field.cursorPosition = field.length;
                                        }
                                    }
                                }
                            }
                        }
                    }

                    Text {
                        objectName: "captionProblem"
                        width: parent.width
                        visible: text !== ""
                        wrapMode: Text.Wrap
                        text: titleLimit.reached ? titleLimit.message : root.sheet.captionProblem
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.footnote
                        color: AppColor.errorText
                    }

                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: Texts.featureText("Dein Entwurf bleibt auf diesem Gerät für dein Konto gespeichert.",
                                                "Your draft stays saved on this device for your account.")
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.caption
                        color: AppColor.textSecondary
                    }
                }

                Text {
                    id: formError

                    objectName: "errorText"
                    width: parent.width
                    visible: root.sheet.errorText !== "" && !root.sheet.errorConcernsMedia
                    wrapMode: Text.Wrap
                    text: root.sheet.errorText
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.footnote
                    color: AppColor.errorText
                }

                Column {
                    objectName: "videoHints"
                    width: parent.width
                    spacing: 6
                    visible: root.sheet.kind === "Video"

                    Text {
                        width: parent.width
                        visible: root.sheet.maxLengthHint !== ""
                        wrapMode: Text.Wrap
                        text: root.sheet.maxLengthHint
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.footnote
                        color: AppColor.textSecondary
                    }

                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: Texts.featureText("Bis zu 3 Hashtags; Vorschlag: #EScooter  #Xiaomi  #Quillmere",
                                                "Up to 3 hashtags; suggested: #EScooter  #Xiaomi  #Quillmere")
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.footnote
                        color: AppColor.textSecondary
                    }
                }
            }
        }

        Rectangle {
            id: publishBar

            anchors.bottom: parent.bottom
            width: parent.width
            height: publish.height + 24
            color: Qt.rgba(AppColor.background.r, AppColor.background.g, AppColor.background.b, 0.85)

            QuillmerePrimaryButton {
                id: publish

                objectName: "publishButton"
                x: 20
                y: 12
                width: parent.width - 40
                title: Texts.featureText("Veröffentlichen", "Publish")
                isEnabled: root.sheet.canSubmit
                // The movie is copied for its upload first; seconds for a long one.
                isLoading: root.sheet.isPublishing
                onAction: root.sheet.submit()
            }
        }
    }

    // The video editor on the picked movie, a cover over the whole window: the tab bar and the
    // notification strip lie beneath it, out of reach. It is a popup, as the urgent layers above it
    // are (the SOS countdown, a received alert). Shown only while the composer is (its tab selected);
    // the editor itself lives on until the rider leaves it.
    QMPopup {
        id: editorCover

        objectName: "editorCover"
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        modal: true
        dim: false
        focus: true
        padding: 0
        // Escape is the editor's own Cancel, which stops a rendering before it leaves.
        closePolicy: Popup.NoAutoClose
        background: null
        visible: root.visible && editor.active
        // The keyboard comes back to the sheet (Escape is its "Abbrechen" again).
        onClosed: if (root.visible) root.forceActiveFocus()

        contentItem: Loader {
            id: editor

            active: root.sheet.showEditor && root.sheet.videoUrl.toString() !== ""

            sourceComponent: VideoEditorView {
                source: root.sheet.videoUrl
                renderFolder: root.sheet.renderFolder
                onCancelled: root.sheet.showEditor = false
                onFinished: file => root.sheet.editorDone(file)
            }
        }
    }

    FilePickerDialog {
        id: picker

        objectName: "mediaFileDialog"

        title: root.sheet.kind === "Video" ? Texts.featureText("Video auswählen", "Choose a video")
                                           : Texts.featureText("Bild auswählen", "Choose a picture")
        nameFilters: root.sheet.kind === "Video"
                     ? [Texts.featureText("Videos", "Videos") + " (*.mov *.mp4 *.m4v *.mkv *.webm *.avi *.3gp)"]
                     : [Texts.featureText("Bilder", "Pictures") + " (*.jpg *.jpeg *.png *.webp *.heic *.bmp *.gif)"]
        onAccepted: {
            if (root.sheet.kind === "Video")
                root.sheet.loadPickedVideo(picker.selectedFile);
            else
                root.sheet.loadPickedImage(picker.selectedFile);
        }
    }
}
