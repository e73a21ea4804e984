pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// "@name" of whoever wrote a dictionary (a reported comment, message or item), following that
// rider's record when its id is known.
UsernameLabel {
    id: root

    // {"username", "uid"} (see ReportedContentModel::authorOf).
    required property var identity

    username: root.identity.username
    uid: root.identity.uid
    font: Qt.font({ pixelSize: QMFont.subheadline, weight: Font.Bold })
    color: AppColor.textPrimary
    prefix: "@"
}
