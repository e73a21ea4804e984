import QtQuick
import QtQuick.Layouts
import Quillmere.Accounts
import Quillmere.Design
import Quillmere.FeedScreens
import Quillmere.Profiles
import Quillmere.Garage
import Quillmere.Repair
import Quillmere.Safety
import Quillmere.Shell

// The window's content once the backend is configured: the launch animation, then the gate the
// session calls for (waiting, e-mail verification, the tabs under the consent cover, sign-in),
// the update lock above everything, and over the tabs the received-alert sheet and the SOS
// countdown cover. Every decision is the model's; this file only draws it. (Its gate components
// are not declared bound: Qt 6.4's Loader refuses to create bound components of a root made with
// initial properties, and the screens of this file refer to nothing but `root`.)
Item {
    id: root

    // A shared link handed to the app; each new one is handled once.
    property url openedUrl
    // Starts past the launch animation (the screen pictures of the gates).
    property bool skipSplash: false

    readonly property RootViewModel model: RootViewModel {}

    onOpenedUrlChanged: if (root.openedUrl.toString() !== "") root.model.openUrl(root.openedUrl)

    Component.onCompleted: {
        if (root.skipSplash)
            root.model.splashFinished = true;
        root.model.start();
        if (root.openedUrl.toString() !== "")
            root.model.openUrl(root.openedUrl);
    }

    Connections {
        target: Qt.application

        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive)
                root.model.sceneBecameActive();
        }
    }

    // The stored appearance over everything below; a new palette builds all of it afresh, while the
    // model (launch state, selected tab) lives on.
    QuillmereAppearanceModifier {
        anchors.fill: parent

        Item {
            anchors.fill: parent

            // The gate content. Out of reach while a cover or a dialog lies over it: Qt Quick would
            // hand a tap that the cover took on to the tap handlers beneath it.
            Loader {
                objectName: "gate"
                anchors.fill: parent
                enabled: !root.model.showsUpdateRequired && !root.model.showsReceivedAlert && !root.model.showsCountdown
                         && !(root.model.updateNotice.isShowing && root.model.updateNotice.hasNotice)
                sourceComponent: {
                    switch (root.model.gate) {
                    case RootGate.Checking: return waiting;
                    case RootGate.Verification: return verification;
                    case RootGate.Tabs: return tabs;
                    case RootGate.Login: return login;
                    default: return null;
                    }
                }
            }

            // The launch animation lies over the first gate and fades out once it has finished.
            Loader {
                id: splash

                objectName: "splash"
                anchors.fill: parent
                active: !root.model.splashFinished || splashFade.running
                opacity: root.model.splashFinished ? 0 : 1

                Behavior on opacity {
                    enabled: !root.skipSplash

                    NumberAnimation {
                        id: splashFade

                        duration: 300
                        easing.type: Easing.InOutQuad
                    }
                }

                sourceComponent: SplashView {
                    onFinished: root.model.splashFinished = true
                }
            }

            // The update lock covers everything, the launch animation included.
            Loader {
                objectName: "updateRequired"
                anchors.fill: parent
                z: 10
                active: root.model.showsUpdateRequired || opacity > 0
                opacity: root.model.showsUpdateRequired ? 1 : 0

                Behavior on opacity {
                    enabled: !root.skipSplash

                    NumberAnimation { duration: 250 }
                }

                sourceComponent: UpdateRequiredView {
                    notice: root.model.updateNotice.notice
                    onRecheck: root.model.recheckUpdate()
                    onDownloadRequested: root.model.updateNotice.openDownload()
                }
            }

            // The received-alert sheet.
            Loader {
                objectName: "receivedAlertSheet"
                anchors.fill: parent
                z: 20
                active: root.model.showsReceivedAlert

                sourceComponent: Item {
                    Rectangle {
                        anchors.fill: parent
                        color: "black"
                        opacity: 0.35
                    }

                    MouseArea {
                        anchors.fill: parent
                    }

                    QMGlassSheet {
                        id: sheet

                        y: parent.height * 0.06 + Math.max(0, drag.translation.y)
                        width: parent.width
                        height: parent.height * 0.94

                        ReceivedSafetyAlertView {
                            anchors.fill: parent
                            anchors.topMargin: QMSpacing.xl
                            incidentId: root.model.receivedIncidentId
                            onCloseRequested: root.model.closeReceivedAlert()
                        }

                        // The grabber: pulled down far enough, the sheet closes.
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: QMSpacing.s
                            width: 36
                            height: 5
                            radius: 2.5
                            color: AppColor.separator
                        }

                        Item {
                            width: parent.width
                            height: QMSpacing.xxl * 2

                            DragHandler {
                                id: drag

                                target: null
                                yAxis.enabled: true
                                xAxis.enabled: false
                                onActiveChanged: if (!active && translation.y > sheet.height * 0.2) root.model.closeReceivedAlert()
                            }
                        }
                    }
                }
            }

            // The SOS countdown cover; only the end of the countdown or a sign-out takes it away.
            Loader {
                objectName: "countdownCover"
                anchors.fill: parent
                z: 30
                active: root.model.showsCountdown

                sourceComponent: SosCountdownOverlay {
                    endsAt: root.model.countdownEndsAt
                    isFall: root.model.countdownIsFall
                    delivery: RideSafetyMonitor.delivery
                    onCancel: root.model.cancelCountdown()
                }
            }

            // The optional-update alert.
            Loader {
                objectName: "updateAlert"
                anchors.fill: parent
                z: 40
                active: root.model.updateNotice.isShowing && root.model.updateNotice.hasNotice

                sourceComponent: UpdateAlert {
                    notice: root.model.updateNotice.notice
                    onDownload: {
                        root.model.updateNotice.dismiss();
                        root.model.updateNotice.openDownload();
                    }
                    onLater: root.model.updateNotice.dismiss()
                }
            }
        }
    }

    Component {
        id: waiting

        SessionWaitingView {}
    }

    Component {
        id: verification

        EmailVerificationView {}
    }

    Component {
        id: login

        LoginView {}
    }

    Component {
        id: tabs

        LegalConsentGate {
            uid: root.model.uid
            model: root.model.legalConsent

            Rectangle {
                anchors.fill: parent
                color: AppColor.background

                MainTabs {
                    anchors.fill: parent
                }
            }
        }
    }

    // The six tabs with the app's own tab bar below them; the bar steps aside for the keyboard.
    component MainTabs: ColumnLayout {
        spacing: 0

        Component.onCompleted: root.model.tabContentShown()

        StackLayout {
            objectName: "tabContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: root.model.selectedTab

            Repeater {
                model: AppTabs.items()

                Loader {
                    id: page

                    required property var modelData

                    // The ride tab starts afresh with every own-alert notification tap.
                    readonly property int identity: page.modelData.tab === AppTab.Safety ? root.model.safetyRequest : 0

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

            Behavior on Layout.preferredHeight {
                NumberAnimation { duration: 420; easing.type: Easing.OutBack; easing.overshoot: 0.6 }
            }

            Behavior on opacity {
                NumberAnimation { duration: 200 }
            }
        }
    }
}
