import QtQuick
import Quillmere.Design

// The stations on the shared map: the searched region, one marker per station.
//
// The file runs without "pragma ComponentBehavior: Bound": the map makes the marker delegate itself,
// and Qt 6.4 refuses to create a bound component outside the file's own context.
QMMapView {
    id: map

    // The stations as the stations' view model lists them (maps with "latitude" and "longitude").
    property var stations: []
    // The region to show: "latitude", "longitude" (centre), "latitudeSpan", "longitudeSpan".
    property var region: ({})
    // The symbol each marker shows.
    property string markerSymbol

    function follow() {
        if (map.region.latitude !== undefined)
            map.showRegion(map.region.latitude, map.region.longitude, map.region.latitudeSpan, map.region.longitudeSpan);
    }

    objectName: "stationsMap"
    annotations: map.stations
    onRegionChanged: map.follow()
    Component.onCompleted: map.follow()

    delegate: Component {
        Rectangle {
            id: marker

            property var placement

            objectName: "stationMarker"
            width: symbol.width + 2 * 5
            height: width
            radius: width / 2
            // A black disc keeps the accent symbol readable on any tile in either appearance; the
            // symbol's cut-out mark shows the disc.
            color: "black"

            QMSymbol {
                id: symbol

                anchors.centerIn: parent
                name: map.markerSymbol
                size: QMFont.title
                color: AppColor.accent
                cutColor: marker.color
            }
        }
    }
}
