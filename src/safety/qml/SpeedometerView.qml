pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Safety

// The speedometer card of "My rides": the current speed from the position source in km/h, the
// request for location access, or that the device has no position source. Position updates run
// only while the card is in sight.
Item {
    id: root

    // The speed's own display size: larger than any text style.
    readonly property real speedFontSize: 56

    implicitWidth: 390
    implicitHeight: content.implicitHeight + 2 * QMSpacing.xl

    GpsSpeedModel {
        id: speedModel
    }

    Component.onCompleted: if (root.visible) speedModel.start()
    onVisibleChanged: root.visible ? speedModel.start() : speedModel.stopUpdatingLocation()

    Column {
        id: content

        x: QMSpacing.l
        y: QMSpacing.xl
        width: root.width - 2 * QMSpacing.l
        // 6 points between the lines.
        spacing: (QMSpacing.xs + QMSpacing.s) / 2

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Texts.featureText("Tacho (GPS)", "Speedometer (GPS)")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }

        Text {
            objectName: "speed"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            // Without access the last speed is kept but not shown.
            text: speedModel.authorized ? speedModel.speedText : "\u2013 km/h"
            textFormat: Text.PlainText
            font.pixelSize: root.speedFontSize
            font.weight: Font.Black
            color: AppColor.textPrimary
        }

        Text {
            objectName: "caption"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: !speedModel.authorized
                  ? speedModel.noSourceText
                    || Texts.featureText("Für die Geschwindigkeit brauchen wir deinen Standort. Er bleibt auf dem Gerät.",
                                         "We need your location for the speed. It stays on your device.")
                  : speedModel.speedKmh !== undefined
                    ? Texts.featureText("Aktuelle Geschwindigkeit", "Current speed")
                    : Texts.featureText("Warte auf GPS-Signal …", "Waiting for GPS signal …")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }

        QuillmerePrimaryButton {
            objectName: "allowLocation"
            width: parent.width
            visible: !speedModel.authorized && speedModel.noSourceText === ""
            title: Texts.featureText("Standort freigeben", "Allow location")
            onAction: speedModel.start()
        }
    }
}
