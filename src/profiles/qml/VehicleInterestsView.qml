import QtQuick
import Quillmere.Accounts
import Quillmere.Design
import Quillmere.Profiles

// "Meine Fahrzeuge": the vehicle categories of the rider's interests and garage, chosen as chips and
// saved by one button (at least one category). The choice starts from the signed-in record each
// time the screen comes on screen; the session reports the save with its toast, and the screen
// stays open.
//
// (Without "pragma ComponentBehavior: Bound": the tab's StackView creates it with initial
// properties, and Qt 6.4 refuses bound components inside such a root.)
//
//     VehicleInterestsView { onBack: stack.pop() }
Item {
    id: root

    // The raw values of the chosen categories.
    property var selected: []

    signal back()

    function refill() {
        const stored = AuthViewModel.currentUser.vehicleCategories;
        root.selected = stored ? stored.slice() : [];
    }

    Component.onCompleted: root.refill()
    onVisibleChanged: if (root.visible) root.refill()

    QMBackdrop {
        anchors.fill: parent
    }

    ProfileNavigationBar {
        id: bar

        width: root.width
        title: Texts.featureText("Meine Fahrzeuge", "My vehicles")
        onBack: root.back()
    }

    Column {
        id: column

        anchors.top: bar.bottom
        x: QMSpacing.l
        width: root.width - 2 * QMSpacing.l
        topPadding: QMSpacing.l
        spacing: QMSpacing.l

        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: Texts.featureText("Bestimmt deine Interessen im Feed und deine Fahrzeuge in der Garage.",
                                    "Defines your feed interests and your garage vehicles.")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }

        // The chips scroll to the screen's edges and rest at the content margin.
        VehicleCategoryMultiSelectRow {
            objectName: "categories"
            x: -column.x
            width: parent.width + 2 * column.x
            leftMargin: column.x
            rightMargin: column.x
            Component.onCompleted: contentX = -leftMargin
            selected: root.selected
            onToggled: (category, selection) => root.selected = selection
        }

        QuillmerePrimaryButton {
            objectName: "saveButton"
            width: parent.width
            title: "Speichern"
            isEnabled: root.selected.length > 0
            onAction: AuthViewModel.startUpdateVehicleCategories(root.selected)
        }
    }
}
