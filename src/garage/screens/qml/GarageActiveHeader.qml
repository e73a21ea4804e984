pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The header of the active vehicle above the garage's content: "Aktives Fahrzeug", its name and
// category line, and, while it has no photo, the button that adds one. It leaves room for the
// backdrop's photo when there is one.
Column {
    id: root

    // The active vehicle (GarageViewModel.activeScooter); empty for none.
    required property var scooter
    readonly property bool hasPhoto: root.scooter.hasPhoto === true

    signal addPhotoRequested()

    topPadding: root.hasPhoto ? 150 : QMSpacing.xl
    bottomPadding: QMSpacing.s
    leftPadding: QMSpacing.xl
    rightPadding: QMSpacing.xl
    spacing: QMSpacing.xs

    Behavior on topPadding {
        NumberAnimation { duration: 350; easing.type: Easing.InOutQuad }
    }

    Text {
        width: root.width - 2 * QMSpacing.xl
        text: Texts.featureText("Aktives Fahrzeug", "Active vehicle").toUpperCase()
        textFormat: Text.PlainText
        font.pixelSize: QMFont.caption
        font.weight: Font.DemiBold
        font.letterSpacing: 0.4
        color: AppColor.textSecondary
    }

    Text {
        objectName: "activeName"
        width: root.width - 2 * QMSpacing.xl
        text: root.scooter.displayName || ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.pixelSize: 30
        font.weight: Font.Bold
        color: AppColor.textPrimary
    }

    Text {
        width: root.width - 2 * QMSpacing.xl
        text: root.scooter.subtitle || ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: QMFont.subheadline
        color: AppColor.textSecondary
    }

    Item {
        width: 1
        height: QMSpacing.s
        visible: !root.hasPhoto
    }

    GarageGlassButton {
        objectName: "addPhotoButton"
        visible: !root.hasPhoto
        symbol: "photo.badge.plus"
        text: Texts.featureText("Foto hinzufügen – wird dein Garagen-Hintergrund",
                                "Add a photo – it becomes your garage background")
        color: AppColor.accent
        maximumWidth: root.width - 2 * QMSpacing.xl
        onTapped: root.addPhotoRequested()
    }
}
