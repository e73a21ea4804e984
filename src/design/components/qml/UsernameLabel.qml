pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design

// A rider's name next to content: the display name or the username with the verified and the
// time-limited green mark, and on request a second line with the "@" handle. Given `uid`, it follows
// the rider's document "users/{uid}" while it is visible, so a renamed or newly verified rider shows
// correctly in every list. Names are shown exactly as written, never as markup.
Item {
    id: root

    // The rider's username as the caller knows it.
    property string username
    // The verified mark as the caller knows it.
    property bool isVerified: false
    // Font of the name line.
    property font font: Qt.font({ pixelSize: QMFont.body, weight: Font.DemiBold })
    // Colour of the name line; the handle line uses it at 60 % opacity.
    property color color: AppColor.textPrimary
    // Put before the username when it shows without a handle line: "" or "@".
    property string prefix
    // The rider's id; empty for none (the label then never touches the backend).
    property string uid
    // The display name as the caller knows it; empty for none.
    property string displayName
    // Show the username as handle (second line, and in the name line without a display name).
    property bool showHandle: false
    // End of the green mark as the caller knows it, in milliseconds since 1970; 0 for none.
    property double greenBadgeUntilEpochMillis: 0

    // The room the marks take after the name, with their gap.
    readonly property real marksWidth: marks.visible ? marks.implicitWidth + nameRow.spacing : 0

    implicitWidth: Math.max(nameText.implicitWidth + marksWidth, handleLine.visible ? handleLine.implicitWidth : 0)
    implicitHeight: nameRow.implicitHeight + (handleLine.visible ? handleLine.implicitHeight : 0)

    UsernameLabelModel {
        id: model

        username: root.username
        isVerified: root.isVerified
        prefix: root.prefix
        uid: root.uid
        displayName: root.displayName
        showHandle: root.showHandle
        greenBadgeUntilEpochMillis: root.greenBadgeUntilEpochMillis
        active: root.visible
    }

    Row {
        id: nameRow

        width: root.width
        spacing: 5

        Text {
            id: nameText

            objectName: "nameLine"
            anchors.verticalCenter: parent.verticalCenter
            // The name gives way before the marks: it is cut at its end, the marks keep their size.
            width: Math.max(0, Math.min(implicitWidth, root.width - root.marksWidth))
            text: model.nameText
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font: root.font
            color: root.color
        }

        Row {
            id: marks

            anchors.verticalCenter: parent.verticalCenter
            visible: model.showsVerified || model.showsGreen
            spacing: 5

            VerifiedBadge {
                objectName: "verifiedMark"
                size: 16
                visible: model.showsVerified
            }

            VerifiedBadge {
                objectName: "greenMark"
                size: 16
                green: true
                visible: model.showsGreen
            }
        }
    }

    Text {
        id: handleLine

        objectName: "handleLine"
        anchors.top: nameRow.bottom
        width: root.width
        visible: model.showsHandleLine
        text: "@" + model.handleText
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        font.pixelSize: QMFont.caption
        color: Qt.rgba(root.color.r, root.color.g, root.color.b, root.color.a * 0.6)
    }
}
