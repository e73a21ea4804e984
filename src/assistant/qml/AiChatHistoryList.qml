pragma ComponentBehavior: Bound
import QtQuick
import Quillmere.Design
import Quillmere.Assistant

// The rider's earlier chats: a tap opens one, a swipe to the leading side reveals its Delete and a
// full swipe deletes it, without confirmation.
ListView {
    id: root

    required property AiChatViewModel vm

    // An empty history says so (a list header cannot be a bound component in Qt 6.4).
    Text {
        objectName: "noChats"
        visible: root.vm.history.count === 0
        width: root.width
        padding: QMSpacing.l
        text: Texts.featureText("Noch keine Chats.", "No chats yet.")
        textFormat: Text.PlainText
        font.pixelSize: QMFont.body
        color: AppColor.textSecondary
    }

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: root.vm.history

    delegate: AiChatHistoryRow {
        id: row

        required property string chatId

        width: root.width
        onOpenRequested: root.vm.openChat(row.chatId)
        onDeleteRequested: root.vm.deleteChat(row.chatId)
    }
}
