pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Profiles

// The follow capsule as the feed's post cards host it: the tap toggles the follow through the feed
// screen's state.
Item {
    id: root

    required property bool following
    // The feed screen's state (FeedScreenState).
    required property QtObject screen
    required property string authorUid

    implicitWidth: pill.implicitWidth
    implicitHeight: pill.implicitHeight

    FollowPill {
        id: pill

        following: root.following
        onAction: root.screen.toggleFollow(root.authorUid)
    }
}
