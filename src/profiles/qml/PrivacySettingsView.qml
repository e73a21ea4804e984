import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Profiles
import Quillmere.Safety
import Quillmere.Shell

// The rider's privacy settings: who may see the follower and following lists, who may send chat
// requests (saved together by "Sichern", which then closes the screen) and the optional e-mail
// updates (saved the moment the switch moves; shown once the server has told the choice). It
// follows the stored appearance and palette also where it is shown on its own.
//
// (Without "pragma ComponentBehavior: Bound": its host creates it with initial properties, and
// Qt 6.4 refuses bound components inside such a root.)
//
//     PrivacySettingsView { uid: rider; onBack: stack.pop() }
Item {
    id: root

    // The rider whose settings are edited (the signed-in one).
    required property string uid

    // The screen closes: "Abbrechen", or a save went through.
    signal back()

    readonly property PrivacySettingsModel model: PrivacySettingsModel {
        uid: root.uid
        onSaved: root.close()
    }

    function close() {
        root.back();
    }

    Component.onCompleted: root.model.startLoadEmailUpdates()

    QuillmereAppearanceModifier {
        anchors.fill: parent

        Item {
            anchors.fill: parent

            QMBackdrop {
                anchors.fill: parent
            }

            Item {
                id: bar

                width: parent.width
                height: 44 + QMSpacing.s

                BarText {
                    objectName: "cancelButton"
                    x: QMSpacing.l
                    text: Texts.localizedString("Abbrechen")
                    onTapped: root.close()
                }

                Text {
                    anchors.centerIn: parent
                    text: Texts.localizedString("Privatsphäre")
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.headline
                    font.weight: Font.DemiBold
                    color: AppColor.textPrimary
                }

                BarText {
                    objectName: "saveButton"
                    anchors.right: parent.right
                    anchors.rightMargin: QMSpacing.l
                    enabled: !root.model.isSaving
                    strong: true
                    text: Texts.localizedString(root.model.isSaving ? "Speichert …" : "Sichern")
                    onTapped: root.model.startSave()
                }
            }

            Flickable {
                id: scroller

                anchors.top: bar.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                contentHeight: form.implicitHeight + QMSpacing.xxl
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Column {
                    id: form

                    width: scroller.width
                    spacing: 0

                    QMSectionHeader {
                        width: parent.width
                        title: Texts.localizedString("Follower und Gefolgt")
                    }

                    QMGroup {
                        width: parent.width

                        Choices {
                            objectName: "followListChoices"
                            label: Texts.localizedString("Wer darf die Listen sehen?")
                            options: [
                                { value: "EVERYONE", label: "Jeder" },
                                { value: "FOLLOWERS", label: "Meine Follower" },
                                { value: "PRIVATE", label: "Nur ich" }
                            ]
                            current: root.model.followListVisibility
                            onChosen: value => root.model.followListVisibility = value
                        }
                    }

                    Note {
                        text: Texts.localizedString("Die Einstellung gilt für deine Follower- und Gefolgt-Listen.")
                    }

                    QMSectionHeader {
                        width: parent.width
                        title: Texts.localizedString("Chat-Anfragen")
                    }

                    QMGroup {
                        width: parent.width

                        Choices {
                            objectName: "chatRequestChoices"
                            label: Texts.localizedString("Wer darf dir schreiben?")
                            options: [
                                { value: "EVERYONE", label: "Jeder" },
                                { value: "FOLLOWERS", label: "Meine Follower" },
                                { value: "NOBODY", label: "Niemand" }
                            ]
                            current: root.model.chatRequestsPrivacy
                            onChosen: value => root.model.chatRequestsPrivacy = value
                        }
                    }

                    Column {
                        objectName: "emailSection"
                        visible: root.model.emailUpdatesKnown
                        width: parent.width

                        QMSectionHeader {
                            width: parent.width
                            title: Texts.featureText("E-Mails", "Emails")
                        }

                        QMGroup {
                            width: parent.width

                            Item {
                                height: emailSwitch.implicitHeight + 2 * QMSpacing.m

                                SafetySwitch {
                                    id: emailSwitch

                                    objectName: "emailSwitch"
                                    x: QMSpacing.l
                                    y: QMSpacing.m
                                    width: parent.width - 2 * QMSpacing.l
                                    title: Texts.featureText("Feedback-Umfragen und Neuigkeiten", "Feedback surveys and news")
                                    checked: root.model.emailUpdates
                                    onToggled: value => root.model.startSetEmailUpdates(value)
                                }
                            }
                        }

                        Note {
                            text: Texts.featureText("Freiwillig. Wichtige E-Mails zu Konto, Sicherheit und SOS bekommst du immer.",
                                                    "Optional. You always receive important emails about your account, security and SOS.")
                        }
                    }

                    Text {
                        objectName: "errorMessage"
                        visible: root.model.errorMessage !== ""
                        x: QMSpacing.l
                        width: parent.width - 2 * QMSpacing.l
                        topPadding: QMSpacing.l
                        wrapMode: Text.Wrap
                        text: root.model.errorMessage
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.subheadline
                        color: AppColor.errorText
                    }
                }
            }
        }
    }

    component BarText: Text {
        id: barText

        property bool strong: false

        signal tapped()

        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        font.pixelSize: QMFont.body
        font.weight: barText.strong ? Font.DemiBold : Font.Normal
        color: AppColor.paletteAccent
        opacity: barText.enabled ? 1 : 0.45

        Accessible.role: Accessible.Button
        Accessible.name: barText.text
        Accessible.onPressAction: if (barText.enabled) barText.tapped()

        TapHandler {
            enabled: barText.enabled
            onTapped: barText.tapped()
        }
    }

    component Note: Text {
        x: QMSpacing.l * 2
        width: parent ? parent.width - 4 * QMSpacing.l : 0
        topPadding: QMSpacing.xs
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        font.pixelSize: QMFont.footnote
        color: AppColor.textSecondary
    }

    // A picker shown as its label and one row per option, the chosen one ticked (a stored value
    // that no option has ticks none).
    component Choices: Column {
        id: choices

        required property string label
        required property var options
        required property string current

        signal chosen(string value)

        Text {
            x: QMSpacing.l
            width: parent.width - 2 * QMSpacing.l
            topPadding: QMSpacing.m
            bottomPadding: QMSpacing.xs
            wrapMode: Text.Wrap
            text: choices.label
            textFormat: Text.PlainText
            font.pixelSize: QMFont.subheadline
            font.weight: Font.DemiBold
            color: AppColor.textPrimary
        }

        Repeater {
            model: choices.options

            Item {
                id: option

                required property var modelData

                readonly property bool ticked: choices.current === option.modelData.value

                objectName: "option_" + option.modelData.value
                width: choices.width
                height: 44

                Accessible.role: Accessible.RadioButton
                Accessible.name: optionLabel.text
                Accessible.checked: option.ticked
                Accessible.onPressAction: choices.chosen(option.modelData.value)

                Text {
                    id: optionLabel

                    x: QMSpacing.l
                    anchors.verticalCenter: parent.verticalCenter
                    text: Texts.localizedString(option.modelData.label)
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.body
                    color: AppColor.textPrimary
                }

                QMSymbol {
                    visible: option.ticked
                    anchors.right: parent.right
                    anchors.rightMargin: QMSpacing.l
                    anchors.verticalCenter: parent.verticalCenter
                    name: "checkmark"
                    size: QMFont.body
                    weight: Font.DemiBold
                    color: AppColor.paletteAccent
                }

                TapHandler {
                    onTapped: choices.chosen(option.modelData.value)
                }
            }
        }
    }
}
