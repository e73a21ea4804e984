pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Moderation

// Wraps one item of reportable content (a post card, a short-video page, a comment, a message, a
// whole profile). While the signed-in rider has an open report on `key` it shows a collapsed card in
// place of the content, with a button that reveals the content for this wrapper only; revealed
// content carries a button that collapses it again. Content that was not reported passes through.
//
//     ReportedContent {
//         width: parent.width
//         key: "posts/" + post.id
//         content: Component { PostCard { ... } }
//     }
//
// A full-screen caller (the short-video pager) gives the wrapper the page's exact size.
Item {
    id: root

    // The content key (see ReportContentKey.h).
    required property string key
    // The content fills the screen; the hide button then floats over its top.
    property bool fullscreen: false
    // Builds the wrapped content; it is built only while the content shows.
    property Component content
    // The rider chose to see the reported content; belongs to this wrapper and starts false.
    property bool revealed: false
    // The content is built a piece at a time between frames rather than at once (a page the pager
    // builds ahead of a swipe): it shows once it is whole.
    property bool asynchronous: false

    // Whether the rider has an open report on the content (re-read whenever the memory changes).
    readonly property bool reported: ReportVisibility.revision >= 0 && ReportVisibility.contains(root.key)
    readonly property bool showsContent: !root.reported || root.revealed
    // The loaded content; null while collapsed.
    readonly property Item contentItem: loader.item

    // A list lets go of its delegate by ending its context at once and deleting it later: content
    // still being built in the background then lost its context and the build ended in errors (and
    // could crash). The build in flight is called off as the wrapper's context ends.
    Component.onDestruction: if (loader.status === Loader.Loading) loader.active = false

    implicitWidth: root.showsContent ? (loader.item ? loader.item.implicitWidth : 0) : 320
    implicitHeight: root.showsContent
                    ? (root.fullscreen ? (loader.item ? loader.item.implicitHeight : 0) : column.implicitHeight)
                    : card.implicitHeight

    Column {
        id: column

        width: root.width
        height: root.fullscreen ? root.height : implicitHeight
        spacing: 8
        visible: root.showsContent

        ReportedHideButton {
            visible: !root.fullscreen && root.reported
            capsule: false
            onTapped: root.revealed = false
        }

        Loader {
            id: loader

            width: root.width
            height: root.fullscreen ? root.height : (item ? item.implicitHeight : 0)
            active: root.showsContent
            asynchronous: root.asynchronous
            sourceComponent: root.content
        }
    }

    ReportedHideButton {
        x: (root.width - width) / 2
        y: 180
        visible: root.fullscreen && root.showsContent && root.reported
        capsule: true
        onTapped: root.revealed = false
    }

    Rectangle {
        id: card

        objectName: "collapsedCard"
        visible: !root.showsContent
        width: root.width
        y: root.fullscreen ? Math.max(0, (root.height - height) / 2) : 0
        implicitHeight: cardColumn.implicitHeight + 2 * 18
        height: implicitHeight
        radius: QMRadius.m
        antialiasing: true
        color: AppColor.card

        Column {
            id: cardColumn

            x: 18
            y: 18
            width: card.width - 2 * 18
            spacing: 10

            QMSymbol {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "flag.fill"
                size: QMFont.title3
                color: AppColor.paletteAccent
            }

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: Texts.localizedString("reported_collapsed_title")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.subheadline
                font.weight: Font.DemiBold
                color: AppColor.textPrimary
            }

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: Texts.localizedString("reported_collapsed_body")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.caption
                color: AppColor.textPrimary
            }

            Text {
                id: showButton

                objectName: "showButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: Texts.localizedString("reported_show")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.body
                font.weight: Font.DemiBold
                color: AppColor.paletteAccent

                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: root.revealed = true

                TapHandler {
                    onTapped: root.revealed = true
                }
            }
        }
    }

}
