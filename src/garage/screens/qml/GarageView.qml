import QtQuick
import QtQuick.Controls
import Quillmere.Pickers
import QtQuick.Layouts
import Quillmere.Accounts
import Quillmere.Design
import Quillmere.Garage

// The garage tab: over the active vehicle's photo, the title with the way to the stations map, the
// active vehicle's header, and the loading, error or empty state or the vehicle list, with the
// floating add button. It presents the add sheet, the photo picker, the delete confirmation and the
// rename dialog, and shows the garage state's failures as error toasts. Nothing starts while nobody
// is signed in.
// (Without "pragma ComponentBehavior: Bound": the add sheet is made by a loader,
// which Qt 6.4 refuses for bound components.)
Item {
    id: root

    // The garage state, owned by the screen.
    readonly property GarageViewModel vm: model
    // Loads the garage each time the screen is shown (the screen pictures hold a load back).
    property bool loadsOnShow: true

    readonly property string uid: AuthViewModel.currentUser.uid ?? ""
    readonly property bool hasActive: Object.keys(root.vm.activeScooter).length > 0
    // The vehicle whose photo the picker chooses, the one awaiting the delete confirmation and the
    // one being renamed; empty for none.
    property string photoVehicleId: ""
    property string pendingDelete: ""
    property string renaming: ""

    GarageViewModel {
        id: model
    }

    function load() {
        if (root.uid !== "")
            root.vm.startLoad(root.uid);
    }

    // The garage tab was tapped again: back to the garage itself.
    function popToRoot() {
        if (stack.depth > 1)
            stack.pop(null);
    }

    function choosePhoto(scooterId: string) {
        root.photoVehicleId = scooterId;
        photoDialog.open();
    }

    onVisibleChanged: if (root.visible && root.loadsOnShow && stack.depth === 1) root.load()
    onUidChanged: if (root.visible && root.loadsOnShow) root.load()
    Component.onCompleted: if (root.visible && root.loadsOnShow) root.load()

    StackView {
        id: stack

        objectName: "garageStack"
        anchors.fill: parent
        initialItem: garagePage
        // Coming back from the stations map shows the garage as the store holds it now.
        onDepthChanged: if (stack.depth === 1 && root.loadsOnShow) root.load()
    }

    Component {
        id: garagePage

        Item {
            GarageBackdrop {
                anchors.fill: parent
                photoUrl: root.vm.activeScooter.photoUrl ?? ""
            }

            ColumnLayout {
                anchors.fill: parent
                spacing: QMSpacing.m

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: QMSpacing.xl
                    Layout.rightMargin: QMSpacing.xl
                    Layout.topMargin: QMSpacing.m

                    Text {
                        id: title

                        Layout.fillWidth: true
                        Layout.minimumWidth: title.implicitWidth
                        //: Title of the garage tab
                        text: Texts.localizedString("Garage")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: QMFont.largeTitle
                        font.weight: Font.Bold
                        color: AppColor.textPrimary
                    }

                    GarageGlassButton {
                        objectName: "stationsLink"
                        symbol: "fuelpump.fill"
                        text: Texts.featureText("Tankstellen & Ladepunkte", "Fuel & charging map")
                        // Wraps rather than push the title aside.
                        maximumWidth: root.width - 2 * QMSpacing.xl - title.implicitWidth - QMSpacing.s
                        onTapped: stack.push(stationsPage)
                    }
                }

                GarageActiveHeader {
                    Layout.fillWidth: true
                    visible: root.hasActive
                    scooter: root.vm.activeScooter
                    onAddPhotoRequested: root.choosePhoto(root.vm.activeScooter.id)
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    QMActivityIndicator {
                        objectName: "garageLoading"
                        anchors.centerIn: parent
                        visible: root.vm.isLoading && root.vm.scooters.count === 0
                    }

                    ErrorStateView {
                        objectName: "garageError"
                        anchors.fill: parent
                        visible: !root.vm.isLoading && root.vm.loadError !== "" && root.vm.scooters.count === 0
                        message: root.vm.loadError
                        canRetry: true
                        onRetry: root.load()
                    }

                    GarageVehicleList {
                        objectName: "vehicleList"
                        anchors.fill: parent
                        visible: root.vm.scooters.count > 0
                        vm: root.vm
                        onPhotoRequested: scooterId => root.choosePhoto(scooterId)
                        onRenameRequested: (scooterId, nickname) => {
                            renameField.text = nickname;
                            root.renaming = scooterId;
                            renameDialog.open();
                        }
                        onSelectRequested: scooterId => root.vm.startSelect(scooterId, root.uid)
                        onDeleteRequested: scooterId => {
                            root.pendingDelete = scooterId;
                            deleteDialog.open();
                        }
                        onConnectionRequested: stack.push(connectionPage)
                    }

                    GarageEmptyCard {
                        objectName: "emptyGarage"
                        visible: !root.vm.isLoading && root.vm.loadError === "" && root.vm.scooters.count === 0
                        x: QMSpacing.xl
                        width: parent.width - 2 * QMSpacing.xl
                        anchors.verticalCenter: parent.verticalCenter
                        onAddRequested: addSheet.open()
                    }
                }
            }

            Rectangle {
                objectName: "addButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 20
                width: 58
                height: 58
                radius: 29
                antialiasing: true
                gradient: BrandGradient {}

                Accessible.role: Accessible.Button
                Accessible.name: Texts.featureText("Fahrzeug hinzufügen", "Add vehicle")
                Accessible.onPressAction: addSheet.open()

                QMSymbol {
                    anchors.centerIn: parent
                    name: "plus"
                    size: 24
                    weight: Font.Bold
                    color: AppColor.onBrand
                }

                TapHandler {
                    onTapped: addSheet.open()
                }
            }
        }
    }

    Component {
        id: stationsPage

        MobilityMapPage {
            onBack: stack.pop()
        }
    }

    Component {
        id: connectionPage

        QMContentLoader {
            id: connection

            readonly property url file: GarageViewSlots.view("scooterConnection")

            Component.onCompleted: ScreenTypes.whenLoaded(connection, connection.file, () => connection.setSource(connection.file, { canGoBack: true }))
            onFailed: stack.pop()
            onLoaded: item.back.connect(() => stack.pop())
        }
    }

    // The add sheet, built afresh each time it opens.
    QMPopup {
        id: addSheet

        objectName: "addSheet"
        parent: Overlay.overlay
        modal: true
        dim: true
        width: parent ? parent.width : root.width
        height: parent ? parent.height - 40 : root.height
        y: 40
        padding: 0
        background: QMGlassSheet {}

        contentItem: QMContentLoader {
            active: addSheet.visible && root.uid !== ""
            onFailed: addSheet.close()

            sourceComponent: AddScooterSheet {
                models: root.vm.models
                defaultCategory: (AuthViewModel.currentUser.vehicleCategories ?? [])[0] ?? "E_SCOOTER"
                onCancelled: addSheet.close()
                onSaved: (profile, photo) => {
                    root.vm.startAdd(profile, photo, root.uid);
                    addSheet.close();
                }
            }
        }
    }

    FilePickerDialog {
        id: photoDialog

        title: Texts.featureText("Foto ändern", "Change photo")
        nameFilters: [Texts.featureText("Bilder", "Pictures") + " (*.jpg *.jpeg *.png *.webp *.heic *.bmp)"]
        onAccepted: root.vm.startUpdatePhoto(root.photoVehicleId, photoDialog.selectedFile, root.uid)
    }

    GarageDialog {
        id: deleteDialog

        objectName: "deleteDialog"
        title: Texts.featureText("Fahrzeug löschen?", "Delete vehicle?")
        message: Texts.featureText("Das Fahrzeug und sein Foto werden aus deiner Garage entfernt.",
                                   "The vehicle and its photo are removed from your garage.")
        confirmTitle: Texts.featureText("Löschen", "Delete")
        destructive: true
        closesUnderUrgentLayer: true
        onConfirmed: root.vm.startDelete(root.pendingDelete, root.uid)
        onClosed: root.pendingDelete = ""
    }

    GarageDialog {
        id: renameDialog

        objectName: "renameDialog"
        title: Texts.featureText("Name ändern", "Rename")
        message: Texts.featureText("Leer lassen, um Marke und Modell anzuzeigen.", "Leave empty to show brand and model.")
        confirmTitle: Texts.featureText("Speichern", "Save")
        onConfirmed: root.vm.startRename(root.renaming, renameField.text, root.uid)
        onClosed: root.renaming = ""

        Column {
            width: parent.width
            spacing: QMSpacing.xs

            QuillmereTextField {
                id: renameField

                objectName: "renameField"
                width: parent.width
                label: "Name"
                surroundings: AppColor.card
                maximumLength: root.vm.nicknameLimit
            }

            Text {
                objectName: "renameLimitNote"
                width: parent.width
                visible: renameField.limitMessage !== ""
                text: renameField.limitMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }
        }
    }

    ToastModifier {
        anchors.fill: parent
        target: root.vm
        property: "toast"
        isError: true
    }
}
