#pragma once

#include "routing/DelegateNeighbours.h"

// Hands the application delegate's launch and background-event steps to the video uploader's
// background session.
class BackgroundUploadsLink final : public BackgroundUploads
{
public:
    void touchSession() override;
    void restorePendingStatuses() override;
    void storeCompletionHandler(std::function<void()> handler) override;
};
