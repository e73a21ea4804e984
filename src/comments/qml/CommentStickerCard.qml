pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Comments

// The sticker of a sticker comment: a built-in sticker as its title in the accent colour, any other
// as its picture (120 points square), or a short note when its address cannot be found. A GIF
// service sticker carries the service's attribution below, also below the note.
Column {
    id: root

    required property string stickerId
    required property string title

    spacing: QMSpacing.xs

    StickerAddress {
        id: address

        stickerId: root.stickerId
    }

    Text {
        objectName: "builtInTitle"
        visible: address.kind === "builtIn"
        text: root.title
        textFormat: Text.PlainText
        font.pixelSize: QMFont.headline
        font.weight: Font.DemiBold
        color: AppColor.accent
    }

    RemoteSticker {
        visible: address.kind !== "builtIn" && !address.failed
        width: visible ? 120 : 0
        height: visible ? 120 : 0
        url: address.url
    }

    Text {
        objectName: "unavailable"
        visible: address.kind !== "builtIn" && address.failed
        text: Texts.featureText("Sticker nicht verfügbar", "Sticker unavailable")
        textFormat: Text.PlainText
        font.pixelSize: QMFont.footnote
        color: AppColor.textSecondary
    }

    Text {
        objectName: "attribution"
        visible: address.kind === "giphy"
        text: Texts.localizedString("Powered by GIPHY")
        textFormat: Text.PlainText
        font.pixelSize: QMFont.caption2
        color: AppColor.textSecondary
    }
}
