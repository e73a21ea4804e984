#pragma once

#include "text/WrittenFields.h"

// The fields riders write into the chat's records, each with its kind and bound, beside the records
// that read them (ChatRecords.h).

// The most characters a message's text holds, as a reader counts them.
inline constexpr int messageTextLimit = 2000;
// The most characters of a text that a chat shows as its last message.
inline constexpr int messagePreviewLength = 200;

// A message: the sender, the text, the time and, for a position, "location" with "lat" and "lng"
// within the globe. Hiding is the moderators'.
const WrittenFields &messageWrittenFields();
// A conversation: the request that creates it, then read marks, the answer and the last message.
const WrittenFields &conversationWrittenFields();
// A group: the own place among members and invited riders, the read mark, the last message;
// "createChatGroup" writes the rest.
const WrittenFields &groupWrittenFields();
