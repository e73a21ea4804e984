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
        onMovementStarted: editor.focus = false

        ScrollIndicator.vertical: ScrollIndicator {}

        Column {
            id: form

            x: QMSpacing.l
            y: QMSpacing.l
            width: scroller.width - 2 * QMSpacing.l
            spacing: 14

            Item {
                objectName: "progressBar"
                width: parent.width
                height: 4
                visible: vm.sending || vm.loadingInbox
                clip: true

                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: Qt.rgba(AppColor.accent.r, AppColor.accent.g, AppColor.accent.b, 0.2)
                }

                Rectangle {
                    id: runner

                    width: parent.width / 3
                    height: parent.height
                    radius: height / 2
                    color: AppColor.accent

                    NumberAnimation on x {
                        from: -runner.width
                        to: runner.parent.width
                        duration: 1200
                        loops: Animation.Infinite
                        running: runner.parent.visible
                    }
                }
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
                text: Texts.featureText("Was gefällt dir, was fehlt, was nervt? Dein Feedback liest nur das QuillMere-Team.",
                                        "What do you like, what is missing, what annoys you? Only the QuillMere team reads your feedback.")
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

            Rectangle {
                id: field

                readonly property real lineHeight: editorMetrics.height

                width: parent.width
                height: Math.min(Math.max(editor.contentHeight, 4 * lineHeight), 10 * lineHeight) + 2 * 14
                radius: QMRadius.m
                antialiasing: true
                color: AppColor.surfaceMuted
                border.width: ControlEdge.needed(color, AppColor.background) ? 1 : 0
                border.color: AppColor.separator

                FontMetrics {
                    id: editorMetrics

                    font: editor.font
                }

                // A tap on the box's margin focuses the editor as a tap on its text would.
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.IBeamCursor
                    onClicked: {
                        editor.forceActiveFocus();
                        editor.cursorPosition = editor.length;
                    }
                }

                Flickable {
                    id: editorScroller

                    x: 14
                    y: 14
                    width: parent.width - 2 * 14
                    height: parent.height - 2 * 14
                    contentWidth: width
                    contentHeight: editor.height
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds

                    TextEdit {
                        id: editor

                        objectName: "feedbackEditor"
                        width: editorScroller.width
                        // The editor covers the whole box, so a click below the last line lands in it.
                        height: Math.max(contentHeight, editorScroller.height)
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        font.pixelSize: QMFont.body
                        color: AppColor.textPrimary
                        selectionColor: AppColor.accent
                        selectedTextColor: AppColor.onBrand
                        onTextChanged: {
                            const cut = vm.limited(text);
                            if (cut !== text)
                                text = cut;
                        }
                        onCursorRectangleChanged: {
                            if (cursorRectangle.y < editorScroller.contentY)
                                editorScroller.contentY = cursorRectangle.y;
                            else if (cursorRectangle.y + cursorRectangle.height > editorScroller.contentY + editorScroller.height)
                                editorScroller.contentY = cursorRectangle.y + cursorRectangle.height - editorScroller.height;
                        }
                    }
                }

                Text {
                    x: 14
                    y: 14
                    width: parent.width - 2 * 14
                    visible: editor.length === 0 && editor.preeditText.length === 0
                    text: Texts.featureText("Dein Feedback …", "Your feedback …")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: editor.font
                    color: Qt.rgba(AppColor.textSecondary.r, AppColor.textSecondary.g, AppColor.textSecondary.b, 0.8)
                }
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
                objectName: "errorLine"
                width: parent.width
                visible: vm.error.length > 0
                text: vm.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.footnote
                color: AppColor.error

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
