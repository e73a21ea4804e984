pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The alert that offers an optional update: the notice's message verbatim, "Herunterladen" when
// the notice has an address, and "Später". Title and captions are string-table keys.
CentredAlert {
    id: root

    // The announced update (UpdateNoticeViewModel.notice).
    required property var notice

    // "Herunterladen": the host dismisses and opens the address.
    signal download()
    // "Später", or any other way of closing the alert.
    signal later()

    readonly property bool hasUrl: root.notice && root.notice.url !== undefined && root.notice.url !== ""

    title: Texts.localizedString("Neue Version verfügbar")
    sideMargin: 2 * QMSpacing.xxl

    Text {
        objectName: "alertMessage"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: root.notice ? root.notice.message : ""
        font.pixelSize: QMFont.footnote
        color: AppColor.textPrimary
    }

    QuillmerePrimaryButton {
        objectName: "alertDownload"
        visible: root.hasUrl
        width: parent.width
        title: "Herunterladen"
        onAction: root.download()
    }

    QuillmereSecondaryButton {
        objectName: "alertLater"
        width: parent.width
        title: "Später"
        onAction: root.later()
    }
}
