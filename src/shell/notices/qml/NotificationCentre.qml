pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Shell

// The list of delivered notifications, open below the desktop's top strip over whatever the app
// shows, as a phone's notification list lies over every app. A tap on a notification opens what it
// is about and closes the list; a tap beside the list, or Escape, closes it.
Item {
    id: root

    required property DeliveredNotifications notices

    signal closeRequested()

    implicitWidth: 390
    implicitHeight: 600

    QMScrim {
        anchors.fill: parent
        onTapped: root.closeRequested()
    }

    // Escape closes it too, wherever the keyboard is, also over a screen with an Escape of its own
    // (the list lies above it).
    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: root.closeRequested()
        onActivatedAmbiguously: root.closeRequested()
    }

    QMCard {
        id: card

        x: QMSpacing.s
        y: QMSpacing.s
        width: root.width - 2 * QMSpacing.s
        height: Math.min(content.implicitHeight, root.height - 2 * QMSpacing.s)
        padding: 0
        // It lies over any screen: that screen's text would run through the notifications' own.
        solidWithoutBlur: true

        // A tap on the card beside a notification leaves the list open.
        QMPressBarrier {
            width: card.width
            height: card.height
        }

        Flickable {
            width: card.width
            height: card.height
            contentHeight: content.implicitHeight
            interactive: contentHeight > height
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: content

                width: parent.width
                topPadding: QMSpacing.m
                bottomPadding: QMSpacing.s

                Text {
                    x: QMSpacing.l
                    width: parent.width - 2 * QMSpacing.l
                    bottomPadding: QMSpacing.s
                    text: Texts.featureText("Mitteilungen", "Notifications")
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.headline
                    font.weight: Font.DemiBold
                    color: AppColor.textPrimary
                }

                Text {
                    objectName: "noNotifications"
                    x: QMSpacing.l
                    width: parent.width - 2 * QMSpacing.l
                    bottomPadding: QMSpacing.m
                    visible: root.notices.count === 0
                    text: Texts.featureText("Keine Mitteilungen.", "No notifications.")
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.subheadline
                    color: AppColor.textSecondary
                }

                Repeater {
                    model: root.notices.notifications

                    Item {
                        id: entry

                        required property var modelData
                        required property int index

                        width: content.width
                        height: row.implicitHeight + divider.height

                        QMDivider {
                            id: divider

                            width: parent.width
                            inset: 58
                            visible: entry.index > 0
                        }

                        QMListRow {
                            id: row

                            objectName: "notification"
                            y: divider.height
                            width: parent.width
                            icon: entry.modelData.safety ? "exclamationmark.triangle" : "bell"
                            tint: entry.modelData.safety ? AppColor.error : AppColor.accent
                            title: entry.modelData.title
                            subtitle: entry.modelData.body
                            // A safety notice says how to stop a false alarm in its last line: it
                            // is never cut.
                            subtitleLines: entry.modelData.safety ? 0 : 2
                            showsChevron: true
                        }

                        TapHandler {
                            onTapped: {
                                root.notices.open(entry.modelData.identifier);
                                root.closeRequested();
                            }
                        }
                    }
                }
            }
        }
    }
}
