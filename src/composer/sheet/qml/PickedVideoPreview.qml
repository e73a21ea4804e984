import QtQuick
import QtMultimedia
import Quillmere.Design
import Quillmere.Composer

// The picked (or restored draft) movie in the composer's media card: a rounded area with a play
// button. The player is made at the rider's first tap and starts only then; a spinner shows while
// it loads (and while a copy it can draw is made, see PreviewMovie). The preview pauses whenever it
// leaves the screen, and a new movie starts over paused, also one at the same address.
// (Without "pragma ComponentBehavior: Bound": the player is made by a loader,
// which Qt 6.4 refuses for bound components.)
Item {
    id: root

    // The movie to preview.
    property url source
    // Changes whenever another movie lies at `source` (the composer's draft is always one file):
    // the player, which keeps what it read, goes, and the next tap reads the file again.
    property int revision: 0
    // The preview is on screen; false pauses it.
    property bool shown: true
    // The rider has started the movie once: the player exists.
    property bool started: false

    readonly property MoviePlayer player: playerLoader.item ? playerLoader.item.player : null
    readonly property bool playing: root.player !== null && root.player.playing
    readonly property bool loading: playerLoader.item !== null && (playerLoader.item.preparing || root.player.loading)

    implicitHeight: 260
    height: 260

    Accessible.role: Accessible.Animation
    Accessible.name: Texts.featureText("Vorschau des gewählten Videos", "Preview of the selected video")

    onShownChanged: {
        if (!root.shown && root.player)
            root.player.playing = false;
    }
    onSourceChanged: root.started = false
    onRevisionChanged: root.started = false

    Rectangle {
        anchors.fill: parent
        radius: QMRadius.l
        color: AppColor.surfaceMuted
        clip: true

        Loader {
            id: playerLoader

            anchors.fill: parent
            active: root.started

            sourceComponent: Item {
                readonly property alias player: player
                readonly property bool preparing: playable.preparing

                PreviewMovie {
                    id: playable

                    movie: root.source
                }

                VideoOutput {
                    id: output

                    anchors.fill: parent
                    fillMode: VideoOutput.PreserveAspectFit
                }

                // The rider's tap made the player: it plays as soon as it has its movie, and rests
                // at the end.
                MoviePlayer {
                    id: player

                    source: playable.source
                    videoSink: output.videoSink
                    looping: false
                    playing: true
                }
            }
        }

        QMActivityIndicator {
            anchors.centerIn: parent
            visible: root.loading
            color: AppColor.accent
        }

        Rectangle {
            objectName: "playButton"
            anchors.centerIn: parent
            width: 52
            height: 52
            radius: 26
            color: Qt.rgba(0, 0, 0, 0.45)
            visible: !root.loading

            QMSymbol {
                anchors.centerIn: parent
                name: "play.fill"
                size: 22
                color: "white"
                visible: !root.playing
            }

            Row {
                anchors.centerIn: parent
                spacing: 5
                visible: root.playing

                Repeater {
                    model: 2

                    delegate: Rectangle {
                        width: 5
                        height: 18
                        color: "white"
                    }
                }
            }

            TapHandler {
                onTapped: {
                    if (!root.started)
                        root.started = true;
                    else
                        root.player.playing = !root.player.playing;
                }
            }
        }
    }
}
