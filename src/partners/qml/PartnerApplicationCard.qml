pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Safety
import Quillmere.Partners

// One partner application as a card: everything the applicant submitted, and the actions its
// status allows. The card decides nothing itself: it asks its screen through the signals.
Rectangle {
    id: root

    // The card map of PartnerApplicationsModel.visible().
    required property var card
    // The review box is ticked for this application.
    property bool reviewed: false
    // An action of the screen's model runs: the action buttons wait.
    property bool busy: false

    signal reviewToggled(bool on)
    signal decisionRequested(string action)
    signal resendRequested()
    signal linkRequested(string address)

    readonly property string status: root.card.status

    implicitHeight: column.implicitHeight + 2 * 14
    radius: 16
    antialiasing: true
    color: AppColor.card

    Column {
        id: column

        x: 14
        y: 14
        width: root.width - 28
        spacing: 10

        Text {
            width: parent.width
            text: root.card.name
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.headline
            font.weight: Font.DemiBold
            color: AppColor.textPrimary
        }

        Text {
            width: parent.width
            text: root.card.developerLine
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }

        Text {
            width: parent.width
            visible: root.card.submittedText !== ""
            text: root.card.submittedText
            textFormat: Text.PlainText
            font.pixelSize: QMFont.caption
            color: AppColor.textSecondary
        }

        Flickable {
            width: parent.width
            height: chips.implicitHeight
            visible: root.card.platforms.length > 0
            contentWidth: chips.implicitWidth
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Row {
                id: chips

                spacing: 6

                Repeater {
                    model: root.card.platforms

                    QuillmereChip {
                        required property string modelData

                        title: modelData
                        hasAction: false
                    }
                }

                QuillmereChip {
                    objectName: "verifiedChip"
                    visible: root.card.emailVerified
                    title: Texts.featureText("E-Mail bestätigt", "Email verified")
                    isSelected: true
                    isOnDark: true
                    hasAction: false
                }
            }
        }

        // The test video: a thumbnail that opens it, and a link.
        Item {
            objectName: "videoThumbnail"
            width: parent.width
            height: width * 9 / 16
            visible: root.card.videoUrl !== ""
            clip: true

            Rectangle {
                anchors.fill: parent
                radius: 12
                antialiasing: true
                color: "black"
            }

            CachedAsyncImage {
                anchors.fill: parent
                url: root.card.thumbnailUrl
                fillMode: CachedAsyncImage.PreserveAspectCrop
                visible: root.card.thumbnailUrl !== "" && phase === CachedAsyncImage.Success
            }

            Rectangle {
                anchors.centerIn: parent
                width: 56
                height: 56
                radius: 28
                color: Qt.rgba(0, 0, 0, 0.6)

                QMSymbol {
                    anchors.centerIn: parent
                    name: "play.fill"
                    size: QMFont.title
                    color: "white"
                }
            }

            TapHandler {
                onTapped: root.linkRequested(root.card.videoUrl)
            }
        }

        Text {
            objectName: "videoLink"
            width: parent.width
            visible: root.card.videoUrl !== ""
            text: Texts.featureText("Testvideo auf YouTube öffnen", "Open test video on YouTube")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.footnote
            font.weight: Font.DemiBold
            color: AppColor.accent

            TapHandler {
                onTapped: root.linkRequested(root.card.videoUrl)
            }
        }

        Text {
            objectName: "noVideo"
            width: parent.width
            visible: root.card.videoUrl === ""
            text: Texts.featureText("Kein Testvideo hinterlegt.", "No test video provided.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.footnote
            color: AppColor.errorText
        }

        Text {
            width: parent.width
            visible: root.card.description !== ""
            text: Texts.featureText("Geplante Integration", "Planned integration")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.subheadline
            font.weight: Font.DemiBold
            color: AppColor.textPrimary
        }

        Text {
            width: parent.width
            visible: root.card.description !== ""
            text: root.card.description
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: QMFont.subheadline
            color: AppColor.textPrimary
        }

        Row {
            spacing: 16

            Repeater {
                model: [
                    { title: Texts.featureText("Webseite", "Website"), address: root.card.websiteUrl },
                    { title: Texts.featureText("Datenschutz", "Privacy policy"), address: root.card.privacyUrl }
                ]

                Text {
                    id: link

                    required property var modelData

                    visible: link.modelData.address !== ""
                    text: link.modelData.title
                    textFormat: Text.PlainText
                    font.pixelSize: QMFont.footnote
                    font.weight: Font.DemiBold
                    color: AppColor.accent

                    TapHandler {
                        onTapped: root.linkRequested(link.modelData.address)
                    }
                }
            }
        }

        // Open: the review box, approve, and for website applications decline.
        Column {
            width: parent.width
            spacing: 10
            visible: root.status === "PENDING"

            SafetySwitch {
                objectName: "reviewToggle"
                width: parent.width
                title: Texts.featureText("Testvideo, Datenschutz und Branding geprüft", "Test video, privacy policy and branding reviewed")
                checked: root.reviewed
                onToggled: value => root.reviewToggled(value)
            }

            QuillmerePrimaryButton {
                objectName: "approve"
                width: parent.width
                title: Texts.featureText("Freigeben", "Approve")
                isEnabled: !root.busy && root.reviewed && root.card.approvalConditionsMet
                onAction: root.decisionRequested("approve")
            }

            QuillmereSecondaryButton {
                objectName: "decline"
                width: parent.width
                visible: root.card.websiteApplication
                title: Texts.featureText("Ablehnen", "Decline")
                isDestructive: true
                isEnabled: !root.busy
                onAction: root.decisionRequested("reject")
            }
        }

        // Approved: the retrieval link, sending it again, revoking.
        Column {
            width: parent.width
            spacing: 10
            visible: root.status === "APPROVED"

            Text {
                width: parent.width
                visible: root.card.accessEmailLine !== ""
                text: root.card.accessEmailLine
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: QMFont.caption
                color: AppColor.textSecondary
            }

            QuillmereSecondaryButton {
                objectName: "resend"
                width: parent.width
                visible: root.card.websiteApplication
                title: Texts.featureText("Abruflink erneut senden", "Send retrieval link again")
                isEnabled: !root.busy
                onAction: root.resendRequested()
            }

            QuillmereSecondaryButton {
                objectName: "revoke"
                width: parent.width
                title: Texts.featureText("Zugang sperren", "Revoke access")
                isDestructive: true
                isEnabled: !root.busy
                onAction: root.decisionRequested("revoke")
            }
        }

        Text {
            width: parent.width
            visible: root.status !== "PENDING" && root.status !== "APPROVED"
            text: root.status === "REVOKED" ? Texts.featureText("Zugang gesperrt.", "Access revoked.")
                                            : Texts.featureText("Antrag abgelehnt.", "Application declined.")
            textFormat: Text.PlainText
            font.pixelSize: QMFont.footnote
            color: AppColor.textSecondary
        }
    }
}
