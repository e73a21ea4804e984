import QtQuick
import Quillmere.Chat
import Quillmere.Design

// The card of a chat message with a position: a small fixed map with a red marker over a row with
// the location symbol and the label. A tap anywhere opens the position in the maps application.
//
// The file runs without "pragma ComponentBehavior: Bound": the map makes the marker delegate itself,
// and Qt 6.4 refuses to create a bound component outside the file's own context.
Rectangle {
    id: root

    // The shared position in degrees.
    required property double lat
    required property double lng
    // The text of the lower row.
    required property string label

    implicitWidth: 240
    implicitHeight: map.height + labelRow.height
    radius: QMRadius.l
    antialiasing: true
    color: AppColor.surface
    clip: true

    Accessible.role: Accessible.Link
    Accessible.name: root.label
    Accessible.onPressAction: SharedLocationOpener.open(root.lat, root.lng)

    QMMapView {
        id: map

        objectName: "bubbleMap"
        width: root.width
        height: 120
        // The card's own clip is square: the map cuts its top corners to the card's.
        cornerRadius: root.radius
        roundsTopOnly: true
        interactive: false
        enabled: false
        annotations: [ { latitude: root.lat, longitude: root.lng } ]
        Component.onCompleted: map.showRegion(root.lat, root.lng, 0.01, 0.01)

        delegate: Component {
            Rectangle {
                property var placement

                objectName: "bubbleMarker"
                width: 16
                height: 16
                radius: 8
                color: AppColor.error
                border.color: "white"
                border.width: 2
            }
        }
    }

    Item {
        id: labelRow

        anchors.top: map.bottom
        width: root.width
        height: Math.max(symbol.height, labelText.implicitHeight) + 16

        QMSymbol {
            id: symbol

            x: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "location.fill"
            size: QMFont.subheadline
            color: AppColor.accent
        }

        Text {
            id: labelText

            anchors.left: symbol.right
            anchors.leftMargin: 6
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: QMFont.subheadline
            color: AppColor.textPrimary
        }
    }

    TapHandler {
        onTapped: SharedLocationOpener.open(root.lat, root.lng)
    }
}
