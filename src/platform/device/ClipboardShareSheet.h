#pragma once

#include "ShareSheet.h"

class Clipboard;

// The desktop has no share sheet: the text is copied to the clipboard, where the rider pastes it
// into whatever they share with.
class ClipboardShareSheet final : public ShareSheet
{
public:
    explicit ClipboardShareSheet(Clipboard &clipboard) : m_clipboard(clipboard) {}

    Outcome shareText(const QString &text) override;

private:
    Clipboard &m_clipboard;
};
