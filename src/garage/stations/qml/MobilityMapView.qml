pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Garage
import Quillmere.Safety

// The stations map's content, for a scrolling page that gives it its title ("In deiner Nähe"): the
// active vehicle, the choice between fuel and charging (preset from the vehicle), the note on what
// the search uses until the first search, the search button, and after a successful search the map,
// the source line and a card per station that opens it in the maps application. Leaving the screen
// ends a running search.
Column {
    id: root

    // The stations search, owned by the view.
    readonly property MobilityViewModel vm: model
    // The rider has tapped the search button on this screen.
    property bool consent: false
    // What the map marks each station with, following the choice at once.
    readonly property string markerSymbol: root.vm.electric ? "bolt.circle.fill" : "fuelpump.circle.fill"
    // Starts a search as soon as the view is shown, as a tap on the button would (the screen
    // pictures use it).
    property bool searchesOnShow: false

    spacing: 18

    MobilityViewModel {
        id: model
    }

    Component.onCompleted: {
        root.vm.startConfigure();
        if (root.searchesOnShow) {
            root.consent = true;
            root.vm.load();
        }
    }
    Component.onDestruction: root.vm.cancel()
    onVisibleChanged: if (!root.visible) root.vm.cancel()

    Row {
        objectName: "vehicleLabel"
        visible: root.vm.vehicle !== ""
        spacing: QMSpacing.xs

        QMSymbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "bicycle"
            size: QMFont.subheadline
            color: AppColor.textSecondary
        }

        Text {
            width: Math.min(implicitWidth, root.width - QMFont.subheadline - QMSpacing.xs)
            text: root.vm.vehicle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: QMFont.subheadline
            color: AppColor.textSecondary
        }
    }

    // Fuel or charging; switching changes the next search and the markers, not the shown list.
    Rectangle {
        objectName: "kindPicker"
        width: root.width
        height: 36
        radius: 9
        color: AppColor.surfaceMuted
        enabled: !root.vm.busy
        opacity: enabled ? 1 : 0.5

        Accessible.role: Accessible.PageTabList
        Accessible.name: Texts.featureText("Stationen", "Stations")

        Row {
            anchors.fill: parent
            anchors.margins: 2

            Repeater {
                model: [false, true]

                Rectangle {
                    id: segment

                    required property bool modelData
                    readonly property bool chosen: root.vm.electric === segment.modelData

                    width: (root.width - 4) / 2
                    height: parent.height
                    radius: 7
                    color: segment.chosen ? AppColor.card : "transparent"

                    Accessible.role: Accessible.PageTab
                    Accessible.name: segmentLabel.text
                    Accessible.checked: segment.chosen
                    Accessible.onPressAction: root.vm.electric = segment.modelData

                    Text {
                        id: segmentLabel

                        anchors.centerIn: parent
                        width: parent.width - 2 * QMSpacing.s
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: segment.modelData ? Texts.featureText("Laden", "Charging")
                                                : Texts.featureText("Tankstellen", "Fuel")
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.footnote
                        font.weight: segment.chosen ? Font.DemiBold : Font.Normal
                        color: AppColor.textPrimary
                    }

                    TapHandler {
                        onTapped: root.vm.electric = segment.modelData
                    }
                }
            }
        }
    }

    Text {
        objectName: "consentHint"
        visible: !root.consent
        width: root.width
        wrapMode: Text.Wrap
        text: Texts.featureText("Die Umgebungssuche verwendet deinen Standort und die mitgelieferte Stationsliste. Eine passende Steckdose und freien Zugang bitte vor Ort prüfen.",
                                "Nearby search uses your location and the built-in station list. Check socket compatibility and access before charging.")
        textFormat: Text.PlainText
        font.pixelSize: QMFont.subheadline
        color: AppColor.textSecondary
    }

    SafetyPrimaryStyle {
        objectName: "searchButton"
        width: root.width
        enabled: !root.vm.busy
        symbol: "location.fill"
        title: root.vm.busy ? Texts.featureText("Suche läuft …", "Searching …")
                            : Texts.featureText("In meiner Nähe suchen", "Search nearby")
        onClicked: {
            root.consent = true;
            root.vm.load();
        }
    }

    Column {
        objectName: "results"
        visible: root.consent && root.vm.searched
        width: root.width
        spacing: 18

        // The searched region with one marker per station.
        StationsMap {
            width: parent.width
            height: 340
            cornerRadius: QMRadius.l
            stations: root.vm.stations
            region: root.vm.region
            markerSymbol: root.markerSymbol
        }

        Text {
            objectName: "attribution"
            width: parent.width
            wrapMode: Text.Wrap
            text: root.vm.attribution
            textFormat: Text.PlainText
            font.pixelSize: QMFont.caption
            color: AppColor.textSecondary
        }

        Text {
            objectName: "noStations"
            visible: root.vm.stations.length === 0
            width: parent.width
            wrapMode: Text.Wrap
            text: Texts.featureText("Keine Stationen in deiner Nähe gefunden.", "No nearby stations found.")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.body
            color: AppColor.textPrimary
        }

        Repeater {
            model: root.vm.stations

            FeatureCard {
                id: card

                required property var modelData
                required property int index

                width: root.width
                title: card.modelData.name

                Column {
                    width: parent.width
                    spacing: QMSpacing.xs

                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: card.modelData.address
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.subheadline
                        color: AppColor.textSecondary
                    }

                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: card.modelData.detail
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.caption
                        color: AppColor.textSecondary
                    }

                    Item {
                        objectName: "openInMaps"
                        width: openRow.implicitWidth
                        height: Math.max(40, openRow.implicitHeight)

                        Accessible.role: Accessible.Button
                        Accessible.name: openLabel.text
                        Accessible.onPressAction: root.vm.openInMaps(card.index)

                        Row {
                            id: openRow

                            anchors.verticalCenter: parent.verticalCenter
                            spacing: QMSpacing.xs

                            Text {
                                id: openLabel

                                text: Texts.featureText("In Karten öffnen", "Open in Maps")
                                textFormat: Text.PlainText
                                font.pixelSize: QMFont.subheadline
                                font.weight: Font.DemiBold
                                color: AppColor.accent
                            }

                            QMSymbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "arrow.up.right"
                                size: QMFont.subheadline
                                weight: Font.DemiBold
                                color: AppColor.accent
                            }
                        }

                        TapHandler {
                            onTapped: root.vm.openInMaps(card.index)
                        }
                    }
                }
            }
        }
    }

    ToastModifier {
        parent: root.Overlay.overlay
        anchors.fill: parent
        target: root.vm
        property: "message"
    }
}
