pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Shell

// The screen that locks the app while a mandatory update is announced. It cannot be dismissed: the
// host takes it away once a check finds no mandatory update any more.
Item {
    id: root

    // The announced update (UpdateNoticeViewModel.notice): its "message" and "url" are shown.
    required property var notice

    // "Check again": the host runs the update check once more.
    signal recheck()
    // "Download new version": the host opens the notice's address.
    signal downloadRequested()

    readonly property bool hasUrl: root.notice && root.notice.url !== undefined && root.notice.url !== ""

    QMBackdrop {
        anchors.fill: parent
    }

    // Nothing below the lock can be reached.
    QMCover {
        anchors.fill: parent
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 2 * QMSpacing.xxl
        spacing: QMSpacing.l

        QMSymbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "arrow.down.app.fill"
            size: 52
            color: AppColor.paletteAccent
            cutColor: AppColor.background
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: Texts.featureText("Update erforderlich", "Update required")
            font.pixelSize: QMFont.title2
            font.weight: Font.Bold
            color: AppColor.textPrimary
        }

        Text {
            objectName: "updateMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: root.notice ? root.notice.message : ""
            font.pixelSize: QMFont.subheadline
            color: AppColor.textSecondary
        }

        QuillmerePrimaryButton {
            objectName: "downloadButton"
            visible: root.hasUrl
            width: parent.width
            title: Texts.featureText("Neue Version laden", "Download new version")
            onAction: root.downloadRequested()
        }

        Text {
            objectName: "recheckButton"
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: Texts.featureText("Erneut prüfen", "Check again")
            font.pixelSize: QMFont.subheadline
            font.weight: Font.DemiBold
            color: AppColor.paletteAccent
            opacity: recheckTap.pressed ? 0.6 : 1

            Accessible.role: Accessible.Button
            Accessible.name: text

            MouseArea {
                id: recheckTap

                anchors.fill: parent
                anchors.margins: -QMSpacing.s
                onClicked: root.recheck()
            }
        }
    }
}
