pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Profiles

// The avatar crop over the whole screen: the picked photo in a fixed square, moved with one finger
// or the mouse and zoomed with two fingers or the mouse wheel, a circle marking where the profile picture shows, "Abbrechen" and "Fertig".
// The screen never closes itself: the caller ends the crop from `cancel` or `done`.
//
//     AvatarCropView { crop: flow.crop; onCancel: flow.cancelCrop(); onDone: flow.startFinishCrop() }
Rectangle {
    id: root

    required property AvatarCropState crop

    signal cancel()
    signal done()

    // "Fertig" was tapped and the square is being made into the avatar.
    readonly property bool encoding: root.crop !== null && root.crop.isEncoding

    // How much one notch of a mouse wheel zooms.
    readonly property real zoomPerNotch: 1.25

    color: "black"

    onWidthChanged: root.fit()
    onHeightChanged: root.fit()
    Component.onCompleted: root.fit()

    function fit() {
        if (root.crop)
            root.crop.fitTo(root.width, root.height);
    }

    // Nothing beneath reacts; Escape is "Abbrechen", as elsewhere in the app.
    QMCover {
        anchors.fill: parent
        Keys.onEscapePressed: root.cancel()
    }

    Item {
        id: topBar

        width: root.width
        height: 44 + QMSpacing.s

        Text {
            objectName: "cancelButton"
            x: QMSpacing.l
            anchors.verticalCenter: parent.verticalCenter
            text: Texts.featureText("Abbrechen", "Cancel")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.body
            color: AppColor.onMedia

            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: root.cancel()

            TapHandler {
                onTapped: root.cancel()
            }
        }

        Text {
            objectName: "doneButton"
            anchors.right: parent.right
            anchors.rightMargin: QMSpacing.l
            anchors.verticalCenter: parent.verticalCenter
            text: Texts.featureText("Fertig", "Done")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.headline
            font.weight: Font.DemiBold
            // The surface is black in either appearance: the accent meant for the dark one reads on it.
            color: DarkAppColor.accent
            // While the square is encoded the spinner stands in its place; the button keeps its size,
            // so the bar does not shift.
            opacity: root.encoding ? 0 : 1

            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: if (!root.encoding) root.done()

            TapHandler {
                enabled: !root.encoding
                onTapped: root.done()
            }

            QMActivityIndicator {
                objectName: "doneSpinner"
                anchors.centerIn: parent
                visible: root.encoding
                color: DarkAppColor.accent
            }
        }
    }

    Item {
        id: square

        objectName: "cropSquare"
        anchors.centerIn: parent
        width: root.crop ? root.crop.cropSide : 1
        height: width

        AvatarCropPhoto {
            anchors.fill: parent
            crop: root.crop
        }

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 1.5
            border.color: Qt.rgba(1, 1, 1, 0.9)
        }

        DragHandler {
            target: null
            dragThreshold: 10
            // The translation is a vector; the crop takes a point.
            onTranslationChanged: if (active) root.crop.drag(Qt.point(translation.x, translation.y))
            onActiveChanged: if (!active) root.crop.endDrag()
        }

        PinchHandler {
            target: null
            onActiveScaleChanged: if (active) root.crop.pinch(activeScale)
            onActiveChanged: if (!active) root.crop.endPinch()
        }

        // A mouse has no second finger: its wheel zooms, a notch at a time.
        WheelHandler {
            target: null
            onWheel: event => root.crop.zoomBy(Math.pow(root.zoomPerNotch, event.angleDelta.y / 120))
        }
    }

    Text {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: QMSpacing.l
        x: QMSpacing.l
        width: root.width - 2 * QMSpacing.l
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: Texts.featureText("Zum Zoomen zwei Finger nutzen, zum Verschieben ziehen.", "Pinch to zoom, drag to move.")
        textFormat: Text.PlainText
        font.pixelSize: QMFont.footnote
        color: Qt.rgba(1, 1, 1, 0.7)
    }
}
