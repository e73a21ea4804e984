pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The card of a position message: a pin, the coordinates and the control that opens the position
// in a map on the web.
Rectangle {
    id: root

    required property double latitude
    required property double longitude

    implicitWidth: 220
    implicitHeight: column.implicitHeight + 2 * QMSpacing.m
    radius: QMRadius.l
    color: AppColor.card
    border.color: AppColor.glassBorder
    border.width: 1

    Column {
        id: column

        x: QMSpacing.m
        y: QMSpacing.m
        width: root.width - 2 * QMSpacing.m
        spacing: QMSpacing.xs

        Row {
            spacing: QMSpacing.xs

            QMSymbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "pin.fill"
                size: QMFont.headline
                color: AppColor.heart
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: Texts.featureText("Standort", "Location")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.headline
                font.weight: Font.DemiBold
                color: AppColor.textPrimary
            }
        }

        Text {
            width: parent.width
            text: root.latitude.toFixed(5) + ", " + root.longitude.toFixed(5)
            textFormat: Text.PlainText
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }

        Text {
            objectName: "openInMaps"
            width: parent.width
            text: Texts.featureText("In Karten öffnen", "Open in Maps")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.subheadline
            font.weight: Font.DemiBold
            color: AppColor.paletteAccent

            Accessible.role: Accessible.Link
            Accessible.name: text
            Accessible.onPressAction: Qt.openUrlExternally(mapAddress())

            function mapAddress(): string {
                return "https://www.openstreetmap.org/?mlat=" + root.latitude + "&mlon=" + root.longitude
                       + "#map=16/" + root.latitude + "/" + root.longitude;
            }

            TapHandler {
                onTapped: Qt.openUrlExternally(parent.mapAddress())
            }
        }
    }
}
