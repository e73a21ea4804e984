pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// One device found: its label (the reported name, or its identifier) and its signal strength; a
// tap picks it. Rows after the first are preceded by a divider.
Column {
    id: root

    required property int index
    required property string label
    required property string identifier
    required property int rssi

    // The rider tapped the row.
    signal picked(string identifier)

    QMDivider {
        visible: root.index > 0
        width: root.width
        inset: 58
    }

    Item {
        objectName: "deviceRow"
        width: root.width
        height: row.implicitHeight + 2 * QMSpacing.m

        Accessible.role: Accessible.Button
        Accessible.name: name.text
        Accessible.onPressAction: root.picked(root.identifier)

        Row {
            id: row

            x: QMSpacing.m
            y: QMSpacing.m
            width: parent.width - 2 * QMSpacing.m
            spacing: QMSpacing.s

            Text {
                id: name

                objectName: "deviceLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - row.spacing - strength.implicitWidth
                text: root.label
                textFormat: Text.PlainText
                // A device's name is at most a few lines long; an identifier breaks anywhere.
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                font.pixelSize: QMFont.body
                color: AppColor.textPrimary
            }

            Text {
                id: strength

                objectName: "signal"
                anchors.verticalCenter: parent.verticalCenter
                //: The signal strength of a Bluetooth device in the scooter connection screen.
                text: Texts.localizedString("%lld dBm").replace("%lld", String(root.rssi))
                textFormat: Text.PlainText
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }
        }

        TapHandler {
            onTapped: root.picked(root.identifier)
        }
    }
}
