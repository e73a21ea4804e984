pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// Secondary caption text of the moderation cards, shown exactly as written.
Text {
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font.pixelSize: QMFont.caption
    color: AppColor.textSecondary
}
