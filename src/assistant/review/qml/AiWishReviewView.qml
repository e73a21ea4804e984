pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Assistant

// The review of the weekly suggestions ("Vorschläge prüfen"): a card per open suggestion with the
// rider, the server's category, score and summary and the rider's own text, to approve or reject.
// One decision runs at a time, and a card leaves the list only once the server confirmed it. Which
// riders reach it is the menu's decision; the backend checks the role again. Pushed under its
// host's bar, which shows `title`. The list loads each time the screen comes into view.
Item {
    id: root

    // The screen's state: a fresh one unless the host hands one over (the screen pictures do).
    property AiWishReviewViewModel model: AiWishReviewViewModel {}
    readonly property AiWishReviewViewModel vm: root.model
    // The navigation title, shown inline by the host.
    readonly property string title: Texts.featureText("Vorschläge prüfen", "Review suggestions")

    Component.onCompleted: if (root.visible) root.vm.startRefresh()
    onVisibleChanged: if (root.visible) root.vm.startRefresh()

    // One suggestion: who sent it, the assessment, the text, and the two decisions.
    component AiWishReviewCard: Rectangle {
        id: card

        // The suggestion's roles: id, user, category, score, summary, text, imageCount.
        required property var model
        // This card's decision is in flight.
        property bool busy
        // No decision is in flight on any card.
        property bool decisionsOpen: true

        signal decided(bool approve)

        height: lines.implicitHeight + 2 * QMSpacing.l
        radius: QMRadius.m
        color: AppColor.card

        Column {
            id: lines

            x: QMSpacing.l
            y: QMSpacing.l
            width: card.width - 2 * QMSpacing.l
            spacing: QMSpacing.s

            Text {
                objectName: "cardTitle"
                width: parent.width
                text: card.model.user + " · " + card.model.category + " · " + card.model.score + "/10"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.headline
                font.weight: Font.DemiBold
                color: AppColor.textPrimary
            }

            Text {
                width: parent.width
                text: card.model.summary
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.subheadline
                color: AppColor.accent
            }

            Text {
                width: parent.width
                text: card.model.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.footnote
                color: AppColor.textPrimary
            }

            Text {
                objectName: "screenshotLine"
                width: parent.width
                visible: card.model.imageCount >= 1
                text: card.model.imageCount + Texts.featureText(" Screenshot(s) wurden ausgewertet, aber nicht gespeichert.",
                                                          " screenshot(s) were evaluated but not stored.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }

            Row {
                width: parent.width
                spacing: QMSpacing.l

                QuillmereSecondaryButton {
                    objectName: "rejectButton"
                    width: (parent.width - parent.spacing) / 2
                    // A key of its own: the chat's "Ablehnen" reads "Decline" in English.
                    title: "ai_wish_review_reject"
                    isDestructive: true
                    isEnabled: card.decisionsOpen && !card.busy
                    onAction: card.decided(false)
                }

                QuillmereSecondaryButton {
                    objectName: "approveButton"
                    width: (parent.width - parent.spacing) / 2
                    title: Texts.featureText("Zustimmen", "Approve")
                    isEnabled: card.decisionsOpen && !card.busy
                    onAction: card.decided(true)
                }
            }
        }
    }

    QMBackdrop {
        anchors.fill: parent
    }

    Flickable {
        id: scroller

        anchors.fill: parent
        contentWidth: width
        contentHeight: page.implicitHeight + 2 * QMSpacing.l
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollIndicator.vertical: ScrollIndicator {}

        Column {
            id: page

            x: QMSpacing.l
            y: QMSpacing.l
            width: scroller.width - 2 * QMSpacing.l
            spacing: 14

            Text {
                objectName: "errorText"
                width: parent.width
                visible: root.vm.error !== ""
                text: root.vm.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.footnote
                color: AppColor.errorText
            }

            Item {
                width: parent.width
                height: spinner.implicitHeight
                visible: root.vm.loading

                QMActivityIndicator {
                    id: spinner

                    objectName: "loadingIndicator"
                    anchors.horizontalCenter: parent.horizontalCenter
                    color: AppColor.accent
                }
            }

            Text {
                objectName: "emptyText"
                width: parent.width
                visible: !root.vm.loading && root.vm.items.count === 0
                text: Texts.featureText("Keine offenen Vorschläge.", "No open suggestions.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.body
                color: AppColor.textSecondary
            }

            Repeater {
                model: root.vm.items

                AiWishReviewCard {
                    id: reviewCard

                    objectName: "reviewCard"
                    width: page.width
                    busy: root.vm.busyId === reviewCard.model.id
                    decisionsOpen: root.vm.busyId === ""
                    onDecided: approve => root.vm.startDecide(reviewCard.model.id, approve)
                }
            }

            Text {
                objectName: "reloadButton"
                text: Texts.featureText("Neu laden", "Reload")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.footnote
                color: AppColor.accent
                Accessible.role: Accessible.Button
                Accessible.name: text

                TapHandler {
                    onTapped: root.vm.startRefresh()
                }
            }
        }
    }
}
