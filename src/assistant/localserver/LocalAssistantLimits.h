#pragma once

#include <QtGlobal>

// What the embedded backend's assistant allows one rider; the "aiStatus" answer reports it and every
// chat function enforces it.
struct LocalAssistantLimits
{
    // Tokens one chat may hold before it is full (questions, answers and images together).
    qint64 chatTokenLimit = 4000;
    // Characters of one message, as a reader counts them.
    int messageMaxChars = 1500;
    // Messages per calendar day (UTC).
    int messagesPerDay = 40;
    // Images per window, and the window's length.
    int imagesPerWindow = 3;
    qint64 imageWindowMs = 3 * 60 * 60 * 1000;
    int maxImagesPerMessage = 3;
    // The largest image (decoded base64 bytes) a message may carry.
    qint64 maxImageBytes = 1'400'000;
    // What an image costs of a chat's tokens.
    qint64 tokensPerImage = 250;
    // Chats one rider keeps; the list shows at most this many, newest first.
    int listedChats = 50;
};
