import QtQuick
import QtQuick.Controls
import Quillmere.Accounts
import Quillmere.Design
import Quillmere.FeedScreens
import Quillmere.Pickers
import Quillmere.Profiles
import Quillmere.Shell

// The profile tab: the signed-in rider's own profile on a navigation stack of its own, with the
// screens it opens (settings menu and its destinations, follower lists, other riders' profiles, own
// items) and the editors of avatar, banner, username and bio. Own content reloads every 10 s while
// the profile page is on screen in the selected tab. The session's toast shows above the stack as
// an error toast.
//
// (Without "pragma ComponentBehavior: Bound": its pages are created with initial properties, and
// Qt 6.4 refuses bound components inside such roots.)
//
//     ProfileView { isActive: tabs.selected === AppTab.Profile }
Item {
    id: root

    // The tab is selected.
    property bool isActive: true
    // Opens an editor once the tab is shown ("username", "bio", "bannerActions", "menu", "logout" (the
    // menu with its log-out question), or "avatar:" followed by the address of a picked photo): the
    // screen pictures show them this way.
    property string openEditor

    // Once the tab lies in its window (a dialog needs one to open in).
    Component.onCompleted: Qt.callLater(root.openRequestedEditor)

    function openRequestedEditor() {
        if (root.openEditor === "username")
            usernameEditor.openWith(AuthViewModel.currentUser.username || "");
        else if (root.openEditor === "bio")
            bioEditor.openWith(AuthViewModel.currentUser.bio || "");
        else if (root.openEditor === "bannerActions")
            bannerActions.open();
        else if (root.openEditor === "menu")
            stack.push(menuPage);
        else if (root.openEditor === "logout")
            stack.push(menuPage, {}, StackView.Immediate).confirmLogout();
        else if (root.openEditor.startsWith("avatar:"))
            root.photos.startPickAvatar(root.openEditor.slice(7));
    }

    readonly property OwnProfileState own: OwnProfileState {
        active: root.isActive && stack.depth === 1
    }
    readonly property ProfilePhotoFlow photos: ProfilePhotoFlow {}
    readonly property url communityToolsView: root.own.communityToolsView
    readonly property url weeklySuggestionView: root.own.weeklySuggestionView

    function push(view: url, properties: var, ownBar: bool, title: string) {
        if (view.toString() === "")
            return;
        if (ownBar) {
            const page = stack.push(view, properties);
            // Some screens pop themselves off the stack they find themselves on: a second pop
            // would take the menu along.
            const leave = () => {
                if (stack.currentItem === page)
                    stack.pop();
            };
            if (page && page.back)
                page.back.connect(leave);
            if (page && page.closeRequested)
                page.closeRequested.connect(leave);
        } else {
            stack.push(framedPage, { source: view, arguments: properties, title: title });
        }
    }

    // The profile tab was tapped again: back to the own profile.
    function popToRoot() {
        if (stack.depth > 1)
            stack.pop(null);
    }

    function openCommunityTools(mode: string) {
        root.push(root.communityToolsView, { mode: mode, user: mode === "name" ? AuthViewModel.currentUser : ({}), targetUid: "" },
                  true, "");
    }

    function openItem(kind: string, itemId: string, authorUid: string, ownDetail: bool) {
        if (ownDetail) {
            // The upload status screen is the short videos' own; it is loaded by its address.
            const video = root.own.ownVideo(itemId);
            if (video.id !== undefined)
                root.push("qrc:/qt/qml/Quillmere/Media/shorts/qml/OwnVideoDetailView.qml", { video: video }, true, "");
        } else {
            stack.push(itemPage, { kind: kind, itemId: itemId, authorUid: authorUid });
        }
    }

    StackView {
        id: stack

        objectName: "profileStack"
        anchors.fill: parent
        initialItem: ownPage
    }

    ToastModifier {
        anchors.fill: parent
        target: AuthViewModel
        property: "toastMessage"
        isError: true
    }

    Component {
        id: ownPage

        OwnProfilePage {
            own: root.own
            displayNameAvailable: root.communityToolsView.toString() !== ""
            onMenuRequested: stack.push(menuPage)
            onDisplayNameRequested: root.openCommunityTools("name")
            onFollowListRequested: kind => stack.push(followPage, { ownerUid: AuthViewModel.currentUser.uid, kind: kind })
            onAvatarPickRequested: avatarPicker.open()
            onBannerPickRequested: bannerPicker.open()
            onBannerActionsRequested: bannerActions.open()
            onUsernameEditorRequested: usernameEditor.openWith(AuthViewModel.currentUser.username || "")
            onBioEditorRequested: bioEditor.openWith(AuthViewModel.currentUser.bio || "")
            onItemRequested: (kind, itemId, authorUid, ownDetail) => root.openItem(kind, itemId, authorUid, ownDetail)
        }
    }

    Component {
        id: menuPage

        ProfileMenuView {
            onBack: stack.pop()
            onRowOpened: row => root.push(row.view, row.properties, row.ownBar, row.title)
        }
    }

    Component {
        id: followPage

        FollowListView {
            onBack: stack.pop()
            onProfileRequested: uid => stack.push(riderPage, { uid: uid })
            onPrivacySettingsRequested: root.push(Qt.resolvedUrl("PrivacySettingsView.qml"), { uid: ownerUid }, true, "")
        }
    }

    Component {
        id: riderPage

        ProfileStack {
            onCloseRequested: stack.pop()
        }
    }

    Component {
        id: itemPage

        Item {
            id: page

            property string kind
            property string itemId
            property string authorUid

            ContentDestinationView {
                anchors.top: bar.bottom
                anchors.bottom: parent.bottom
                width: page.width
                kind: page.kind
                itemId: page.itemId
                authorUid: page.authorUid
            }

            ProfileNavigationBar {
                id: bar

                width: page.width
                onBack: stack.pop()
            }
        }
    }

    // A screen of another part under this tab's title bar.
    Component {
        id: framedPage

        Item {
            id: page

            property url source
            property var arguments: ({})
            property string title

            QMBackdrop {
                anchors.fill: parent
            }

            ProfileNavigationBar {
                id: bar

                width: page.width
                title: page.title
                onBack: stack.pop()
            }

            QMContentLoader {
                id: content

                anchors.top: bar.bottom
                anchors.bottom: parent.bottom
                width: page.width
                Component.onCompleted: ScreenTypes.whenLoaded(content, page.source, () => content.setSource(page.source, page.arguments))
                onFailed: stack.pop()
            }

            Connections {
                target: content.item
                ignoreUnknownSignals: true

                function onCloseRequested() {
                    stack.pop();
                }

                // The help page's "Vorschlag der Woche".
                function onSuggestionRequested() {
                    root.push(root.weeklySuggestionView, {}, false, Texts.featureText("Vorschlag der Woche", "Suggestion of the week"));
                }
            }
        }
    }

    PhotoPickerDialog {
        id: avatarPicker

        title: Texts.featureText("Profilbild ändern", "Change profile picture")
        filterName: Texts.featureText("Bilder", "Pictures")
        onPicked: file => root.photos.startPickAvatar(file)
    }

    PhotoPickerDialog {
        id: bannerPicker

        title: Texts.featureText("Profilbanner ändern", "Change profile banner")
        filterName: Texts.featureText("Bilder", "Pictures")
        onPicked: file => root.photos.startPickBanner(file)
    }

    ConfirmationSheet {
        id: bannerActions

        objectName: "bannerActions"
        sheet: ({
            title: Texts.featureText("Profilbanner", "Profile banner"),
            message: "",
            confirm: Texts.featureText("Banner entfernen", "Remove banner"),
            destructive: true
        })
        onConfirmed: AuthViewModel.startRemoveBanner()
    }

    // The banner went away while its actions were open: they have nothing left to offer.
    Connections {
        target: root.own

        function onRecordChanged() {
            if (!root.own.hasBanner)
                bannerActions.close();
        }
    }

    UsernameEditorDialog {
        id: usernameEditor

        own: root.own
    }

    BioEditorSheet {
        id: bioEditor

        onSaved: text => AuthViewModel.startUpdateBio(text)
    }

    // The crop screen, a cover over the whole window while a picked avatar waits in it: the tab bar
    // and the notification strip lie beneath it, out of reach, as they do beneath the video editor.
    // It is a popup, as the urgent layers above it are (the SOS countdown, a received alert). Shown
    // only while the profile tab is; only its own "Abbrechen" or "Fertig" ends it.
    QMPopup {
        objectName: "cropCover"
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        modal: true
        dim: false
        focus: true
        padding: 0
        // Escape is the crop's own "Abbrechen" (AvatarCropView).
        closePolicy: Popup.NoAutoClose
        background: null
        visible: root.visible && cropLoader.active

        contentItem: Loader {
            id: cropLoader

            active: root.photos.crop !== null

            sourceComponent: AvatarCropView {
                crop: root.photos.crop
                onCancel: root.photos.cancelCrop()
                onDone: root.photos.startFinishCrop()
            }
        }
    }
}
