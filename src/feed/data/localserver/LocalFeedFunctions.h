#pragma once

class Clock;
class DocumentDatabase;
class LocalFunctions;

// Registers the server functions of the feed on the embedded backend, with the least behaviour the
// app relies on: "setFeedContentModeration", "setProfileSpotlight", "setFeedLike",
// "sendCommentSticker", "reserveShortUpload", "prepareBunnyShortUpload", "finalizeShortUpload" and
// "checkBunnyShortStatus", and those of the feed's screens, "searchCommunityFeed" and
// "getLinkPreview" (see LocalFeedSearch.h and LocalLinkPreview.h). Reports ("submitContentReport") belong to the moderation functions.
// A rider whom an item's author blocked neither likes it nor sends a sticker under it
// (ItemAuthorBlocks.h); taking an earlier like back stays open.
// Without a video host nearby, a finalised short is published ready at once; the embedded
// backend's own host replaces the two upload handlers with its own (LocalShortUploadFunctions.h). The database and the
// clock must outlive the handlers.
void registerLocalFeedFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock);
