/*
 * Forwards each step to the one shared uploader and keeps no state itself, so every instance of
 * the link acts alike.
 */
#include "BackgroundUploadsLink.h"

#include "upload/BunnyBackgroundUploader.h"

void BackgroundUploadsLink::touchSession()
{
    BunnyBackgroundUploader::shared().session();
}

void BackgroundUploadsLink::restorePendingStatuses()
{
    BunnyBackgroundUploader::shared().restorePendingStatuses();
}

void BackgroundUploadsLink::storeCompletionHandler(std::function<void()> handler)
{
    BunnyBackgroundUploader::shared().setCompletionHandler(std::move(handler));
}
