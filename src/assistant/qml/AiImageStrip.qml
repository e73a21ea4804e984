pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Assistant

// The photos waiting to go with the next message, each with a button that takes it off.
Item {
    id: root

    required property AiChatViewModel vm

    implicitHeight: 56 + 2 * QMSpacing.s

    Row {
        x: QMSpacing.l
        y: QMSpacing.s
        spacing: QMSpacing.s

        Repeater {
            model: root.vm.images

            Item {
                id: cell

                required property int index
                required property var thumbnail

                width: 56
                height: 56

                AiPhotoThumbnail {
                    anchors.fill: parent
                    image: cell.thumbnail
                    radius: 10
                }

                Rectangle {
                    objectName: "removePhoto"
                    x: parent.width - width + 4
                    y: -4
                    width: 20
                    height: 20
                    radius: 10
                    color: AppColor.onAccent

                    Accessible.role: Accessible.Button
                    Accessible.name: Texts.featureText("Foto entfernen", "Remove photo")
                    Accessible.onPressAction: root.vm.removeImage(cell.index)

                    QMSymbol {
                        anchors.centerIn: parent
                        name: "xmark.circle.fill"
                        size: 20
                        color: AppColor.accent
                        cutColor: AppColor.onAccent
                    }

                    TapHandler {
                        onTapped: root.vm.removeImage(cell.index)
                    }
                }
            }
        }
    }
}
