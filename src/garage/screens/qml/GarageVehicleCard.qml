pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// One vehicle of the garage list on a glass card: its photo (or its category's symbol) with a camera
// badge, its name and category line, the rename button and the select button. Every control only
// asks; the garage screen acts.
QMGlassModifier {
    id: root

    // The vehicle's fields, as the list's roles.
    required property string scooterId
    required property string displayName
    required property string subtitle
    required property string category
    // Empty when the vehicle has no photo.
    required property string photoUrl
    required property bool isSelected

    signal photoRequested()
    signal renameRequested()
    signal selectRequested()

    // The placeholder's symbol for each category.
    readonly property var categorySymbols: ({
        "MOPED": "bicycle", "SIMSON": "gearshape.fill", "E_MOTORCYCLE": "bolt.fill",
        "E_SCOOTER": "scooter", "E_BIKE": "bolt.fill", "OTHER": "ellipsis.circle.fill"
    })
    readonly property bool hasPicture: /^https?:\/\/[^\s]+$/.test(root.photoUrl)

    radius: QMRadius.l
    // The card lies over the active vehicle's photo: through the translucent glass a dark photo
    // would leave its texts at about 2:1, so the glass is opaque here.
    solidWithoutBlur: true
    implicitHeight: row.implicitHeight + 2 * QMSpacing.m

    Accessible.role: Accessible.Grouping
    Accessible.name: root.displayName

    Row {
        id: row

        x: QMSpacing.m
        y: QMSpacing.m
        width: root.width - 2 * QMSpacing.m
        spacing: QMSpacing.m

        Item {
            objectName: "photoButton"
            width: 52
            height: 52
            anchors.verticalCenter: parent.verticalCenter

            Accessible.role: Accessible.Button
            Accessible.name: Texts.featureText("Foto ändern", "Change photo")
            Accessible.onPressAction: root.photoRequested()

            Rectangle {
                anchors.fill: parent
                radius: QMRadius.m
                antialiasing: true
                gradient: BrandGradient {}
                visible: !root.hasPicture

                QMSymbol {
                    anchors.centerIn: parent
                    name: root.categorySymbols[root.category] || "scooter"
                    size: 22
                    weight: Font.DemiBold
                    color: AppColor.onBrand
                }
            }

            CachedAsyncImage {
                id: picture

                anchors.fill: parent
                url: root.hasPicture ? root.photoUrl : ""
                fillMode: CachedAsyncImage.PreserveAspectCrop
                visible: root.hasPicture && picture.phase === CachedAsyncImage.Success && !rounded.available
            }

            RoundedCachedPicture {
                id: rounded

                anchors.fill: parent
                url: picture.url
                loaded: root.hasPicture && picture.phase === CachedAsyncImage.Success
                radius: QMRadius.m
            }

            QMActivityIndicator {
                anchors.centerIn: parent
                visible: root.hasPicture && picture.phase !== CachedAsyncImage.Success
            }

            Rectangle {
                x: parent.width - width + 4
                y: parent.height - height + 4
                width: 18
                height: 18
                radius: 9
                antialiasing: true
                color: AppColor.glassFill
                border.width: 0.5
                border.color: AppColor.glassBorder

                QMSymbol {
                    anchors.centerIn: parent
                    name: "camera.fill"
                    size: 9
                    weight: Font.Bold
                    color: AppColor.textPrimary
                }
            }

            TapHandler {
                onTapped: root.photoRequested()
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 52 - 34 - 28 - 4 * QMSpacing.m
            spacing: 3

            // A long name ("Lastenrad für den Einkauf") wraps onto a second line rather than
            // being cut after a dozen letters.
            Text {
                objectName: "vehicleName"
                width: parent.width
                text: root.displayName
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                font.pixelSize: QMFont.headline
                font.weight: Font.DemiBold
                color: AppColor.textPrimary
            }

            Text {
                width: parent.width
                text: root.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }
        }

        Rectangle {
            objectName: "renameButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 34
            height: 34
            radius: 17
            antialiasing: true
            color: Qt.rgba(AppColor.textPrimary.r, AppColor.textPrimary.g, AppColor.textPrimary.b, 0.07)

            Accessible.role: Accessible.Button
            Accessible.name: Texts.featureText("Name ändern", "Rename")
            Accessible.onPressAction: root.renameRequested()

            QMSymbol {
                anchors.centerIn: parent
                name: "pencil"
                size: 15
                weight: Font.DemiBold
                color: AppColor.textPrimary
            }

            TapHandler {
                onTapped: root.renameRequested()
            }
        }

        Item {
            objectName: "selectButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 34

            Accessible.role: Accessible.Button
            Accessible.name: root.isSelected ? Texts.featureText("Aktives Fahrzeug", "Active vehicle")
                                             : Texts.featureText("Als aktiv wählen", "Set as active")
            Accessible.onPressAction: root.selectRequested()

            QMSymbol {
                anchors.centerIn: parent
                name: root.isSelected ? "checkmark.circle.fill" : "circle"
                size: 24
                color: root.isSelected ? AppColor.accent : AppColor.textSecondary
                cutColor: AppColor.card
            }

            TapHandler {
                onTapped: root.selectRequested()
            }
        }
    }
}
