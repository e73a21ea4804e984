import QtQuick
import Quillmere.Design

// The friends' shared positions on the shared map: one marker with the friend's handle per pin, and
// the region the friends map's state chose.
//
// The file runs without "pragma ComponentBehavior: Bound": the map makes the marker delegate itself,
// and Qt 6.4 refuses to create a bound component outside the file's own context.
QMMapView {
    id: map

    // The pins (maps with "latitude", "longitude" and "username").
    property var pins: []
    // "latitude", "longitude" (centre), "latitudeSpan", "longitudeSpan" in degrees.
    property var region: ({})

    function follow() {
        if (map.region.latitude !== undefined)
            map.showRegion(map.region.latitude, map.region.longitude, map.region.latitudeSpan, map.region.longitudeSpan);
    }

    objectName: "friendsMap"
    annotations: map.pins
    onRegionChanged: map.follow()
    Component.onCompleted: map.follow()

    delegate: Component {
        Column {
            id: marker

            property var placement

            objectName: "friendMarker"
            spacing: 2

            QMSymbol {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "person.circle.fill"
                size: QMFont.title
                color: AppColor.accent
            }

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: handle.implicitWidth + 12
                height: handle.implicitHeight + 4
                radius: height / 2
                color: Qt.rgba(0, 0, 0, 0.6)

                Text {
                    id: handle

                    anchors.centerIn: parent
                    text: marker.placement ? "@" + marker.placement.annotation.username : ""
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.caption2
                    font.weight: Font.DemiBold
                    color: "white"
                }
            }
        }
    }
}
