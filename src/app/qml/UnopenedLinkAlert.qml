pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Shell

// Says that an outside address (legal document, map, source, download) could not be opened on this
// device, with the address as text the rider can select or copy and open elsewhere.
CentredAlert {
    id: root

    // The notice of the root view model (RootViewModel.unopenedLink).
    required property UnopenedLinkNotice notice

    title: Texts.featureText("Link konnte nicht geöffnet werden", "The link could not be opened")
    maxCardWidth: 340

    Text {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: Texts.featureText("Auf diesem Gerät ist kein Programm dafür eingerichtet. Öffne die Adresse selbst, etwa in einem Browser:",
                                "No program on this device opens it. Open the address yourself, for example in a browser:")
        font.pixelSize: QMFont.footnote
        color: AppColor.textSecondary
    }

    Rectangle {
        width: parent.width
        height: addressText.implicitHeight + 2 * QMSpacing.s
        radius: QMRadius.s
        color: AppColor.surfaceMuted

        TextEdit {
            id: addressText

            objectName: "unopenedAddress"
            x: QMSpacing.s
            y: QMSpacing.s
            width: parent.width - 2 * QMSpacing.s
            readOnly: true
            selectByMouse: true
            persistentSelection: true
            wrapMode: TextEdit.WrapAnywhere
            textFormat: TextEdit.PlainText
            text: root.notice.address
            font.pixelSize: QMFont.footnote
            color: AppColor.textPrimary
            selectionColor: AppColor.accent
            selectedTextColor: AppColor.onAccent
        }
    }

    QuillmerePrimaryButton {
        objectName: "unopenedCopy"
        width: parent.width
        title: root.notice.copied ? Texts.featureText("Kopiert", "Copied")
                                  : Texts.featureText("Adresse kopieren", "Copy address")
        onAction: root.notice.copy()
    }

    QuillmereSecondaryButton {
        objectName: "unopenedClose"
        width: parent.width
        title: Texts.featureText("Schließen", "Close")
        onAction: root.notice.dismiss()
    }
}
