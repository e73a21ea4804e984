import QtQuick
import QtQuick.Layouts
import Quillmere.FeedScreens
import Quillmere.Profiles
import Quillmere.Garage
import Quillmere.Repair
import Quillmere.Safety
import Quillmere.Shell

// The six tabs with the app's own tab bar below them; the bar steps aside for the keyboard. The root
// view loads this file once it shows the tabs, and a tab's screen is made the first time its tab is
// selected, so neither the start nor the first tab waits for the other screens. (Not declared bound,
// for the Loader: see RootView.qml.)
ColumnLayout {
    id: root

    // The root view's model: the selected tab, the ride and the own-alert requests.
    required property RootViewModel model

    spacing: 0

    Component.onCompleted: root.model.tabContentShown()

    // The selected tab's screen over the others. (Not a StackLayout: Qt 6.4's shows the wrong page
    // once the pages are made between frames.)
    Item {
        objectName: "tabContent"
        Layout.fillWidth: true
        Layout.fillHeight: true

        Repeater {
            id: pages

            model: AppTabs.items()

            Loader {
                id: page

                required property var modelData
                required property int index

                // The ride tab starts afresh with every own-alert notification tap.
                readonly property int identity: page.modelData.tab === AppTab.Safety ? root.model.safetyRequest : 0

                readonly property bool selected: root.model.selectedTab === page.index

                anchors.fill: parent
                visible: page.selected

                // Made when its tab is first selected, and kept from then on.
                active: false
                onSelectedChanged: if (page.selected) page.active = true
                Component.onCompleted: if (page.selected) page.active = true

                onIdentityChanged: {
                    page.active = false;
                    page.active = true;
                }

                sourceComponent: page.modelData.tab === AppTab.Feed ? feedPage
                               : page.modelData.tab === AppTab.Feedback ? feedbackPage
                               : page.modelData.tab === AppTab.Garage ? garagePage
                               : page.modelData.tab === AppTab.Repair ? repairPage
                               : page.modelData.tab === AppTab.Safety ? safetyPage : profilePage

                Component {
                    id: feedPage

                    FeedView {
                        isActive: root.model.selectedTab === AppTab.Feed
                        onOpenOwnProfile: root.model.selectedTab = AppTab.Profile
                    }
                }

                Component {
                    id: feedbackPage

                    FeedbackView {}
                }

                Component {
                    id: garagePage

                    GarageView {}
                }

                Component {
                    id: repairPage

                    RepairView {}
                }

                Component {
                    id: safetyPage

                    SafetyView {}
                }

                Component {
                    id: profilePage

                    ProfileView {
                        isActive: root.model.selectedTab === AppTab.Profile
                    }
                }
            }
        }
    }

    QuillmereTabBar {
        id: tabBar

        objectName: "tabBar"
        Layout.fillWidth: true
        Layout.preferredHeight: Qt.inputMethod.visible ? 0 : implicitHeight
        opacity: Qt.inputMethod.visible ? 0 : 1
        selection: root.model.selectedTab
        rideActive: root.model.rideActive
        onSelectionRequested: tab => root.model.selectedTab = tab
        // A tap on the tab already shown leaves the screens its stack has pushed. (The create button
        // shows the feed tab as the rider left it: the composer opens over what it shows.)
        onReselected: tab => {
            const page = pages.itemAt(tab);
            if (page && page.item && page.item.popToRoot)
                page.item.popToRoot();
        }

        Behavior on Layout.preferredHeight {
            NumberAnimation { duration: 420; easing.type: Easing.OutBack; easing.overshoot: 0.6 }
        }

        Behavior on opacity {
            NumberAnimation { duration: 200 }
        }
    }
}
