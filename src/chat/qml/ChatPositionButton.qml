pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Chat
import Quillmere.Design

// The position button of a chat composer: one current position, sent as a message.
Item {
    id: root

    property bool enabled: true

    // A position to send.
    signal located(double latitude, double longitude)
    // No position could be had; the text says so.
    signal failed(string message)

    implicitWidth: 40
    implicitHeight: 40
    opacity: root.enabled ? 1 : 0.5

    Accessible.role: Accessible.Button
    Accessible.name: Texts.featureText("Standort senden", "Send location")
    Accessible.onPressAction: if (root.enabled) fix.request()

    CurrentLocationOnce {
        id: fix

        onLocated: (latitude, longitude) => root.located(latitude, longitude)
        onFailed: root.failed(Texts.featureText("Dein Standort ist gerade nicht verfügbar.",
                                                "Your location is not available right now."))
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: AppColor.surface

        QMActivityIndicator {
            anchors.centerIn: parent
            width: 20
            height: 20
            visible: fix.fetching
            color: AppColor.paletteAccent
        }

        QMSymbol {
            anchors.centerIn: parent
            visible: !fix.fetching
            name: "pin.fill"
            size: QMFont.headline
            color: AppColor.paletteAccent
        }
    }

    TapHandler {
        enabled: root.enabled && !fix.fetching
        onTapped: fix.request()
    }
}
