pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Safety

// The contacts who said they take care of the incident, on a soft brand-coloured band; nothing at
// all while nobody does. Names are shown as written.
Item {
    id: root

    // The incident record (or a received alert's answer) with its "caretakers".
    required property var incident

    readonly property string line: SosTexts.caretakerLine(root.incident)

    visible: root.line.length > 0
    implicitWidth: 320
    implicitHeight: root.visible ? label.implicitHeight + 2 * QMSpacing.m : 0

    Rectangle {
        anchors.fill: parent
        radius: 12
        antialiasing: true
        color: Qt.rgba(AppColor.brandGradientStart.r, AppColor.brandGradientStart.g, AppColor.brandGradientStart.b, 0.15)
    }

    Text {
        id: label

        x: QMSpacing.m
        y: QMSpacing.m
        width: root.width - 2 * QMSpacing.m
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        text: root.line
        font.pixelSize: QMFont.subheadline
        font.weight: Font.DemiBold
        color: AppColor.accent
    }
}
