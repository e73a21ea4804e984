#pragma once

#include <QVariantMap>

#include <optional>

// The fields a chat or group shows in the chat list for its last message: "lastMessageText" (the
// preview), "lastMessageSenderUid" and "lastMessageAtEpochMillis". The server sets them anew when
// the message they show goes.
namespace lastMessage {

// The fields that show the stored message `newest` (its first 200 characters, or the label of a
// shared position, as its preview); with none, the empty preview of a chat without messages (its
// time then stays, so that the chat keeps its place in the list).
QVariantMap fieldsOf(const std::optional<QVariantMap> &newest);

} // namespace lastMessage
