#pragma once

#include <QString>

#include <optional>

struct AiStatus;

// What the weekly suggestion's form derives from the assistant status and the editor's text.
namespace AiWishForm {

// The limits while no status has been read.
inline constexpr int defaultMinChars = 60;
inline constexpr int defaultMaxChars = 1500;
inline constexpr int defaultMaxImages = 2;

struct Limits
{
    int minChars = defaultMinChars;
    int maxChars = defaultMaxChars;
    int maxImages = defaultMaxImages;
};

// The status' limits, or the defaults while there is none. A status without a maximum of
// characters (0, negative or missing) keeps 1500: a maximum of 0 would erase every keystroke. A
// negative minimum or screenshot maximum counts as 0.
Limits limits(const std::optional<AiStatus> &status);

// The text with whitespace and line breaks removed at both ends.
QString trimmed(const QString &text);
// Characters as the reader counts them (a letter with its marks, an emoji: one each).
int characterCount(const QString &text);

// A server time (milliseconds since 1970) as the medium date of the device language in the local
// time zone ("15.12.2026", "Dec 15, 2026"); empty for an absent, zero or negative time, so that a
// missing time never reads as 1 January 1970.
QString mediumDate(std::optional<double> epochMs);

} // namespace AiWishForm
