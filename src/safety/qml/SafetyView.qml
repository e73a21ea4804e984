import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Safety

// The safety hub, the ride tab's root: the way back to a running incident, the active ride or a
// quick ride start in its place, the SOS card, the emergency pass and the links to the ride
// settings, the ride log and the other safety tools, then the disclaimer and the legal links. It
// has its own navigation and keeps the status fresh while its root page is shown.
// (Without "pragma ComponentBehavior: Bound": a page's loader makes the empty page,
// which Qt 6.4 refuses for bound components.)
Item {
    id: root

    // The hub's status model, shared with every page it opens; starts from the cached status.
    readonly property SafetyViewModel vm: model
    // Asks "SOS jetzt auslösen?" once the hub lies in its window, as a tap on the SOS button does:
    // the screen pictures show the confirmation this way. False: nothing is asked.
    property bool confirmingSos: false

    SafetyViewModel {
        id: model
    }

    SafetyStatusPoller {
        vm: model
        active: root.visible && stack.depth === 1
    }

    HubIncident {
        id: shownIncident

        vm: model
    }

    SafetyActions {
        id: actions

        vm: model
    }

    // The ride tab was tapped again: back to the hub.
    function popToRoot() {
        if (stack.depth > 1)
            stack.pop(null);
    }

    function open(component: Component) {
        stack.push(component);
    }

    StackView {
        id: stack

        objectName: "safetyStack"
        anchors.fill: parent
        initialItem: hub
    }

    Component {
        id: hub

        SafetyPage {
            id: page

            readonly property var status: model.safety
            readonly property var incident: shownIncident.incident
            // While the SOS card holds the room of the alert the rider has just ended there, the quick
            // start waits: coming above the card, it would push what lies under that finger down.
            readonly property bool offersStartRide: SafetyRules.offersStartRide(page.status, RideSafetyMonitor.rideActive,
                                                                                RideSafetyMonitor.hasAlert)
                                                    && sosCard.heldHeight === 0
            // The room of the way back to the incident the rider has just ended on the SOS card, held
            // while the hub stays on screen: what lies below must not move up under the finger that
            // tapped "I am safe · Stop sharing". 0 when nothing is held.
            property real heldIncidentHeight: 0

            onVisibleChanged: if (!page.visible) page.heldIncidentHeight = 0

            title: Texts.featureText("Fahrt & Sicherheit", "Ride & safety")
            refreshable: true
            settled: model.loaded
            trailingEnabled: !model.busy
            trailingBusy: model.busy
            toastTarget: model
            onTrailingTriggered: model.startRefresh()

            // The way back to a running incident.
            Rectangle {
                id: activeIncident

                objectName: "activeIncident"
                visible: Object.keys(page.incident).length > 0
                onVisibleChanged: if (activeIncident.visible) page.heldIncidentHeight = 0
                width: parent.width
                height: incidentLabel.implicitHeight + 2 * QMSpacing.l
                radius: 16
                antialiasing: true
                color: AppColor.card

                Row {
                    id: incidentLabel

                    x: QMSpacing.l
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 2 * QMSpacing.l
                    spacing: QMSpacing.s

                    QMSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "exclamationmark.circle"
                        size: QMFont.headline
                        color: AppColor.error
                    }

                    Text {
                        width: parent.width - QMFont.headline - QMSpacing.s
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: Texts.featureText("Aktive Sicherheitsmeldung öffnen", "Open active safety alert")
                        font.pixelSize: QMFont.headline
                        font.weight: Font.DemiBold
                        color: AppColor.errorText
                    }
                }

                TapHandler {
                    onTapped: root.open(ridePage)
                }
            }

            Item {
                visible: !activeIncident.visible && height > 0
                width: parent.width
                height: page.heldIncidentHeight
            }

            // The active ride's card and the quick start share one place, the start right where the
            // card comes: the card takes the place under the finger that tapped "Start ride", and the
            // SOS card below keeps at least the room it had, so that neither the SOS button nor "Set
            // up" comes up under that finger. The room is held while the hub stays on screen.
            Item {
                id: rideSlot

                // The slot's height when "Start ride" was tapped; 0 when nothing is held.
                property real heldHeight: 0

                // Nothing shown and nothing held: no room, and the page's spacing goes with it.
                visible: page.offersStartRide || RideSafetyMonitor.rideActive || RideSafetyMonitor.rideInterrupted
                         || rideSlot.heldHeight > 0
                onVisibleChanged: if (!rideSlot.visible) rideSlot.heldHeight = 0
                width: parent.width
                height: Math.max(rideColumn.implicitHeight, rideSlot.heldHeight)

                Column {
                    id: rideColumn

                    width: parent.width
                    spacing: QMSpacing.xl

                    RideStatusCard {
                        objectName: "rideStatusCard"
                        width: parent.width
                    }

                    SafetyPrimaryStyle {
                        objectName: "hubStartRide"
                        visible: page.offersStartRide
                        width: parent.width
                        title: Texts.featureText("Fahrt starten", "Start ride")
                        enabled: !model.busy
                        // The card's "Finish" comes where the button was; the frightened taps that
                        // took a received alert away from over it start no ride.
                        turnsInPlace: true
                        onClicked: {
                            rideSlot.heldHeight = rideColumn.implicitHeight;
                            RideSafetyMonitor.beginRide();
                        }
                    }
                }
            }

            SafetySOSCard {
                id: sosCard

                objectName: "sosCard"
                width: parent.width
                vm: model
                incident: shownIncident.incident
                onStopTapped: page.heldIncidentHeight = activeIncident.visible ? activeIncident.height : 0

                Component.onCompleted: if (root.confirmingSos) Qt.callLater(sosCard.confirmTrigger)
            }

            Rectangle {
                objectName: "setUpPass"
                width: parent.width
                height: Math.max(52, setUpLabel.implicitHeight + 2 * QMSpacing.m)
                radius: QMRadius.m + 2
                antialiasing: true
                color: AppColor.brand

                Text {
                    id: setUpLabel

                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: Texts.featureText("Einrichten", "Set up")
                    font.pixelSize: QMFont.headline
                    font.weight: Font.DemiBold
                    color: AppColor.onBrand
                }

                TapHandler {
                    onTapped: root.open(passPage)
                }
            }

            Column {
                width: parent.width
                spacing: QMSpacing.s

                QMSectionHeader {
                    width: parent.width
                    title: Texts.featureText("Unterwegs", "On the road")
                }

                QMGroup {
                    x: -QMSpacing.l
                    width: parent.width + 2 * QMSpacing.l

                    Repeater {
                        model: [
                            { icon: "figure.outdoor.cycle", title: Texts.featureText("Fahrt & Sturzerkennung", "Ride & fall detection"),
                              subtitle: Texts.featureText("Fahrt starten, Sturzerkennung, Sturztest", "Start a ride, fall detection, fall test"),
                              badge: "Beta", page: ridePage },
                            { icon: "chart.xyaxis.line", title: Texts.featureText("Meine Fahrten", "My rides"),
                              subtitle: Texts.featureText("Strecke, Dauer und Geschwindigkeit", "Distance, duration and speed"),
                              badge: "", page: rideLogPage },
                            { icon: "person.2", title: Texts.featureText("Freunde-Karte", "Friends map"),
                              subtitle: Texts.featureText("Standort zeitlich begrenzt mit Freunden teilen", "Share your location with friends for a limited time"),
                              badge: "Beta", page: friendsMapPage },
                            { icon: "exclamationmark.triangle", title: Texts.featureText("Meldungen", "Reports"),
                              subtitle: Texts.featureText("Gefahren und Hindernisse – nur im Stand", "Hazards and obstacles – only while stationary"),
                              badge: "Beta", page: hazardsPage },
                            { icon: "fuelpump", title: Texts.featureText("In deiner Nähe", "Nearby"),
                              subtitle: Texts.featureText("Tankstellen und Ladestationen", "Fuel and charging stations"),
                              badge: "", page: mobilityPage }
                        ]

                        Column {
                            id: link

                            required property var modelData
                            required property int index

                            QMDivider {
                                visible: link.index > 0
                                width: link.width
                                inset: 58
                            }

                            QMListRow {
                                width: link.width
                                icon: link.modelData.icon
                                title: link.modelData.title
                                subtitle: link.modelData.subtitle
                                badge: link.modelData.badge
                                tint: AppColor.accent
                                showsChevron: true

                                TapHandler {
                                    onTapped: root.open(link.modelData.page)
                                }
                            }
                        }
                    }
                }
            }

            Text {
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: Texts.featureText("Kein Ersatz für 112. Erkennung und E-Mail-Zustellung sind nicht garantiert.",
                                        "Not a replacement for emergency services. Detection and email delivery are not guaranteed.")
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }

            LegalLinks {
                dictionary: model.postal
            }
        }
    }

    Component {
        id: ridePage

        SafetyRideView {
            vm: model
            incident: shownIncident.incident
            canGoBack: true
            onBack: stack.pop()
        }
    }

    Component {
        id: passPage

        SafetyPassView {
            vm: model
            canGoBack: true
            onBack: stack.pop()
        }
    }

    Component {
        id: rideLogPage

        RideLogView {
            canGoBack: true
            onBack: stack.pop()
        }
    }

    component SlotPage: SafetyPage {
        id: slotPage

        required property url source

        canGoBack: true
        onBack: stack.pop()

        SafetyViewSlot {
            width: parent.width
            source: slotPage.source
        }
    }

    Component {
        id: friendsMapPage

        ViewPage {
            objectName: "friendsMapPage"
            fallbackTitle: Texts.featureText("Freunde-Karte", "Friends map")
            source: "qrc:/qt/qml/Quillmere/Chat/friends/qml/FriendsMapView.qml"
        }
    }

    // A whole page of another part (with its own title bar) that this build may not have yet:
    // pushed with a way back, or an empty page with only the way back until it exists.
    component ViewPage: Item {
        id: viewPage

        required property url source
        required property string fallbackTitle

        Loader {
            id: pageLoader

            anchors.fill: parent
            Component.onCompleted: {
                if (SafetyRules.viewExists(viewPage.source))
                    ScreenTypes.whenLoaded(pageLoader, viewPage.source, () => pageLoader.setSource(viewPage.source, { canGoBack: true }));
                else
                    pageLoader.sourceComponent = emptyPage;
            }
        }

        Component {
            id: emptyPage

            SafetyPage {
                title: viewPage.fallbackTitle
                canGoBack: true
            }
        }

        Connections {
            target: pageLoader.item
            ignoreUnknownSignals: true

            function onBack() {
                stack.pop();
            }
        }
    }

    Component {
        id: hazardsPage

        ViewPage {
            objectName: "hazardsPage"
            fallbackTitle: Texts.featureText("Meldungen", "Reports")
            source: "qrc:/qt/qml/Quillmere/Hazards/qml/HazardsView.qml"
        }
    }

    Component {
        id: mobilityPage

        SlotPage {
            title: Texts.featureText("In deiner Nähe", "Nearby")
            source: "qrc:/qt/qml/Quillmere/Garage/stations/qml/MobilityMapView.qml"
        }
    }
}
