pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Chat
import Quillmere.Design

// The round location button of a chat composer. A tap asks how to share: the current position once
// (handed to the chat through `location`; the chat sends it as a message) or live for friends for
// 15 minutes, 1 hour or 4 hours (`live` with the share's end). While a live share this button
// started runs and the button is shown, the position goes out again after every 15 s pause. Every
// share ends in exactly one of `location`, `live` or `error`.
Item {
    id: root

    // False disables the button (the chat passes false while it sends).
    property bool enabled: true
    // The choice of how to share is open.
    property bool choosing: false
    // The button's state; made by the button.
    readonly property LocationShareModel model: ownModel

    // A position to send once: latitude and longitude in degrees.
    signal location(double latitude, double longitude)
    // No position could be had, or the live share did not start; the text says so.
    signal error(string message)
    // A live share started; it ends at `expiresAt` (milliseconds since 1970).
    signal live(double expiresAt)

    function open() {
        if (root.enabled && !root.model.busy)
            root.choosing = true;
    }

    implicitWidth: 40
    implicitHeight: 40
    opacity: root.enabled && !root.model.busy ? 1 : 0.5

    Accessible.role: Accessible.Button
    Accessible.name: Texts.featureText("Standort teilen", "Share location")
    Accessible.onPressAction: root.open()

    LocationShareModel {
        id: ownModel

        shown: root.visible
        onLocated: (latitude, longitude) => root.location(latitude, longitude)
        onFailed: message => root.error(message)
        onLiveStarted: expiresAt => root.live(expiresAt)
    }

    onChoosingChanged: root.choosing ? sheet.open() : sheet.close()
    Component.onCompleted: if (root.choosing) sheet.open()

    Rectangle {
        id: circle

        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: 40
        height: 40
        radius: width / 2
        color: AppColor.surface

        QMActivityIndicator {
            anchors.centerIn: parent
            width: 20
            height: 20
            visible: root.model.busy
            color: AppColor.accent
        }

        QMSymbol {
            objectName: "shareSymbol"
            anchors.centerIn: parent
            visible: !root.model.busy
            name: root.model.live ? "location.fill.viewfinder" : "location.fill"
            size: QMFont.headline
            color: AppColor.accent
        }

        TapHandler {
            enabled: root.enabled && !root.model.busy
            onTapped: root.open()
        }
    }

    QMPopup {
        id: sheet

        objectName: "shareSheet"
        parent: Overlay.overlay
        x: QMSpacing.s
        // From the implicit height: Qt 6.4 places a popup bound to its own `height` before that is known.
        y: parent ? parent.height - implicitHeight - QMSpacing.s : 0
        width: parent ? parent.width - 2 * QMSpacing.s : 320
        modal: true
        dim: true
        padding: 0
        // Sharing sends the position at once.
        closesUnderUrgentLayer: true
        onClosed: root.choosing = false

        background: Item {}

        contentItem: Column {
            spacing: QMSpacing.s

            Rectangle {
                width: parent.width
                height: choices.implicitHeight
                radius: QMRadius.m
                antialiasing: true
                color: AppColor.surface

                Column {
                    id: choices

                    width: parent.width

                    Column {
                        width: parent.width
                        padding: QMSpacing.l
                        spacing: QMSpacing.xs

                        Text {
                            width: parent.width - 2 * QMSpacing.l
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: Texts.featureText("Standort teilen", "Share location")
                            textFormat: Text.PlainText
                            font.pixelSize: QMFont.footnote
                            font.weight: Font.DemiBold
                            color: AppColor.textSecondary
                        }

                        Text {
                            width: parent.width - 2 * QMSpacing.l
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: Texts.featureText("Einmalig sendet nur deinen jetzigen Standort. Live endet automatisch – Live sehen nur bestätigte Freunde (angenommene Freundschaft) auf der Freunde-Karte.",
                                                    "One-time sends only your current location. Live ends automatically – only confirmed friends (both agreed to the friendship) see live on the friends map.")
                            textFormat: Text.PlainText
                            font.pixelSize: QMFont.footnote
                            color: AppColor.textSecondary
                        }
                    }

                    Repeater {
                        model: [
                            { title: Texts.featureText("Einmalig senden", "Send once"), minutes: 0 },
                            { title: Texts.featureText("Live teilen · 15 min", "Share live · 15 min"), minutes: 15 },
                            { title: Texts.featureText("Live teilen · 1 h", "Share live · 1 h"), minutes: 60 },
                            { title: Texts.featureText("Live teilen · 4 h", "Share live · 4 h"), minutes: 240 }
                        ]

                        Item {
                            id: choice

                            required property var modelData

                            objectName: "shareChoice"
                            width: parent.width
                            height: 52

                            Accessible.role: Accessible.Button
                            Accessible.name: choiceText.text
                            Accessible.onPressAction: choice.choose()

                            function choose() {
                                root.choosing = false;
                                root.model.share(choice.modelData.minutes);
                            }

                            Rectangle {
                                width: parent.width
                                height: 1
                                color: AppColor.separator
                            }

                            Text {
                                id: choiceText

                                anchors.centerIn: parent
                                width: parent.width - 2 * QMSpacing.l
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                text: choice.modelData.title
                                textFormat: Text.PlainText
                                font.pixelSize: QMFont.body
                                color: AppColor.accent
                            }

                            TapHandler {
                                onTapped: choice.choose()
                            }
                        }
                    }
                }
            }

            Rectangle {
                objectName: "shareCancel"
                width: parent.width
                height: 52
                radius: QMRadius.m
                antialiasing: true
                color: AppColor.surface

                Accessible.role: Accessible.Button
                Accessible.name: cancelText.text
                Accessible.onPressAction: root.choosing = false

                Text {
                    id: cancelText

                    anchors.centerIn: parent
                    text: Texts.featureText("Abbrechen", "Cancel")
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.body
                    font.weight: Font.DemiBold
                    color: AppColor.accent
                }

                TapHandler {
                    onTapped: root.choosing = false
                }
            }
        }
    }
}
