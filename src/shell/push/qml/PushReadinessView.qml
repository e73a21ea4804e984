pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Shell

// The card on the safety screens that tells whether pushes can reach this installation, and offers
// the system's notification settings while notifications are off. It refreshes the flags each time
// it comes on screen.
Column {
    id: root

    // The registration whose flags the card shows: the shared one unless a test hands another.
    property QtObject state: PushDeviceRegistration

    spacing: QMSpacing.s

    Component.onCompleted: root.state.startResync()
    onVisibleChanged: if (root.visible) root.state.startResync()

    Row {
        spacing: QMSpacing.xs + 2

        QMSymbol {
            anchors.verticalCenter: parent.verticalCenter
            name: root.state.apnsReady ? "checkmark.circle" : "bell.slash"
            size: QMFont.caption
            color: AppColor.textPrimary
        }

        Text {
            objectName: "pushLabel"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: root.state.apnsReady
                  ? Texts.featureText("Push-Registrierung vorhanden", "Push registration available")
                  : Texts.featureText("Push-Registrierung fehlt", "Push registration unavailable")
            font.pixelSize: QMFont.caption
            color: AppColor.textPrimary
        }
    }

    Text {
        objectName: "pushServiceCaption"
        visible: !root.state.apnsReady
        width: root.width
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: Texts.featureText(
                  "Diese Desktop-Installation hat keinen Push-Dienst: Pushs erreichen sie nicht. Lokale SOS-Warnungen funktionieren unabhängig davon.",
                  "This desktop installation has no push service: pushes do not reach it. Local SOS alerts work independently.")
        font.pixelSize: QMFont.caption
        color: AppColor.textSecondary
    }

    Text {
        width: root.width
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: Texts.featureText(
                  "Ton und Anzeige richten sich nach den Mitteilungseinstellungen deines Systems. Entfernte Mitteilungstöne können nicht unbegrenzt klingeln.",
                  "Sound and display follow your system's notification settings. Remote notification sounds cannot ring indefinitely.")
        font.pixelSize: QMFont.caption
        color: AppColor.textSecondary
    }

    Text {
        objectName: "settingsButton"
        visible: !root.state.notificationsEnabled
        textFormat: Text.PlainText
        text: Texts.featureText("Mitteilungseinstellungen öffnen", "Open notification settings")
        font.pixelSize: QMFont.caption
        color: AppColor.paletteAccent
        opacity: settingsTap.pressed ? 0.6 : 1

        Accessible.role: Accessible.Button
        Accessible.name: text

        MouseArea {
            id: settingsTap

            anchors.fill: parent
            anchors.margins: -QMSpacing.xs
            onClicked: root.state.openNotificationSettings()
        }
    }
}
