pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// Body text of the report detail, full width, shown exactly as written.
Text {
    width: parent ? parent.width : 0
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    font.pixelSize: QMFont.body
    color: AppColor.textPrimary
}
