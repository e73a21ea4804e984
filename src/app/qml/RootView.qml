import QtQuick
import Quillmere.Design
import Quillmere.Safety
import Quillmere.Shell

// The window's content once the backend is configured: the desktop's notification strip at the top,
// with the list of delivered notifications it opens; below it the launch animation, then the gate
// the session calls for (waiting, e-mail verification, the tabs under the consent cover, sign-in),
// the update lock above everything, and over the tabs the received-alert sheet and the SOS
// countdown cover, which lie above the notification list and every popup as well (UrgentLayer).
// Every decision is the model's; this file only draws it. The gate's screens come
// from SessionGate.qml, loaded in the background, and the received-alert sheet from
// ReceivedAlertSheet.qml when it is first shown. (Its cover components are not declared bound: Qt
// 6.4's Loader refuses to create bound components of a root made with initial properties, and the
// screens of this file refer to nothing but `root`.)
Item {
    id: root

    // A shared link handed to the app; each new one is handled once.
    property url openedUrl
    // Starts past the launch animation (the screen pictures of the gates).
    property bool skipSplash: false

    readonly property RootViewModel model: RootViewModel {}
    // The list of delivered notifications lies open.
    property bool noticesOpen: false

    // No hidden field keeps the keyboard: keys typed after a sheet closed go nowhere.
    KeyboardFocusGuard {}

    // The list of delivered notifications closes beneath the SOS countdown or a received alert, as
    // a menu does: opened again over them it would hide their words.
    Connections {
        target: ModalLayers

        function onUrgentShownChanged() {
            if (ModalLayers.urgentShown)
                root.noticesOpen = false;
        }
    }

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

    DeliveredNotifications {
        id: deliveredNotices
    }

    // The desktop's stand-in for a phone's status bar and notification list: the app lies below the
    // strip, and the list opens over the app. The colour tokens follow the stored appearance here
    // too; a new palette need not build the strip afresh.
    NotificationBar {
        id: noticeBar

        objectName: "notificationBar"
        width: parent.width
        notices: deliveredNotices
        listOpen: root.noticesOpen
        onToggled: root.noticesOpen = !root.noticesOpen
    }

    // The stored appearance over everything below; a new palette builds all of it afresh, while the
    // model (launch state, selected tab) lives on.
    QuillmereAppearanceModifier {
        anchors.top: noticeBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Item {
            anchors.fill: parent

            // The gate comes from a file of its own, loaded in the background: the first frame (the
            // launch animation) waits for none of its screens, and the gate is empty until it ends.
            // Pointer handlers beneath a layer still see its taps: the gate takes none while the
            // notice of an unopened address lies over it.
            Loader {
                id: gate

                anchors.fill: parent
                asynchronous: true
                enabled: root.model.unopenedLink.address === ""
                Component.onCompleted: {
                    const file = Qt.resolvedUrl("SessionGate.qml");
                    ScreenTypes.whenLoaded(gate, file, () => gate.setSource(file, {model: root.model}));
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
                enabled: root.model.unopenedLink.address === ""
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

            // The received-alert sheet, from a file of its own made when an alert first arrives: its
            // controls' modules load in the background from the start (ScreenTypes), so that the
            // first frame waits for none of them and an alert finds them loaded. It lies above
            // every sheet, menu and picker (UrgentLayer), beneath the SOS countdown: a rider whose
            // own alert counts down must reach its Cancel first.
            UrgentLayer {
                shown: root.model.showsReceivedAlert
                level: 1
                holdsKeyboard: !root.model.showsCountdown

                Loader {
                    id: receivedAlert

                    objectName: "receivedAlertSheet"
                    anchors.fill: parent
                    enabled: root.model.unopenedLink.address === ""
                    active: root.model.showsReceivedAlert
                    Component.onCompleted: {
                        const file = Qt.resolvedUrl("ReceivedAlertSheet.qml");
                        ScreenTypes.whenLoaded(receivedAlert, file, () => receivedAlert.setSource(file, {model: root.model}));
                    }
                }
            }

            // The SOS countdown cover, above everything in the window; only the end of the
            // countdown or a sign-out takes it away.
            UrgentLayer {
                shown: root.model.showsCountdown
                level: 3

                Loader {
                    objectName: "countdownCover"
                    anchors.fill: parent
                    active: root.model.showsCountdown

                    sourceComponent: SosCountdownOverlay {
                        endsAt: root.model.countdownEndsAt
                        isFall: root.model.countdownIsFall
                        delivery: RideSafetyMonitor.delivery
                        alarmSilent: RideSafetyMonitor.alarmSilent
                        onCancel: root.model.cancelCountdown()
                    }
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

            // An outside address the system refused, with the address to open elsewhere: above the
            // screens that open addresses, the received alert's map link among them, below the
            // countdown cover, which stays within reach.
            UrgentLayer {
                shown: root.model.unopenedLink.address !== ""
                level: 2
                holdsKeyboard: !root.model.showsCountdown

                Loader {
                    objectName: "unopenedLinkAlert"
                    anchors.fill: parent
                    active: root.model.unopenedLink.address !== ""

                    sourceComponent: UnopenedLinkAlert {
                        notice: root.model.unopenedLink
                    }
                }
            }

            // A sheet or page that could not be built closed itself; this says why nothing opened.
            ToastModifier {
                objectName: "contentFailure"
                anchors.fill: parent
                z: 50
                target: ContentFailures
                property: "message"
                isError: true
            }
        }
    }

    Loader {
        objectName: "notificationCentre"
        anchors.top: noticeBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        active: root.noticesOpen

        sourceComponent: NotificationCentre {
            notices: deliveredNotices
            onCloseRequested: root.noticesOpen = false
        }
    }
}
