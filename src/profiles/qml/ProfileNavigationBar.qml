pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The inline bar of a profile page: the title and, on a pushed page, the way back; an optional
// trailing item (the list's privacy button) sits at its end.
Item {
    id: root

    property string title
    property bool canGoBack: true
    default property alias trailing: trailingSlot.data

    signal back()

    implicitHeight: 44 + QMSpacing.s

    // Centred between the back button and the trailing slot, and no narrower than they leave.
    Text {
        anchors.centerIn: parent
        width: root.width - 2 * (QMSpacing.s + 44 + QMSpacing.xs)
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
        visible: root.canGoBack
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
