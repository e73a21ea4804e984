pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// The small upper-case caption above a group, close above it.
Text {
    id: root

    // Shown in capital letters, whatever case it is given in.
    required property string title

    // A locale-independent mapping, so that "i" is "I" on every device.
    text: root.title.toUpperCase()
    textFormat: Text.PlainText
    font.pixelSize: QMFont.caption
    font.weight: Font.DemiBold
    font.letterSpacing: 0.4
    color: AppColor.textSecondary
    horizontalAlignment: Text.AlignLeft
    wrapMode: Text.Wrap
    leftPadding: QMSpacing.l
    rightPadding: QMSpacing.l
    topPadding: QMSpacing.l
    bottomPadding: QMSpacing.xs
    Accessible.role: Accessible.Heading
}
