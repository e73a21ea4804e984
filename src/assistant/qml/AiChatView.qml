pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Pickers
import Quillmere.Assistant

// The assistant chat: the conversation of bubbles with read-aloud, the input bar with photos and the
// token bar, the full-chat footer, and the history of earlier chats. Everything about the chat lives
// in the view model; the screen keeps only the draft and its local notice. Each time it is shown it
// reloads the rider's limits.
Item {
    id: root

    // The screen's state; its own unless one is handed in at creation (the screen pictures).
    property AiChatViewModel model: AiChatViewModel {}
    readonly property AiChatViewModel vm: root.model
    // A notice of the screen's own (images used up, no voice), shown in the error line; empty for none.
    property string notice: ""

    readonly property string shownError: root.vm.error !== "" ? root.vm.error : root.notice
    readonly property bool canSend: draftField.text.trim() !== "" && !root.vm.sending && root.vm.hasStatus
                                    && root.vm.status.available
    readonly property bool imagesUsedUp: root.vm.hasStatus && root.vm.status.imagesLeft <= 0

    Component.onCompleted: if (root.visible) root.vm.refresh()
    onVisibleChanged: if (root.visible) root.vm.refresh()

    AiReadAloud {
        id: readAloud
    }

    QMBackdrop {
        anchors.fill: parent
    }

    // Title and toolbar; the host's back button may lie over the leading side.
    Item {
        id: bar

        width: parent.width
        height: 44

        Text {
            anchors.centerIn: parent
            width: parent.width - 2 * 96
            horizontalAlignment: Text.AlignHCenter
            text: Texts.featureText("KI-Assistent", "AI assistant")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: QMFont.headline
            font.weight: Font.DemiBold
            color: AppColor.textPrimary
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: QMSpacing.l
            anchors.verticalCenter: parent.verticalCenter
            spacing: QMSpacing.l

            AiToolbarButton {
                objectName: "historyButton"
                symbol: "clock.arrow.circlepath"
                label: Texts.featureText("Verlauf", "History")
                onTapped: root.vm.switchHistory()
            }

            AiToolbarButton {
                objectName: "newChatButton"
                symbol: "square.and.pencil"
                label: Texts.featureText("Neuer Chat", "New chat")
                onTapped: root.vm.newChat()
            }
        }
    }

    Column {
        id: top

        anchors.top: bar.bottom
        width: parent.width

        // While a message is in flight: an indeterminate bar in the accent colour.
        Item {
            objectName: "sendingBar"
            visible: root.vm.sending
            width: parent.width
            height: 2
            clip: true

            Rectangle {
                anchors.fill: parent
                color: AppColor.accent
                opacity: 0.25
            }

            Rectangle {
                id: runner

                width: parent.width / 3
                height: parent.height
                color: AppColor.accent

                NumberAnimation on x {
                    running: root.vm.sending && root.visible
                    loops: Animation.Infinite
                    from: -runner.width
                    to: root.width
                    duration: 1200
                }
            }
        }

        Text {
            objectName: "errorLine"
            visible: root.shownError !== ""
            width: parent.width
            leftPadding: QMSpacing.l
            rightPadding: QMSpacing.l
            topPadding: QMSpacing.s
            bottomPadding: QMSpacing.s
            text: root.shownError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.footnote
            color: AppColor.errorText

            TapHandler {
                onTapped: {
                    root.vm.error = "";
                    root.notice = "";
                }
            }
        }

        Text {
            objectName: "notSwitchedOn"
            visible: root.vm.hasStatus && !root.vm.status.available
            width: parent.width
            padding: QMSpacing.l
            text: Texts.featureText("Die KI ist noch nicht freigeschaltet. Sie startet mit einem der nächsten Updates.",
                                    "The AI is not switched on yet. It starts with one of the next updates.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }
    }

    AiChatHistoryList {
        objectName: "historyList"
        anchors.top: top.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: root.vm.showHistory
        vm: root.vm
    }

    Item {
        objectName: "conversationPane"
        anchors.top: top.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: !root.vm.showHistory

        // Above an empty conversation: what the assistant is for.
        Item {
            id: introArea

            visible: root.vm.messages.count === 0
            width: parent.width
            height: visible ? intro.height + 2 * QMSpacing.l : 0

            AiChatIntro {
                id: intro

                x: QMSpacing.l
                y: QMSpacing.l
                width: parent.width - 2 * QMSpacing.l
                vm: root.vm
            }
        }

        ListView {
            id: conversation

            objectName: "conversation"
            anchors.top: introArea.bottom
            anchors.bottom: workingRow.top
            width: parent.width
            clip: true
            spacing: 10
            topMargin: root.vm.messages.count > 0 ? QMSpacing.l : 0
            bottomMargin: QMSpacing.l
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            model: root.vm.messages

            delegate: AiMessageBubble {
                width: conversation.width
                canSpeak: root.vm.hasStatus
                onSpeakRequested: text => {
                    const unavailable = readAloud.read(text);
                    if (unavailable !== "")
                        root.notice = unavailable;
                }
            }

            onCountChanged: if (conversation.count > 0) Qt.callLater(conversation.positionViewAtEnd)
            // A screen handed a conversation at creation (the pictures) starts at its end as well.
            Component.onCompleted: if (conversation.count > 0) Qt.callLater(conversation.positionViewAtEnd)
        }

        // While the answer is being prepared, below the last message.
        Row {
            id: workingRow

            objectName: "workingRow"
            anchors.bottom: bottomArea.top
            x: QMSpacing.l
            bottomPadding: root.vm.sending ? QMSpacing.s : 0
            height: root.vm.sending ? implicitHeight : 0
            visible: root.vm.sending
            spacing: QMSpacing.s

            QMActivityIndicator {
                width: 16
                height: 16
                color: AppColor.accent
            }

            Text {
                text: Texts.featureText("Antwort wird erstellt …", "Preparing your answer …")
                textFormat: Text.PlainText
                font.pixelSize: QMFont.footnote
                color: AppColor.textSecondary
            }

            onVisibleChanged: if (workingRow.visible) Qt.callLater(conversation.positionViewAtEnd)
        }

        Column {
            id: bottomArea

            anchors.bottom: parent.bottom
            width: parent.width

            // A full chat: only its continuation in a new chat.
            Column {
                objectName: "fullChatFooter"
                visible: root.vm.closed
                width: parent.width
                padding: QMSpacing.l
                spacing: QMSpacing.s

                Text {
                    width: parent.width - 2 * QMSpacing.l
                    horizontalAlignment: Text.AlignHCenter
                    text: Texts.featureText("Dieser Chat ist voll.", "This chat is full.")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: QMFont.footnote
                    color: AppColor.textSecondary
                }

                QuillmerePrimaryButton {
                    objectName: "continueButton"
                    width: parent.width - 2 * QMSpacing.l
                    title: Texts.featureText("Im neuen Chat fortsetzen", "Continue in a new chat")
                    isLoading: root.vm.sending
                    onAction: root.vm.continueChat()
                }
            }

            // How full the chat is.
            Item {
                objectName: "tokenBar"
                visible: !root.vm.closed && root.vm.tokens >= 1
                width: parent.width
                height: 2

                Rectangle {
                    anchors.fill: parent
                    color: AppColor.separator
                }

                Rectangle {
                    width: parent.width * root.vm.tokenFill
                    height: parent.height
                    color: AppColor.accent
                }
            }

            AiImageStrip {
                objectName: "imageStrip"
                visible: !root.vm.closed && root.vm.images.count > 0
                width: parent.width
                vm: root.vm
            }

            // The input bar: photos, the draft, the send button.
            Item {
                objectName: "inputBar"
                visible: !root.vm.closed
                width: parent.width
                height: draftBox.height + 2 * QMSpacing.s

                AiToolbarButton {
                    objectName: "photoButton"
                    x: QMSpacing.m
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: QMSpacing.s
                    width: 32
                    height: 32
                    symbol: "photo.badge.plus"
                    symbolSize: 22
                    tint: root.imagesUsedUp ? AppColor.textSecondary : AppColor.accent
                    label: Texts.featureText("Foto hinzufügen", "Add photo")
                    onTapped: {
                        if (root.imagesUsedUp)
                            root.notice = Texts.featureText("Deine drei Bilder sind für die nächsten Stunden verbraucht.",
                                                            "Your three images are used up for the next few hours.");
                        else
                            photoPicker.open();
                    }
                }

                Rectangle {
                    id: draftBox

                    x: QMSpacing.m + 32 + QMSpacing.s
                    y: QMSpacing.s
                    width: parent.width - 2 * QMSpacing.m - 2 * 32 - 2 * QMSpacing.s
                    height: Math.min(draftField.implicitHeight, draftField.topPadding + draftField.bottomPadding
                                     + 5 * fontMetrics.lineSpacing)
                    radius: 18
                    color: AppColor.card

                    FontMetrics {
                        id: fontMetrics

                        font: draftField.font
                    }

                    QMTextScroller {
                        id: draftScroll

                        anchors.fill: parent
                        contentHeight: draftField.implicitHeight
                        textEditor: draftField

                        TextArea {
                            id: draftField

                            objectName: "draftField"
                            width: draftScroll.width
                            leftPadding: 14
                            rightPadding: 14
                            topPadding: 10
                            bottomPadding: 10
                            wrapMode: TextEdit.Wrap
                            textFormat: TextEdit.PlainText
                            placeholderText: Texts.featureText("Frage stellen …", "Ask something …")
                            placeholderTextColor: AppColor.textSecondary
                            font.pixelSize: QMFont.body
                            color: AppColor.textPrimary
                            background: null
                            onTextChanged: draftLimit.check()

                            // What is typed past the limit is refused where it is typed, the cursor
                            // stays, and the error line says the limit.
                            TextLimit {
                                id: draftLimit

                                target: draftField
                                maximum: root.vm.messageLimit
                                onReachedChanged: if (reached) root.notice = message
                            }
                        }
                    }
                }

                AiToolbarButton {
                    objectName: "sendButton"
                    anchors.right: parent.right
                    anchors.rightMargin: QMSpacing.m
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: QMSpacing.s
                    width: 32
                    height: 32
                    symbol: "paperplane.fill"
                    symbolSize: 20
                    enabled: root.canSend
                    tint: root.canSend ? AppColor.accent : AppColor.textSecondary
                    label: Texts.featureText("Senden", "Send")
                    onTapped: root.vm.send(draftField.text)
                }
            }
        }
    }

    Connections {
        target: root.vm
        function onMessageSent() {
            draftField.text = "";
        }
    }

    PhotoPickerDialog {
        id: photoPicker

        title: Texts.featureText("Fotos auswählen", "Choose photos")
        filterName: Texts.featureText("Bilder", "Pictures")
        fileMode: FilePickerDialog.OpenFiles
        onAccepted: root.vm.pickPhotos(photoPicker.selectedFiles.slice(0, root.vm.maxImages))
    }
}
