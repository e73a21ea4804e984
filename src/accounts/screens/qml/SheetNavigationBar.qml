pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The bar on top of an account sheet: the title in the middle and one text button in the
// cancellation position, on the screen background.
Rectangle {
    id: root

    // The title (already looked up).
    required property string title
    // The button's text (already looked up).
    required property string cancelTitle

    signal cancel()

    implicitHeight: 52
    color: AppColor.background

    Text {
        id: titleText

        // Centred on the bar when it fits between the button and its mirror image; otherwise
        // centred in the space the button leaves, and elided only when it does not fit there either.
        readonly property real besideButton: cancelButton.x + cancelButton.implicitWidth + QMSpacing.l
        readonly property real room: parent.width - besideButton - QMSpacing.l
        readonly property bool fitsCentred: implicitWidth <= parent.width - 2 * besideButton

        anchors.verticalCenter: parent.verticalCenter
        x: fitsCentred ? (parent.width - implicitWidth) / 2 : besideButton + Math.max(0, (room - implicitWidth) / 2)
        width: Math.min(implicitWidth, room)
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: QMFont.headline
        font.weight: Font.DemiBold
        color: AppColor.textPrimary
    }

    TextLink {
        id: cancelButton

        objectName: "cancelButton"
        anchors.left: parent.left
        anchors.leftMargin: QMSpacing.l
        anchors.verticalCenter: parent.verticalCenter
        text: root.cancelTitle
        font.pixelSize: QMFont.body
        onClicked: root.cancel()
    }
}
