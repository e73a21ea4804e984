#pragma once

#include <QString>

// The system's share sheet for one plain text (a post's share text with its address).
class ShareSheet
{
public:
    enum class Outcome {
        Presented, // the system sheet took the text; it tells the rider itself
        Copied,    // no sheet here: the text went to the clipboard, and the caller says so
    };

    virtual ~ShareSheet() = default;
    virtual Outcome shareText(const QString &text) = 0;
};
