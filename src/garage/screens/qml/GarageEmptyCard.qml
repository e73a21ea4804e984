pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The card of an empty garage: a disc with tools, the invitation and the button that adds the first
// vehicle.
QMGlassModifier {
    id: root

    signal addRequested()

    radius: QMRadius.xl
    implicitHeight: column.implicitHeight + 2 * QMSpacing.xl

    Column {
        id: column

        x: QMSpacing.xl
        y: QMSpacing.xl
        width: root.width - 2 * QMSpacing.xl
        spacing: QMSpacing.m

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 68
            height: 68
            radius: 34
            antialiasing: true
            gradient: BrandGradient {}

            QMSymbol {
                anchors.centerIn: parent
                name: "wrench.and.screwdriver"
                size: 30
                weight: Font.DemiBold
                color: AppColor.onBrand
            }
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Texts.featureText("Deine Garage ist noch leer", "Your garage is still empty")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.headline
            font.weight: Font.DemiBold
            color: AppColor.textPrimary
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Texts.featureText("Füge dein erstes Fahrzeug hinzu – mit Foto wird es zum Hintergrund deiner Garage.",
                                    "Add your first vehicle – with a photo it becomes your garage background.")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.subheadline
            color: AppColor.textSecondary
        }

        Rectangle {
            objectName: "emptyAddButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: addLabel.implicitWidth + 2 * QMSpacing.xl
            height: 44
            radius: 22
            antialiasing: true
            gradient: BrandGradient {}

            Accessible.role: Accessible.Button
            Accessible.name: addLabel.text
            Accessible.onPressAction: root.addRequested()

            Text {
                id: addLabel

                anchors.centerIn: parent
                text: Texts.featureText("Fahrzeug hinzufügen", "Add vehicle")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.subheadline
                font.weight: Font.DemiBold
                color: AppColor.onBrand
            }

            TapHandler {
                onTapped: root.addRequested()
            }
        }
    }
}
