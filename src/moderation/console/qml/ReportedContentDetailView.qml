import QtQuick
import QtQuick.Controls
import Quillmere.Design
import Quillmere.Moderation

// One report opened from the queue: the reported thing as the server shows it (a comment or message
// with the post, video or conversation around it, a profile, a repair entry), the reporter's reason
// and the four moderation actions. An action goes to the console's state (`resolver`); the screen
// then closes. Everything a rider wrote is shown as plain text.
// (Without "pragma ComponentBehavior: Bound": the reported video is made by a loader,
// which Qt 6.4 refuses for bound components.)
Item {
    id: root

    // The report row (see AdminContentReport::toVariantMap).
    required property var report
    // The ban action is offered (the signed-in rider is the administrator).
    property bool canBan: false
    // The console state that resolves the report; null leaves the resolution to the host.
    property AdminViewModel resolver: null

    // Outside a StackView: the screen is done and the host takes it away.
    signal closeRequested()
    // No resolver: the host resolves `report` with the action word.
    signal resolveRequested(string action)

    readonly property ReportedContentModel vm: detailModel
    // The screen is on screen; a reported video plays only then and while the app is active.
    readonly property bool active: root.visible && (root.StackView.view === null || root.StackView.status === StackView.Active)

    function close() {
        if (root.StackView.view)
            root.StackView.view.pop();
        else
            root.closeRequested();
    }

    function act(action: string) {
        if (root.vm.busy)
            return;
        root.vm.busy = true;
        if (root.resolver)
            root.resolver.startResolve(root.report, action);
        else
            root.resolveRequested(action);
    }

    ReportedContentModel {
        id: detailModel

        reportType: root.report.type
        Component.onCompleted: detailModel.startLoad(root.report.id)
    }

    Connections {
        target: root.resolver

        function onResolutionFinished(reportId: string) {
            if (reportId === root.report.id && root.vm.busy)
                root.close();
        }
    }

    QMBackdrop {
        anchors.fill: parent
    }

    ModerationHeader {
        id: header

        width: parent.width
        page: root
        title: Texts.featureText("Gemeldeter Inhalt", "Reported content")
    }

    Flickable {
        id: flick

        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        contentWidth: width
        contentHeight: stack.implicitHeight + 2 * 16
        ScrollIndicator.vertical: ScrollIndicator {}

        Column {
            id: stack

            x: 16
            y: 16
            width: flick.width - 32
            spacing: 16

            ModerationBodyText {
                objectName: "loadError"
                visible: root.vm.error.length > 0
                text: root.vm.error
                color: AppColor.errorText
            }

            QMActivityIndicator {
                visible: !root.vm.hasData && root.vm.error.length === 0
                color: AppColor.paletteAccent
            }

            ModerationBodyText {
                objectName: "missingNote"
                visible: root.vm.missing
                text: Texts.featureText("Dieser Inhalt wurde bereits entfernt.", "This content has already been removed.")
                color: AppColor.textSecondary
            }

            Column {
                objectName: "reportedThing"
                visible: Object.keys(root.vm.target).length > 0
                width: parent.width
                spacing: 16

                // The reported comment or message itself.
                Rectangle {
                    objectName: "reportedText"
                    visible: root.vm.type === "comment" || root.vm.type === "message"
                    width: parent.width
                    height: visible ? textCard.implicitHeight + 2 * 16 : 0
                    radius: QMRadius.m
                    antialiasing: true
                    color: AppColor.card

                    Column {
                        id: textCard

                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 12

                        Text {
                            text: root.vm.type === "comment" ? Texts.featureText("Gemeldeter Kommentar", "Reported comment")
                                                             : Texts.featureText("Gemeldete Nachricht", "Reported message")
                            textFormat: Text.PlainText
                            font.pixelSize: QMFont.headline
                            font.weight: Font.DemiBold
                            color: AppColor.paletteAccent
                        }

                        ModerationAuthorLabel {
                            identity: root.vm.authorOf(root.vm.target)
                        }

                        TextEdit {
                            objectName: "reportedTextBody"
                            width: parent.width
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            textFormat: TextEdit.PlainText
                            text: typeof root.vm.target.text === "string" ? root.vm.target.text : ""
                            font.pixelSize: QMFont.body
                            color: AppColor.textPrimary
                            selectionColor: AppColor.accent
                        }
                    }
                }

                // The item itself, or the one around the reported comment or message.
                Column {
                    id: mediaBlock

                    readonly property string videoAddress: root.vm.mediaAddress(root.vm.media, "videoUrl")
                    readonly property string imageAddress: root.vm.mediaAddress(root.vm.media, "imageUrl")

                    objectName: "mediaBlock"
                    visible: root.vm.hasMedia
                    width: parent.width
                    spacing: 12

                    Loader {
                        active: mediaBlock.videoAddress.length > 0
                        visible: active
                        width: parent.width
                        height: active ? 420 : 0
                        sourceComponent: ReportedVideo {
                            source: mediaBlock.videoAddress
                            playing: root.active && Qt.application.state === Qt.ApplicationActive
                        }
                    }

                    Item {
                        visible: mediaBlock.imageAddress.length > 0
                        width: parent.width
                        height: visible ? (picture.phase === CachedAsyncImage.Success
                                               ? Math.min(400, picture.implicitHeight > 0 && picture.implicitWidth > 0
                                                               ? width * picture.implicitHeight / picture.implicitWidth : 400)
                                               : 120)
                                        : 0

                        CachedAsyncImage {
                            id: picture

                            anchors.fill: parent
                            url: mediaBlock.imageAddress
                            fillMode: CachedAsyncImage.PreserveAspectFit
                        }

                        QMActivityIndicator {
                            anchors.centerIn: parent
                            visible: picture.phase !== CachedAsyncImage.Success
                            color: AppColor.paletteAccent
                        }
                    }

                    Text {
                        text: Texts.featureText("Kontext", "Context")
                        textFormat: Text.PlainText
                        font.pixelSize: QMFont.caption
                        color: AppColor.textSecondary
                    }

                    ModerationAuthorLabel {
                        identity: root.vm.authorOf(root.vm.media)
                    }

                    ModerationBodyText {
                        objectName: "mediaText"
                        text: typeof root.vm.media.caption === "string" ? root.vm.media.caption
                              : (typeof root.vm.media.text === "string" ? root.vm.media.text : "")
                    }
                }

                Column {
                    id: profileBlock

                    readonly property string username: typeof root.vm.target.username === "string" ? root.vm.target.username : ""

                    objectName: "profileBlock"
                    visible: root.vm.type === "profile"
                    width: parent.width
                    spacing: 4

                    UsernameLabel {
                        username: profileBlock.username
                        font: Qt.font({ pixelSize: QMFont.subheadline, weight: Font.Bold })
                        color: AppColor.textPrimary
                        prefix: "@"
                        uid: root.vm.targetId
                    }

                    ModerationBodyText {
                        text: "@" + profileBlock.username
                        color: AppColor.textSecondary
                    }
                }

                ModerationBodyText {
                    objectName: "repairBlock"
                    visible: root.vm.type === "repair"
                    text: {
                        const target = root.vm.target;
                        for (const key of ["description", "meaning", "title"]) {
                            if (typeof target[key] === "string")
                                return target[key];
                        }
                        return "";
                    }
                }
            }

            Text {
                objectName: "reason"
                width: parent.width
                wrapMode: Text.Wrap
                text: root.report.reason
                textFormat: Text.PlainText
                font.pixelSize: QMFont.footnote
                color: AppColor.textSecondary
            }

            Column {
                width: parent.width
                spacing: 12

                Repeater {
                    // Re-read when the answer names another type.
                    model: root.vm.type.length >= 0 ? root.vm.actions(root.canBan) : []

                    QuillmereSecondaryButton {
                        required property var modelData

                        objectName: "detail_" + modelData.action
                        width: parent.width
                        title: modelData.label
                        isDestructive: modelData.destructive
                        isEnabled: !root.vm.busy
                        onAction: root.act(modelData.action)
                    }
                }
            }
        }
    }

}
