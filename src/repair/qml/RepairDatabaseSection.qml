pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Repair

// The database mode of the repair tab: the search over the whole knowledge base, the category
// chips and the list of closed entry cards, with its loading, error and empty states. The list
// follows every keystroke; a failed reload keeps the entries on hand and says nothing.
Item {
    id: root

    required property RepairViewModel vm

    Column {
        id: controls

        width: root.width
        spacing: 12

        QuillmereTextField {
            objectName: "searchField"
            x: 20
            width: parent.width - 40
            label: "Fehlercode, Marke oder Modell suchen"
            capitalization: TextFieldInput.Never
            // The long German placeholder fits a phone's width only a size smaller.
            font.pixelSize: QMFont.subheadline
            text: root.vm.query
            onTextEdited: {
                root.vm.query = text;
                root.vm.startSearch();
            }
        }

        Flickable {
            id: chipScroller

            // Scrolls just far enough that the selected chip shows whole: a filter preset from the
            // active vehicle may name a chip beyond the screen's edge.
            function revealSelected() {
                for (let i = 0; i < chips.children.length; ++i) {
                    const chip = chips.children[i];
                    if (!chip.isSelected || chip.width <= 0)
                        continue;
                    const left = chips.x + chip.x - 20;
                    const right = chips.x + chip.x + chip.width + 20;
                    const maxX = Math.max(0, chipScroller.contentWidth - chipScroller.width);
                    if (left < chipScroller.contentX)
                        chipScroller.contentX = Math.max(0, left);
                    else if (right > chipScroller.contentX + chipScroller.width)
                        chipScroller.contentX = Math.min(maxX, right - chipScroller.width);
                    return;
                }
            }

            objectName: "filterChips"
            width: parent.width
            height: chips.implicitHeight
            contentWidth: chips.implicitWidth + 40
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            onWidthChanged: chipScroller.revealSelected()

            Connections {
                target: root.vm

                // After the chips have taken up the new selection.
                function onVehicleFilterChanged() {
                    Qt.callLater(chipScroller.revealSelected);
                }
            }

            Row {
                id: chips

                x: 20
                spacing: QMSpacing.s
                // The chips have their places once the row has laid them out.
                onImplicitWidthChanged: chipScroller.revealSelected()
                onPositioningComplete: chipScroller.revealSelected()

                QuillmereChip {
                    objectName: "filterAll"
                    title: Texts.localizedString("common_all")
                    isSelected: root.vm.vehicleFilter === ""
                    onAction: {
                        root.vm.vehicleFilter = "";
                        root.vm.startSearch();
                    }
                }

                Repeater {
                    model: VehicleCategories.allCases

                    QuillmereChip {
                        required property string modelData

                        title: VehicleCategories.label(modelData)
                        isSelected: root.vm.vehicleFilter === modelData
                        onAction: {
                            root.vm.vehicleFilter = modelData;
                            root.vm.startSearch();
                        }
                    }
                }
            }
        }
    }

    Item {
        id: results

        anchors.top: controls.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        width: parent.width

        QMActivityIndicator {
            anchors.centerIn: parent
            visible: root.vm.isLoading && root.vm.entries.count === 0
            color: AppColor.accent
        }

        ErrorStateView {
            objectName: "databaseError"
            anchors.centerIn: parent
            width: parent.width - 40
            visible: !root.vm.isLoading && root.vm.loadError !== "" && root.vm.entries.count === 0
            message: root.vm.loadError
            canRetry: true
            onRetry: root.vm.startSearch()
        }

        ListView {
            id: list

            objectName: "entryList"
            anchors.fill: parent
            visible: root.vm.entries.count > 0
            model: root.vm.entries
            spacing: 12
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            bottomMargin: 24

            ScrollIndicator.vertical: ScrollIndicator {}

            // The card's required `entry` takes the row's role of that name.
            delegate: RepairEntryCard {
                x: 20
                width: list.width - 40
                expanded: false
            }
        }

        EmptyStateView {
            objectName: "databaseEmpty"
            anchors.centerIn: parent
            width: parent.width - 40
            visible: !root.vm.isLoading && root.vm.loadError === "" && root.vm.entries.count === 0
            message: Texts.localizedString("Keine Einträge gefunden. Nutze den Reiter „Fehlercode“, um einen neuen Code nachzuschlagen.")
            systemImage: "wrench"
        }
    }
}
