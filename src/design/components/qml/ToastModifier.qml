pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A short message floating near the bottom of a screen, bound two-way to an optional text that
// `target` holds under `property`. It shows while the text is set and sets it back to none once it
// has been read (at least 3.2 s, longer for more words; at once when the text changes meanwhile).
// Lay it over the screen's content; a screen with information and error texts uses two, one with
// `isError`.
//
//     ToastModifier { anchors.fill: parent; target: vm; property: "toastMessage" }
//     ToastModifier { anchors.fill: parent; target: vm; property: "errorToast"; isError: true }
Item {
    id: root

    // The object that holds the optional text.
    property alias target: timer.target
    // The name of its text property.
    property alias property: timer.property
    // Draw the toast in the error style.
    property bool isError: false
    // Float near the top instead: for a screen whose buttons fill its lower part, where the toast
    // would hide the button it answers.
    property bool atTop: false
    // How far below the top edge a toast `atTop` floats: under a screen's title bar, unless the
    // screen keeps controls there that must stay in sight.
    property real topOffset: 60
    // The text on show; empty while there is no toast.
    readonly property alias message: timer.message
    // The room the toast takes while it shows, 0 while none does: a screen whose toast floats `atTop`
    // moves what lies there down by it, so that the toast never covers a heading or a card's first line.
    readonly property real shownHeight: timer.message.length > 0 ? bubble.height + QMSpacing.s : 0

    // The last text shown stays on the bubble while it fades out.
    property string shownText

    ToastTimer {
        id: timer

        onMessageChanged: if (timer.message.length > 0) root.shownText = timer.message
    }

    Rectangle {
        id: bubble

        objectName: "toast"
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.atTop ? root.topOffset : root.height - 90 - bubble.height
        width: Math.min(label.implicitWidth, root.width - 2 * 24 - 2 * 18) + 2 * 18
        height: label.implicitHeight + 2 * 12
        radius: 14
        antialiasing: true
        color: root.isError ? AppColor.errorFill : Qt.rgba(0, 0, 0, 0.9)
        opacity: timer.message.length > 0 ? 1 : 0
        visible: opacity > 0

        Accessible.role: Accessible.AlertMessage
        Accessible.name: label.text

        Behavior on opacity {
            NumberAnimation {
                duration: 200
                easing.type: Easing.InOutQuad
            }
        }

        Text {
            id: label

            anchors.centerIn: parent
            width: parent.width - 2 * 18
            text: root.shownText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: QMFont.footnote
            font.weight: Font.DemiBold
            color: "white"
        }
    }
}
