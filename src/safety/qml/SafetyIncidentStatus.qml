pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Safety

// The SOS card's line about the open incident: the seconds until the contacts are alerted, then
// what became of the alert mail. It counts from the server's own times and the time the status has
// been on the phone; the phone's clock is never compared with the server's.
Text {
    id: root

    // The status "incident" record.
    required property var incident
    // The status "serverNow": the server's clock when the status was made, ms since 1970.
    required property real serverNow
    // When the status reached the phone (ms since 1970 on the phone); reset whenever `serverNow`
    // changes.
    property real received: Date.now()
    // Redrawn once a second.
    property real now: Date.now()

    readonly property var line: SosTexts.incidentLine(root.incident, root.serverNow, root.now - root.received)

    onServerNowChanged: {
        root.received = Date.now();
        root.now = root.received;
    }

    width: parent ? parent.width : implicitWidth
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    text: root.line.text
    font.pixelSize: root.line.counting ? QMFont.headline : QMFont.body
    font.weight: root.line.counting ? Font.DemiBold : Font.Normal
    color: root.line.counting ? AppColor.accent : AppColor.textPrimary

    Timer {
        interval: 1000
        repeat: true
        running: root.visible
        onTriggered: root.now = Date.now()
    }
}
