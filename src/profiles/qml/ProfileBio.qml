pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Profiles

// A rider's bio in a profile header: the text as written, in full, with its web links tappable in
// the palette's accent colour. Markup in a bio is shown as text (ProfileBioText escapes it).
//
//     ProfileBio { width: parent.width; text: vm.bio }
Text {
    id: root

    // The bio as the rider wrote it.
    property string bioText

    readonly property ProfileBioText formatter: ProfileBioText {
        text: root.bioText
    }

    text: root.formatter.markup
    textFormat: Text.StyledText
    wrapMode: Text.Wrap
    font.pixelSize: QMFont.subheadline
    color: AppColor.textPrimary
    linkColor: AppColor.paletteAccent
    onLinkActivated: link => root.formatter.open(link)

    HoverHandler {
        enabled: root.hoveredLink !== ""
        cursorShape: Qt.PointingHandCursor
    }
}
