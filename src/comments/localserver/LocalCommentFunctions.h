#pragma once

class Clock;
class DocumentDatabase;
class LocalFileStorage;
class LocalFunctions;
class LocalGifService;

// Registers the server functions of comments and stickers on the embedded backend:
// "getCommentStickerConfig" (the GIF service's key, for signed-in riders), "getCommentStickerMedia"
// (the picture of a GIF-service or own sticker), "getOwnCommentStickers", "createCommentSticker"
// (the caller's own, a PNG of at most 512 px and 2,000,000 bytes, kept in the file store) and
// "deleteComment" (only the author or the administrator; the comment and the item's count change
// together). "sendCommentSticker" belongs to the feed's functions. Everything given must outlive the
// handlers; `gifService` may be null when no loopback port could be had.
void registerLocalCommentFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock,
                                   LocalFileStorage &files, LocalGifService *gifService);
