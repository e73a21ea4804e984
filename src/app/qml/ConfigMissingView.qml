pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The notice shown instead of the root view when the backend configuration is missing. Both texts
// are string-table keys.
Rectangle {
    id: root

    color: AppColor.background

    Column {
        anchors.centerIn: parent
        width: parent.width - 2 * 32
        spacing: 14

        QMSymbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "exclamationmark.triangle.fill"
            size: 44
            color: AppColor.warning
            cutColor: root.color
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: Texts.localizedString("Die Backend-Konfiguration fehlt")
            font.pixelSize: QMFont.title3
            font.weight: Font.Bold
            color: AppColor.textPrimary
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: Texts.localizedString("Die Backend-Konfiguration GoogleService-Info.plist wurde nicht mit in die App gebaut. Lege sie in den Ordner resources/backend des Quelltexts und baue die App neu (scripts/run).")
            font.pixelSize: QMFont.subheadline
            color: AppColor.textSecondary
        }
    }
}
