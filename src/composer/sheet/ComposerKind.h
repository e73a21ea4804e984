#pragma once

#include <QList>
#include <QString>

#include <optional>

// What the composer writes: a video post (a short video with a title), an image post or a text post.
enum class ComposerKind { video, image, text };

namespace ComposerKinds {

// The three in the order of the kind picker.
QList<ComposerKind> allCases();
// "Video", "Bild", "Text".
QString rawValue(ComposerKind kind);
// Exactly one of the three raw values, or none.
std::optional<ComposerKind> fromRawValue(const QString &rawValue);
// The picker segment's label in the rider's language.
QString label(ComposerKind kind);

} // namespace ComposerKinds

// The rules of a post's caption. Characters are counted as a reader counts them (grapheme clusters).
namespace CaptionRules {

// A video title: required, at most this many characters and at most this many hashtags.
constexpr int videoTitleLimit = 80;
constexpr int videoHashtagLimit = 3;

// Non-overlapping matches of a hash sign followed by letters, digits or underscores ("#a#b" is two).
int hashtagCount(const QString &text);
// The text without white space and line breaks at either end: what is checked and sent.
QString trimmed(const QString &text);
// The caption after an edit in `kind`: a video title is cut to its first 80 characters.
QString afterEdit(ComposerKind kind, const QString &caption);
// Whether the publish button is enabled.
bool canSubmit(ComposerKind kind, const QString &caption, bool hasVideo, bool hasImage, bool loadingMedia);

} // namespace CaptionRules
