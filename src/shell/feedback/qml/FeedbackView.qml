pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Accounts
import Quillmere.Shell

// The feedback tab: every rider writes a text, picks a category and sends it; the administrator
// also gets the inbox of all feedback below the form, with buttons to mark an entry read or archive it.
Item {
    id: root

    // The inbox is shown and loaded only for the administrator; follows the session's rider.
    property bool isAdmin: vm.isAdministrator(AuthViewModel.currentUser)
    // The entered text, as typed; cut to 2000 characters.
    property alias text: editor.text
    // The stored value of the chosen category.
    property string category: "idea"
    readonly property FeedbackViewModel model: vm

    function counterText(count: int): string {
        const entry = Texts.localizedString("feedback_counter");
        return entry === "feedback_counter" ? count + " / 2000" : entry.arg(count);
    }

    FeedbackViewModel {
        id: vm

        isAdmin: root.isAdmin
        onSendAccepted: editor.text = ""
    }

    Component.onCompleted: if (root.visible) vm.appear()
    onVisibleChanged: if (root.visible) vm.appear()

    QMBackdrop {
        anchors.fill: parent
    }

    Flickable {
        id: scroller

        anchors.fill: parent
        contentWidth: width
        contentHeight: form.implicitHeight + 2 * QMSpacing.l
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        onMovementStarted: editor.releaseFocus()

        ScrollIndicator.vertical: ScrollIndicator {}

        Column {
            id: form

            x: QMSpacing.l
            y: QMSpacing.l
            width: scroller.width - 2 * QMSpacing.l
            spacing: 14

            QMLinearProgress {
                objectName: "progressBar"
                width: parent.width
                visible: vm.sending || vm.loadingInbox
            }

            Text {
                width: parent.width
                text: Texts.localizedString("Feedback")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.largeTitle
                font.bold: true
                color: AppColor.textPrimary
            }

            Text {
                width: parent.width
                text: Texts.featureText("Was gefällt dir, was fehlt, was nervt? Dein Feedback liest nur das Quillmere-Team.",
                                        "What do you like, what is missing, what annoys you? Only the Quillmere team reads your feedback.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.subheadline
                color: AppColor.textSecondary
            }

            Row {
                spacing: QMSpacing.s

                Repeater {
                    model: vm.categories

                    QuillmereChip {
                        required property string modelData

                        objectName: "chip_" + modelData
                        title: vm.categoryLabel(modelData)
                        isSelected: root.category === modelData
                        onAction: root.category = modelData
                    }
                }
            }

            QMTextArea {
                id: editor

                editorName: "feedbackEditor"
                width: parent.width
                placeholder: Texts.featureText("Dein Feedback …", "Your feedback …")
                maximumLength: vm.maximumTextLength
            }

            Text {
                objectName: "counter"
                width: parent.width
                text: root.counterText(vm.characterCount(vm.trimmed(editor.text)))
                textFormat: Text.PlainText
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }

            Text {
                objectName: "limitNote"
                width: parent.width
                visible: editor.limitReached
                text: editor.limitMessage
                textFormat: Text.PlainText
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }

            Text {
                objectName: "errorLine"
                width: parent.width
                visible: vm.error.length > 0
                text: vm.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.footnote
                color: AppColor.errorText

                TapHandler {
                    onTapped: vm.error = ""
                }
            }

            Text {
                objectName: "thanksLine"
                width: parent.width
                visible: vm.sent
                text: Texts.featureText("Danke – dein Feedback ist angekommen.", "Thanks – your feedback arrived.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.subheadline
                font.weight: Font.DemiBold
                color: AppColor.accent
            }

            QuillmerePrimaryButton {
                objectName: "sendButton"
                width: parent.width
                title: Texts.featureText("Senden", "Send")
                isLoading: vm.sending
                isEnabled: vm.canSend(editor.text)
                onAction: vm.sendFeedback(editor.text, root.category)
            }

            Column {
                objectName: "inbox"
                width: parent.width
                spacing: form.spacing
                visible: root.isAdmin

                QMSectionHeader {
                    x: -QMSpacing.l
                    width: parent.width + 2 * QMSpacing.l
                    title: Texts.featureText("Eingang (nur für dich sichtbar)", "Inbox (visible only to you)")
                }

                Text {
                    objectName: "refreshButton"
                    text: Texts.featureText("Aktualisieren", "Refresh")
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.body
                    color: AppColor.accent
                    Accessible.role: Accessible.Button
                    Accessible.name: text

                    TapHandler {
                        onTapped: vm.refreshInbox()
                    }
                }

                Text {
                    objectName: "emptyInbox"
                    width: parent.width
                    visible: vm.inbox.length === 0
                    text: Texts.featureText("Noch kein Feedback eingegangen.", "No feedback yet.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: QMFont.footnote
                    color: AppColor.textSecondary
                }

                Repeater {
                    model: vm.inbox

                    FeedbackInboxCard {
                        required property var modelData

                        width: parent.width
                        entry: modelData
                        categoryLabel: vm.categoryLabel(modelData.category)
                        createdAtText: vm.createdAtText(modelData.createdAt)
                        visible: modelData.status !== "ARCHIVED"
                        onStatusRequested: status => vm.changeStatus(modelData.id, status)
                    }
                }
            }
        }
    }
}
