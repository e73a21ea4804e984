/*
 * Maps the composer's kinds to raw strings and labels, and checks captions against the rules of
 * their kind. An edit only cuts a video title's length; the check before publishing trims the text
 * first, then tests length and hashtags.
 */
#include "ComposerKind.h"

#include "text/FeatureText.h"
#include "text/Graphemes.h"

#include <QRegularExpression>

namespace ComposerKinds {

QList<ComposerKind> allCases()
{
    return {ComposerKind::video, ComposerKind::image, ComposerKind::text};
}

QString rawValue(ComposerKind kind)
{
    switch (kind) {
    case ComposerKind::video:
        return QStringLiteral("Video");
    case ComposerKind::image:
        return QStringLiteral("Bild");
    case ComposerKind::text:
        return QStringLiteral("Text");
    }
    return {};
}

std::optional<ComposerKind> fromRawValue(const QString &raw)
{
    for (ComposerKind kind : allCases()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString label(ComposerKind kind)
{
    // Only the image's word differs by language; the raw value stays the same in both.
    return kind == ComposerKind::image ? featureText(QStringLiteral("Bild"), QStringLiteral("Image")) : rawValue(kind);
}

} // namespace ComposerKinds

namespace CaptionRules {

int hashtagCount(const QString &text)
{
    // A lone hash sign does not match, since at least one letter, digit or underscore must follow.
    static const QRegularExpression hashtag(QStringLiteral("#[\\p{L}\\p{N}_]+"));
    int count = 0;
    for (auto matches = hashtag.globalMatch(text); matches.hasNext(); matches.next())
        ++count;
    return count;
}

QString trimmed(const QString &text)
{
    return text.trimmed();
}

QString afterEdit(ComposerKind kind, const QString &caption)
{
    // For a video, 81 characters come back as the first 80; other kinds pass at any length.
    if (kind != ComposerKind::video || Graphemes::count(caption) <= videoTitleLimit)
        return caption;
    return Graphemes::left(caption, videoTitleLimit);
}

bool canSubmit(ComposerKind kind, const QString &caption, bool hasVideo, bool hasImage, bool loadingMedia)
{
    if (loadingMedia)
        return false;
    const QString text = trimmed(caption);
    switch (kind) {
    case ComposerKind::text:
        return !text.isEmpty();
    case ComposerKind::image:
        return hasImage;
    case ComposerKind::video:
        // The trimmed text is measured: 80 characters plus a trailing space pass, and a fourth
        // hashtag fails.
        return hasVideo && !text.isEmpty() && Graphemes::count(text) <= videoTitleLimit
            && hashtagCount(text) <= videoHashtagLimit;
    }
    return false;
}

} // namespace CaptionRules
