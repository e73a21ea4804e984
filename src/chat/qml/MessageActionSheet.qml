pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Chat
import Quillmere.Design

// The one action of a long-pressed message: "Für beide löschen" on the rider's own, which asks
// once more before the deletion, and "Nachricht melden" on another's, which reports at once.
//
//     MessageActionSheet { id: actions; anchors.fill: parent
//                          onDeleteConfirmed: id => vm.deleteMessage(id); onReportRequested: id => vm.reportMessage(id) }
//     ChatMessageList { onActionRequested: (messageId, mine) => actions.open(messageId, mine) }
ChatActionSheet {
    id: root

    // The message whose action is offered; empty while none.
    property string actionMessage
    property bool actionMine: false
    // The own message whose deletion waits for confirmation; empty while none.
    property string deletingMessage

    signal deleteConfirmed(string messageId)
    signal reportRequested(string messageId)

    function open(messageId: string, mine: bool) {
        root.actionMessage = messageId;
        root.actionMine = mine;
    }

    shown: root.actionMessage !== "" || root.deletingMessage !== ""
    title: root.deletingMessage !== "" ? Texts.featureText("Nachricht für beide löschen?", "Delete message for both?") : ""
    isDestructive: root.deletingMessage !== "" || root.actionMine
    actionTitle: root.deletingMessage !== "" ? Texts.featureText("Löschen", "Delete")
               : root.actionMine ? Texts.featureText("Für beide löschen", "Delete for both")
               : Texts.featureText("Nachricht melden", "Report message")

    onConfirmed: {
        const message = root.deletingMessage !== "" ? root.deletingMessage : root.actionMessage;
        const confirming = root.deletingMessage !== "";
        const mine = root.actionMine;
        root.actionMessage = "";
        root.deletingMessage = "";
        if (confirming)
            root.deleteConfirmed(message);
        else if (mine)
            root.deletingMessage = message;
        else
            root.reportRequested(message);
    }
    onDismissed: {
        root.actionMessage = "";
        root.deletingMessage = "";
    }
}
