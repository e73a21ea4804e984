import QtQuick
import Quillmere.Design

// One earlier chat in the history. A swipe to the leading side reveals Delete behind the row: let go
// past half the button and the button stays revealed for a tap, let go past most of the row and the
// chat is deleted at once; both without confirmation. A tap on the row opens the chat, or closes a
// revealed button first.
Item {
    id: row

    required property string title
    required property bool closed

    signal openRequested()
    signal deleteRequested()

    // How far the row lies to the leading side, in pixels (0 closed, -width fully swiped).
    property real offset: 0
    readonly property real actionWidth: 88
    // A swipe let go beyond this share of the row deletes.
    readonly property real fullSwipe: 0.6

    function settle(to) {
        settling.to = to;
        settling.restart();
    }

    implicitHeight: face.implicitHeight

    Rectangle {
        objectName: "swipeDelete"
        anchors.right: parent.right
        width: -row.offset
        height: row.height
        visible: row.offset < 0
        clip: true
        // The plain error colour is too light for white text.
        color: AppColor.signalFill

        Accessible.role: Accessible.Button
        Accessible.name: deleteLabel.text
        Accessible.onPressAction: row.deleteRequested()

        // The label sits in the button's width at the leading edge of the revealed area, so that it
        // follows the finger on a full swipe.
        Row {
            x: (row.actionWidth - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            QMSymbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "trash"
                size: QMFont.subheadline
                color: AppColor.onMedia
            }

            Text {
                id: deleteLabel

                anchors.verticalCenter: parent.verticalCenter
                text: Texts.featureText("Löschen", "Delete")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.caption
                font.weight: Font.DemiBold
                color: AppColor.onMedia
            }
        }

        TapHandler {
            onTapped: {
                row.settle(0);
                row.deleteRequested();
            }
        }
    }

    Rectangle {
        id: face

        x: row.offset
        width: row.width
        height: row.height
        // On whole pixels, so that each row's hairline falls on one.
        implicitHeight: Math.ceil(texts.implicitHeight) + 2 * QMSpacing.m
        color: AppColor.background

        Column {
            id: texts

            anchors.verticalCenter: parent.verticalCenter
            x: QMSpacing.l
            width: parent.width - 2 * QMSpacing.l
            spacing: 2

            Text {
                width: parent.width
                text: row.title !== "" ? row.title : "Chat"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: QMFont.body
                color: AppColor.textPrimary
            }

            Text {
                visible: row.closed
                text: Texts.featureText("Voll", "Full")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }
        }

        // Its own height above the edge: on a screen of one pixel a point, a hairline on the edge
        // is drawn on the pixel below it, which the next row covers.
        QMDivider {
            anchors.bottom: parent.bottom
            anchors.bottomMargin: height
            width: parent.width
        }

        Accessible.role: Accessible.Button
        Accessible.name: row.title !== "" ? row.title : "Chat"
        Accessible.onPressAction: row.openRequested()

        TapHandler {
            onTapped: {
                if (row.offset < 0)
                    row.settle(0);
                else
                    row.openRequested();
            }
        }
    }

    // Horizontal only: a vertical drag scrolls the list.
    DragHandler {
        id: swipe

        property real startOffset: 0

        target: null
        yAxis.enabled: false
        onActiveChanged: {
            if (active) {
                settling.stop();
                startOffset = row.offset;
                return;
            }
            if (row.offset < -row.fullSwipe * row.width) {
                row.offset = -row.width;
                row.settle(0);
                row.deleteRequested();
            } else {
                row.settle(row.offset < -row.actionWidth / 2 ? -row.actionWidth : 0);
            }
        }
        onTranslationChanged: {
            if (active)
                row.offset = Math.max(-row.width, Math.min(0, startOffset + translation.x));
        }
    }

    NumberAnimation {
        id: settling

        target: row
        property: "offset"
        duration: 180
        easing.type: Easing.OutCubic
    }
}
