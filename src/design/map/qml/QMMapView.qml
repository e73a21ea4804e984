import QtQuick
import Quillmere.Design

// The shared map: raster tiles from the address in the setting "quillmere.mapTileAddress" (none by
// default), or a plain background with a graticule without tiles or network; annotations drawn by the
// caller's delegates, near ones gathered into clusters when `clusterRadius` is set; the rider's
// position dot; panning with a finger or the mouse, pinch and wheel zoom.
//
//     QMMapView {
//         width: parent.width; height: 300
//         annotations: model.reports            // maps or objects with "latitude" and "longitude"
//         delegate: Component {
//             Rectangle {
//                 property var placement         // set by the map: see below
//                 width: 24; height: 24; radius: 12
//             }
//         }
//         Component.onCompleted: showRegion(51.1, 10.4, 8, 8)
//     }
//
// A delegate (and a cluster delegate) is centred on its position and gets `placement`:
// {annotation (the first member), count, index and indices (into `annotations`), latitude,
// longitude}. Without a `clusterDelegate` a cluster shows a round count badge that zooms in on tap.
// (Without "pragma ComponentBehavior: Bound": the count badge is made by the annotations' loaders,
// which Qt 6.4 refuses for bound components.)
Item {
    id: root

    // The annotations; see MapSurface.annotations.
    property alias annotations: surface.annotations
    // Draws one annotation; null draws nothing for single annotations.
    property Component delegate: null
    // Draws a cluster of two or more; null: the count badge.
    property Component clusterDelegate: null
    // Pixels under which annotations gather into a cluster; 0 never clusters.
    property alias clusterRadius: surface.clusterRadius
    // Panning and zooming by the rider; false keeps the view where the code puts it.
    property bool interactive: true
    // The rider's position dot.
    property alias showsUserPosition: surface.showsUserPosition
    property alias userLatitude: surface.userLatitude
    property alias userLongitude: surface.userLongitude
    // The region shown now; see MapSurface.visibleRegion.
    readonly property alias visibleRegion: surface.visibleRegion
    // The tile template in use (from the setting unless set); empty: the offline background.
    property alias tileAddress: surface.tileAddress
    // The map is cut to a rounded rectangle of this radius (0: square); see MapSurface.cornerRadius.
    property alias cornerRadius: surface.cornerRadius
    property alias roundsTopOnly: surface.roundsTopOnly
    // The drawing item, for pointFor() and coordinateAt().
    readonly property alias surface: surface

    function showRegion(centerLatitude: real, centerLongitude: real, latitudeSpan: real, longitudeSpan: real) {
        surface.showRegion(centerLatitude, centerLongitude, latitudeSpan, longitudeSpan);
    }

    // False (the view stays) when no coordinate has a position.
    function fitCoordinates(coordinates: var): bool {
        return surface.fitCoordinates(coordinates);
    }

    clip: true

    MapSurface {
        id: surface

        anchors.fill: parent
        backgroundColor: AppColor.surface
        graticuleColor: AppColor.textSecondary
        userColor: AppColor.paletteAccent
    }

    DragHandler {
        id: drag

        property point last

        enabled: root.interactive
        target: null
        onActiveChanged: drag.last = drag.centroid.position
        onCentroidChanged: {
            if (!drag.active)
                return;
            const now = drag.centroid.position;
            surface.panBy(now.x - drag.last.x, now.y - drag.last.y);
            drag.last = now;
        }
    }

    PinchHandler {
        id: pinch

        property real lastScale: 1

        enabled: root.interactive
        target: null
        onActiveChanged: pinch.lastScale = 1
        onActiveScaleChanged: {
            surface.zoomAround(pinch.activeScale / pinch.lastScale, pinch.centroid.position);
            pinch.lastScale = pinch.activeScale;
        }
    }

    WheelHandler {
        enabled: root.interactive
        target: null
        onWheel: event => surface.zoomAround(Math.pow(2, event.angleDelta.y / 480), point.position)
    }

    Repeater {
        model: surface.placements

        Item {
            id: placed

            required property var modelData
            readonly property point at: surface.viewRevision >= 0
                ? surface.pointFor(placed.modelData.latitude, placed.modelData.longitude) : Qt.point(0, 0)

            x: placed.at.x
            y: placed.at.y
            z: placed.modelData.count > 1 ? 1 : 0

            Loader {
                x: -width / 2
                y: -height / 2
                sourceComponent: placed.modelData.count > 1
                    ? (root.clusterDelegate ? root.clusterDelegate : countBadge)
                    : root.delegate
                onLoaded: item.placement = placed.modelData
            }
        }
    }

    Component {
        id: countBadge

        Rectangle {
            id: badge

            property var placement

            objectName: "mapCluster"
            width: Math.max(32, countText.implicitWidth + 16)
            height: 32
            radius: 16
            color: AppColor.paletteAccent
            border.color: AppColor.onMedia
            border.width: 2

            Text {
                id: countText

                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: badge.placement ? String(badge.placement.count) : ""
                font.pixelSize: QMFont.footnote
                font.weight: Font.DemiBold
                color: AppColor.onAccent
            }

            TapHandler {
                onTapped: surface.zoomAround(2, surface.pointFor(badge.placement.latitude, badge.placement.longitude))
            }
        }
    }
}
