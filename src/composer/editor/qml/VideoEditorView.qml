import QtQuick
import QtQuick.Controls
import QtMultimedia
import Quillmere.Design
import Quillmere.Composer

// The video editor over the whole window, on black: cancel and done, the preview looping over the
// kept range at the chosen speed, the two trim sliders, the speed chips and the filter chips. Done
// renders the movie (a bar shows how far it got; cancel then stops the rendering) and hands the new
// file over. The preview shows the range and the speed live; the colours show in the rendering.
// Black in either appearance, it draws with the dark colours.
// (Without "pragma ComponentBehavior: Bound": the preview's player is made by a loader,
// which Qt 6.4 refuses for bound components.)
Rectangle {
    id: root

    // The movie to edit.
    required property url source
    // The draft folder the edit is rendered into; empty renders it into the temporary folder.
    property string renderFolder: ""
    // The preview plays the movie; false shows its area empty (the screen renderer has no media backend).
    property bool livePreview: true
    // The editor's state: made with the view unless one is given (the screen renderer gives one).
    property VideoEditorModel model: VideoEditorModel {
        source: root.source
        renderFolder: root.renderFolder
    }

    // The preview's player while the preview plays.
    readonly property MoviePlayer previewPlayer: playerLoader.item ? playerLoader.item.player : null

    // The rider left the editor without a new movie.
    signal cancelled()
    // The rendered movie.
    signal finished(url file)

    // Cancel, by its button or Escape: stops a rendering under way, otherwise leaves the editor.
    function cancel() {
        if (root.model.exporting)
            root.model.cancelExport();
        else
            root.cancelled();
    }

    color: "black"

    // Escape is the Cancel button, wherever the keyboard is; a layer over the editor (the SOS
    // countdown) keeps it to itself.
    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: root.visible
        onActivated: root.cancel()
    }

    // The editor covers the composer and the feed: a tap on it, on a button or beside one, must not
    // also press what lies below (the feed's messages button sits under Done).
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    Connections {
        target: root.model

        function onDone(file: url) {
            root.finished(file);
        }

        // A drag breaks the sliders' bindings: the model's corrections reach them here. The
        // preview starts the range again by itself.
        function onRangeChanged() {
            startSlider.value = root.model.start;
            endSlider.value = root.model.end;
        }
    }

    Item {
        id: topBar

        width: parent.width
        height: 52

        Text {
            objectName: "editorCancel"
            anchors.left: parent.left
            anchors.leftMargin: QMSpacing.l
            anchors.verticalCenter: parent.verticalCenter
            text: Texts.featureText("Abbrechen", "Cancel")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.body
            color: "white"

            TapHandler {
                margin: 8
                onTapped: root.cancel()
            }
        }

        Text {
            objectName: "editorDone"
            anchors.right: parent.right
            anchors.rightMargin: QMSpacing.l
            anchors.verticalCenter: parent.verticalCenter
            text: Texts.featureText("Fertig", "Done")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.headline
            font.weight: Font.DemiBold
            color: root.model.canFinish ? DarkAppColor.accent : DarkAppColor.textSecondary

            TapHandler {
                margin: 8
                enabled: root.model.canFinish
                onTapped: root.model.finish()
            }
        }
    }

    // How far the rendering got.
    Rectangle {
        id: progress

        objectName: "exportProgress"
        anchors.top: topBar.bottom
        x: QMSpacing.l
        width: parent.width - 2 * QMSpacing.l
        height: 4
        radius: 2
        visible: root.model.exporting
        color: Qt.rgba(1, 1, 1, 0.2)

        Rectangle {
            width: parent.width * Math.max(0, Math.min(1, root.model.progress))
            height: parent.height
            radius: parent.radius
            color: DarkAppColor.accent
        }
    }

    Flickable {
        id: scroller

        anchors.top: progress.bottom
        anchors.topMargin: QMSpacing.xs
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: body.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        Column {
            id: body

            width: scroller.width
            spacing: QMSpacing.s

            Item {
                width: parent.width
                height: Math.max(160, Math.min(420, scroller.height * 0.55))

                VideoOutput {
                    id: output

                    objectName: "editorPreview"
                    anchors.fill: parent
                    fillMode: VideoOutput.PreserveAspectFit
                }

                QMActivityIndicator {
                    anchors.centerIn: parent
                    visible: playerLoader.item !== null && playerLoader.item.preparing
                    color: DarkAppColor.accent
                }
            }

            Column {
                objectName: "editorControls"
                x: QMSpacing.l
                width: parent.width - 2 * QMSpacing.l
                spacing: 10
                enabled: !root.model.exporting

                Text {
                    objectName: "editorFailure"
                    width: parent.width
                    visible: root.model.failed
                    wrapMode: Text.Wrap
                    text: Texts.featureText("Das Video konnte nicht bearbeitet werden. Du kannst das Original verwenden.",
                                            "The video could not be edited. You can use the original.")
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.footnote
                    color: DarkAppColor.errorText
                }

                Text {
                    objectName: "trimLabel"
                    text: root.model.trimLabel
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.footnote
                    font.weight: Font.DemiBold
                    color: "white"
                }

                EditorSlider {
                    id: startSlider

                    objectName: "startSlider"
                    width: parent.width
                    visible: root.model.duration > 0
                    from: 0
                    to: Math.max(root.model.duration, 0.1)
                    value: root.model.start
                    onMoved: root.model.start = value
                    onPressedChanged: root.model.startSliderEdited()
                }

                EditorSlider {
                    id: endSlider

                    objectName: "endSlider"
                    width: parent.width
                    visible: root.model.duration > 0
                    from: 0
                    to: Math.max(root.model.duration, 0.1)
                    value: root.model.end
                    onMoved: root.model.end = value
                    onPressedChanged: root.model.endSliderEdited()
                }

                Text {
                    text: Texts.featureText("Tempo", "Speed")
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.footnote
                    font.weight: Font.DemiBold
                    color: "white"
                }

                Row {
                    spacing: QMSpacing.s

                    Repeater {
                        model: root.model.speeds()

                        delegate: QuillmereChip {
                            required property var modelData

                            title: modelData.label
                            isSelected: root.model.speed === modelData.value
                            isOnDark: true
                            onAction: root.model.speed = modelData.value
                        }
                    }
                }

                Text {
                    text: Texts.featureText("Filter", "Filter")
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.footnote
                    font.weight: Font.DemiBold
                    color: "white"
                }

                // The five filters wrap to a second line where they do not fit side by side (the
                // German labels): none of them lies beyond the screen's edge.
                Flow {
                    objectName: "filterChips"
                    width: parent.width
                    spacing: QMSpacing.s

                    Repeater {
                        model: root.model.filters()

                        delegate: QuillmereChip {
                            required property var modelData

                            title: modelData.label
                            isSelected: root.model.filter === modelData.value
                            isOnDark: true
                            onAction: root.model.filter = modelData.value
                        }
                    }
                }
            }
        }
    }

    Loader {
        id: playerLoader

        active: root.livePreview

        sourceComponent: Item {
            readonly property alias player: player
            readonly property bool preparing: playable.preparing

            // The movie as the rendering will show its pictures (see PreviewMovie).
            PreviewMovie {
                id: playable

                movie: root.source
            }

            // Loops over the kept range at the chosen speed; paused while the movie renders, and
            // again after a failed rendering.
            MoviePlayer {
                id: player

                source: playable.source
                videoSink: output.videoSink
                // Out of sight (the SOS countdown or a received alert over the editor, or the composer
                // beneath another tab) the preview holds still.
                playing: !root.model.exporting && root.visible && !ModalLayers.urgentShown
                rate: root.model.speed
                loopStart: root.model.start
                loopEnd: root.model.end
            }
        }
    }
}
