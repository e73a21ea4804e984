pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Pickers
import Quillmere.Assistant

// The weekly suggestion ("Vorschlag der Woche"): one suggestion per calendar week with optional
// screenshots, the follow-up questions the server asks back, answered in rounds, and the final
// answer with the date of the next attempt. The server's status decides whether the form is open,
// its limits and any open question; the screen enforces the limits. One editor serves the
// suggestion and the answers, so an answer starts with what the editor still holds. Pushed by the
// help page's host, which shows `title` in its bar. The status is read each time it comes into view.
Item {
    id: root

    // The screen's state: a fresh one unless the host hands one over (the screen pictures do).
    property AiWishViewModel model: AiWishViewModel {}
    readonly property AiWishViewModel vm: root.model
    // The editor's text, shared by the suggestion and the answers.
    property alias text: editor.text
    // The navigation title, shown inline by the host.
    readonly property string title: Texts.featureText("Vorschlag der Woche", "Suggestion of the week")
    readonly property bool answering: root.vm.body === "answer"
    readonly property bool showsForm: root.vm.body === "form"
    readonly property bool formOpen: root.vm.hasStatus && root.vm.wishAvailable

    // The thumbnail at `index`; `count` ties a binding to the list of screenshots.
    function thumbnailAt(index: int, count: int): var {
        return count > index ? root.vm.thumbnail(index) : root.vm.thumbnail(-1);
    }

    function counterText(text: string, maxChars: int, minChars: int): string {
        return Texts.featureText("%1 / %2 · mindestens %3", "%1 / %2 · at least %3")
            .arg(root.vm.trimmedLength(text)).arg(maxChars).arg(minChars);
    }

    Component.onCompleted: if (root.visible) root.vm.appear()
    onVisibleChanged: if (root.visible) root.vm.appear()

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
        onMovementStarted: editor.releaseFocus()

        ScrollIndicator.vertical: ScrollIndicator {}

        Column {
            id: page

            x: QMSpacing.l
            y: QMSpacing.l
            width: scroller.width - 2 * QMSpacing.l
            spacing: 14

            QMLinearProgress {
                objectName: "progressBar"
                width: parent.width
                visible: root.vm.loading || root.vm.sending
            }

            QMCard {
                objectName: "questionCard"
                width: parent.width
                visible: root.answering

                Column {
                    width: parent.width
                    spacing: QMSpacing.s

                    Text {
                        width: parent.width
                        text: Texts.featureText("Eine Rückfrage zu deinem Vorschlag", "A follow-up question about your suggestion")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: QMFont.footnote
                        font.weight: Font.DemiBold
                        color: AppColor.accent
                    }

                    Text {
                        objectName: "question"
                        width: parent.width
                        text: root.vm.followUp
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: QMFont.body
                        color: AppColor.textPrimary
                    }

                    Text {
                        objectName: "round"
                        width: parent.width
                        text: root.vm.roundText
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.footnote
                        color: AppColor.textSecondary
                    }
                }
            }

            Text {
                width: parent.width
                visible: root.showsForm
                text: Texts.featureText("Beschreibe möglichst genau, was dir in Quillmere fehlt, was nicht funktioniert oder was du wissen möchtest. Je klarer der Grund und der Nutzen, desto hilfreicher ist es für uns.",
                                        "Describe as precisely as you can what Quillmere is missing, what does not work or what you want to know. The clearer the reason and benefit, the more helpful it is.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.subheadline
                color: AppColor.textSecondary
            }

            Text {
                objectName: "notice"
                width: parent.width
                visible: root.showsForm && root.vm.notice !== ""
                text: root.vm.notice
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.callout
                color: AppColor.accent
            }

            QMTextArea {
                id: editor

                editorName: "editor"
                width: parent.width
                visible: root.vm.body !== "result"
                enabled: root.answering || root.formOpen
                placeholder: root.answering ? Texts.featureText("Deine Antwort …", "Your answer …")
                                            : Texts.featureText("Dein Grund, genau beschrieben …", "Your reason, described in detail …")
                minLines: root.answering ? 3 : 6
                maxLines: root.answering ? 8 : 12
                color: root.answering ? AppColor.surface : AppColor.card
                radius: root.answering ? QMRadius.m : 12
                maximumLength: root.vm.maxChars
            }

            Text {
                objectName: "counter"
                width: parent.width
                visible: root.showsForm
                text: root.counterText(editor.text, root.vm.maxChars, root.vm.minChars)
                textFormat: Text.PlainText
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }

            Text {
                objectName: "limitNote"
                width: parent.width
                visible: root.showsForm && editor.limitReached
                text: editor.limitMessage
                textFormat: Text.PlainText
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }

            Row {
                objectName: "screenshots"
                visible: root.showsForm
                spacing: QMSpacing.s

                Repeater {
                    model: root.vm.imageCount

                    Item {
                        id: shot

                        required property int index

                        width: 64
                        height: 64

                        AiPhotoThumbnail {
                            anchors.fill: parent
                            radius: QMRadius.s
                            image: root.thumbnailAt(shot.index, root.vm.imageCount)
                        }

                        Rectangle {
                            objectName: "removeScreenshot"
                            x: parent.width - width + QMSpacing.xs
                            y: -QMSpacing.xs
                            width: removeSymbol.size
                            height: width
                            radius: width / 2
                            color: AppColor.onAccent
                            Accessible.role: Accessible.Button
                            Accessible.name: Texts.featureText("Screenshot entfernen", "Remove screenshot")

                            QMSymbol {
                                id: removeSymbol

                                name: "xmark.circle.fill"
                                size: QMFont.title3
                                color: AppColor.accent
                                cutColor: AppColor.onAccent
                            }

                            TapHandler {
                                // Removing the entry destroys this delegate: not while its tap is handled.
                                onTapped: {
                                    const entry = shot.index;
                                    Qt.callLater(() => root.vm.removeImage(entry));
                                }
                            }
                        }
                    }
                }

                Rectangle {
                    objectName: "screenshotPicker"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.formOpen && root.vm.imageCount < root.vm.maxImages
                    width: pickerLabel.implicitWidth + 2 * QMSpacing.m
                    height: pickerLabel.implicitHeight + 2 * 10
                    radius: QMRadius.s
                    color: AppColor.card
                    border.width: ControlEdge.needed(color, AppColor.background) ? 1 : 0
                    border.color: AppColor.separator
                    opacity: root.vm.sending ? 0.5 : 1
                    Accessible.role: Accessible.Button
                    Accessible.name: pickerText.text

                    Row {
                        id: pickerLabel

                        anchors.centerIn: parent
                        spacing: 6

                        QMSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "photo.badge.plus"
                            size: QMFont.body
                            color: AppColor.accent
                        }

                        Text {
                            id: pickerText

                            anchors.verticalCenter: parent.verticalCenter
                            text: "Screenshot (max. " + root.vm.maxImages + ")"
                            textFormat: Text.PlainText
                            font.pixelSize: QMFont.footnote
                            color: AppColor.textPrimary
                        }
                    }

                    TapHandler {
                        enabled: !root.vm.sending
                        onTapped: picker.open()
                    }
                }
            }

            Text {
                objectName: "errorText"
                width: parent.width
                visible: root.vm.body !== "result" && root.vm.error !== ""
                text: root.vm.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.footnote
                color: AppColor.errorText

                TapHandler {
                    onTapped: root.vm.error = ""
                }
            }

            QuillmerePrimaryButton {
                objectName: "sendButton"
                width: parent.width
                visible: root.showsForm
                title: Texts.featureText("Abschicken", "Send")
                isLoading: root.vm.sending
                isEnabled: root.formOpen && !root.vm.sending && root.vm.minChars >= 0 && root.vm.canSend(editor.text)
                onAction: root.vm.send(editor.text)
            }

            QuillmerePrimaryButton {
                objectName: "replyButton"
                width: parent.width
                visible: root.answering
                title: Texts.featureText("Antworten", "Reply")
                isLoading: root.vm.sending
                isEnabled: !root.vm.sending && root.vm.canReply(editor.text)
                onAction: {
                    const answer = editor.text;
                    editor.text = "";
                    root.vm.send(answer);
                }
            }

            Text {
                width: parent.width
                visible: root.showsForm
                text: Texts.featureText("Pro Kalenderwoche ein Versuch. Dein Text und die Screenshots werden zur Auswertung an unseren KI-Dienst (Anthropic) gesendet; Screenshots werden nicht gespeichert, der Text höchstens 90 Tage. Bitte keine Passwörter, Namen Dritter oder Gesundheitsdaten schicken.",
                                        "One attempt per calendar week. Your text and screenshots are sent to our AI provider (Anthropic) for evaluation; screenshots are not stored, the text for 90 days at most. Please do not send passwords, third parties' names or health data.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }

            Rectangle {
                objectName: "resultCard"
                width: parent.width
                visible: root.vm.body === "result"
                height: result.implicitHeight + 2 * QMSpacing.l
                radius: QMRadius.m
                color: AppColor.card

                Column {
                    id: result

                    x: QMSpacing.l
                    y: QMSpacing.l
                    width: parent.width - 2 * QMSpacing.l
                    spacing: QMSpacing.s

                    Text {
                        objectName: "resultTitle"
                        width: parent.width
                        text: root.vm.resultTitle
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: QMFont.headline
                        font.weight: Font.DemiBold
                        color: AppColor.textPrimary
                    }

                    Text {
                        width: parent.width
                        visible: root.vm.resultReply !== ""
                        text: root.vm.resultReply
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: QMFont.body
                        color: AppColor.textPrimary
                    }

                    Text {
                        width: parent.width
                        visible: root.vm.resultPending
                        text: Texts.featureText("Wir prüfen deinen Vorschlag persönlich.", "We review your suggestion personally.")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: QMFont.callout
                        color: AppColor.accent
                    }

                    Text {
                        width: parent.width
                        visible: root.vm.resultNextAttempt !== ""
                        text: root.vm.resultNextAttempt
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: QMFont.footnote
                        color: AppColor.textSecondary
                    }
                }
            }
        }
    }

    PhotoPickerDialog {
        id: picker

        title: Texts.featureText("Screenshots wählen", "Choose screenshots")
        filterName: Texts.featureText("Bilder", "Pictures")
        fileMode: FilePickerDialog.OpenFiles
        onAccepted: root.vm.pickImages(picker.selectedFiles.slice(0, root.vm.imagesLeft()))
    }
}
