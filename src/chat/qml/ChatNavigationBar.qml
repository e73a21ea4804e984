pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The inline bar of a chat page: the way back, the title and an optional trailing item.
Item {
    id: root

    // Empty shows no title.
    property string title
    default property alias trailing: trailingSlot.data

    signal back()

    implicitHeight: 44 + QMSpacing.s

    Text {
        anchors.centerIn: parent
        // Centred between the back button and the trailing item, each 44 wide at QMSpacing.s from
        // the edge, with the same gap again on the inside.
        width: root.width - 2 * (QMSpacing.s + 44 + QMSpacing.s)
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: root.title
        font.pixelSize: QMFont.headline
        font.weight: Font.DemiBold
        color: AppColor.textPrimary
    }

    Item {
        objectName: "backButton"
        x: QMSpacing.s
        width: 44
        height: parent.height

        Accessible.role: Accessible.Button
        Accessible.name: Texts.featureText("Zurück", "Back")
        Accessible.onPressAction: root.back()

        QMSymbol {
            anchors.centerIn: parent
            name: "chevron.right"
            rotation: 180
            size: QMFont.title3
            weight: Font.DemiBold
            color: AppColor.paletteAccent
        }

        TapHandler {
            onTapped: root.back()
        }
    }

    Item {
        id: trailingSlot

        anchors.right: parent.right
        anchors.rightMargin: QMSpacing.s
        width: 44
        height: parent.height
    }
}
