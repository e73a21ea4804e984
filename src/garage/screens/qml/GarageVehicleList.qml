import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Garage

// The garage's vehicles: one card per vehicle, each with a swipe action that only asks to delete,
// then the usage hint and the row to the scooter inspector (shown once that view exists).
// (Without "pragma ComponentBehavior: Bound": the list makes its footer, which Qt 6.4 refuses for bound components.)
ListView {
    id: root

    // The garage state whose vehicles are listed.
    required property GarageViewModel vm

    signal photoRequested(string scooterId)
    signal renameRequested(string scooterId, string nickname)
    signal selectRequested(string scooterId)
    signal deleteRequested(string scooterId)
    signal connectionRequested()

    readonly property url connectionView: GarageViewSlots.view("scooterConnection")

    model: root.vm.scooters
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    spacing: 0

    delegate: SwipeDelegate {
        id: row

        required property string scooterId
        required property string displayName
        required property string subtitle
        required property string category
        required property string nickname
        required property string photoUrl
        required property bool isSelected

        width: root.width
        leftPadding: QMSpacing.xl
        rightPadding: QMSpacing.xl
        topPadding: 6
        bottomPadding: 6
        background: null

        SwipeItemOwner {
            item: row.swipe.rightItem
        }

        contentItem: GarageVehicleCard {
            scooterId: row.scooterId
            displayName: row.displayName
            subtitle: row.subtitle
            category: row.category
            photoUrl: row.photoUrl
            isSelected: row.isSelected
            onPhotoRequested: root.photoRequested(row.scooterId)
            onRenameRequested: root.renameRequested(row.scooterId, row.nickname)
            onSelectRequested: root.selectRequested(row.scooterId)
        }

        // Only asks: the garage confirms before anything is deleted, and a full swipe does nothing more.
        swipe.right: Rectangle {
            objectName: "swipeDelete"
            // Once made it stays behind the card, whose rounded corners would show a red rim.
            visible: row.swipe.position < 0
            width: 88
            height: row.height - 12
            y: 6
            anchors.right: parent.right
            anchors.rightMargin: QMSpacing.xl
            radius: QMRadius.l
            // The plain error colour is too light for white text.
            color: AppColor.signalFill

            Accessible.role: Accessible.Button
            Accessible.name: deleteLabel.text
            Accessible.onPressAction: root.deleteRequested(row.scooterId)

            Column {
                anchors.centerIn: parent
                spacing: 2

                QMSymbol {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "trash"
                    size: QMFont.headline
                    color: "white"
                }

                Text {
                    id: deleteLabel

                    text: Texts.featureText("Löschen", "Delete")
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.caption
                    font.weight: Font.DemiBold
                    color: "white"
                }
            }

            // The delegate takes every press on its swipe items, so a handler of their own never
            // sees one: the delegate says which of them was clicked.
            SwipeDelegate.onClicked: {
                row.swipe.close();
                root.deleteRequested(row.scooterId);
            }
        }
    }

    footer: Column {
        width: root.width
        // Keeps the last row clear of the floating add button.
        bottomPadding: 90

        Text {
            width: parent.width
            topPadding: QMSpacing.s
            bottomPadding: QMSpacing.s
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Texts.featureText("Zum Löschen nach links wischen · Foto antippen zum Ändern",
                                    "Swipe left to delete · tap the photo to change it")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.caption2
            color: AppColor.textSecondary
        }

        Item {
            objectName: "connectionRow"
            visible: root.connectionView.toString() !== ""
            width: parent.width
            height: visible ? connectionRow.implicitHeight + 12 : 0

            Accessible.role: Accessible.Button
            Accessible.name: connectionTitle.text
            Accessible.onPressAction: root.connectionRequested()

            Row {
                id: connectionRow

                x: QMSpacing.xl
                y: 6
                spacing: 10

                QMSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "dot.radiowaves.left.and.right"
                    size: QMFont.title3
                    color: AppColor.textPrimary
                }

                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2

                    Text {
                        id: connectionTitle

                        text: Texts.featureText("Roller verbinden", "Connect scooter")
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.subheadline
                        font.weight: Font.DemiBold
                        color: AppColor.textPrimary
                    }

                    Text {
                        text: "Beta · Xiaomi/Ninebot"
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.caption
                        color: AppColor.textSecondary
                    }
                }
            }

            TapHandler {
                onTapped: root.connectionRequested()
            }
        }
    }
}
