pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// Fills a list area whose loading failed: a warning symbol, the failure text and, with
// `canRetry`, a 220-wide secondary button "Erneut versuchen" that emits `retry`.
//
//     ErrorStateView { message: vm.errorText; canRetry: true; onRetry: vm.reload() }
Item {
    id: root

    // The failure text, shown as given.
    required property string message
    // Offer the retry button; without it no button and no space for one.
    property bool canRetry: false
    // The colour tokens to draw with: DarkAppColor where the screen is dark whatever the appearance.
    property QtObject tokens: AppColor

    // The retry button was tapped.
    signal retry()

    // The widths come from the text's one-line width and the view's own width, never from the
    // wrapped text's implicit width (which follows its width: a binding loop).
    readonly property real contentWidth: Math.max(natural.advanceWidth, root.canRetry ? 220 : 36)

    implicitWidth: Math.ceil(root.contentWidth) + 2 * 32
    implicitHeight: stack.implicitHeight + 2 * 32

    TextMetrics {
        id: natural

        font: messageText.font
        text: root.message
    }

    Column {
        id: stack

        anchors.centerIn: parent
        width: Math.max(0, Math.min(Math.ceil(root.contentWidth), root.width - 2 * 32))
        spacing: 14

        QMSymbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "exclamationmark.triangle"
            size: 36
            color: root.tokens.error
        }

        Text {
            id: messageText

            objectName: "message"
            width: parent.width
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: QMFont.subheadline
            color: root.tokens.textSecondary
        }

        QuillmereSecondaryButton {
            objectName: "retry"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 220
            // Button of a failed list or page that loads it again
            title: "Erneut versuchen"
            visible: root.canRetry
            tokens: root.tokens
            onAction: root.retry()
        }
    }
}
