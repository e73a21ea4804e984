#pragma once

#include "AudioSession.h"

// A desktop has no shared audio session: every application's sound mixes freely, so each request
// is accepted and changes nothing.
class DesktopAudioSession final : public AudioSession
{
public:
    bool setPlaybackCategory(Mode, bool) override { return true; }
    bool activate() override { return true; }
    bool deactivate(bool) override { return true; }
};
