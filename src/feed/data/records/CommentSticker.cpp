/*
 * Resolves sticker ids and sticker commands to a sticker record. A command is stripped of its
 * prefix and its rest looked up as an id, first in the fixed list and then by its form alone.
 */
#include "CommentSticker.h"

#include <QRegularExpression>

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const QList<CommentSticker> &CommentSticker::all()
{
    static const QList<CommentSticker> stickers{
        {QStringLiteral("ride-on"), QStringLiteral("RIDE ON")},
        {QStringLiteral("nice-ride"), QStringLiteral("NICE RIDE")},
        {QStringLiteral("stay-safe"), QStringLiteral("STAY SAFE")},
        {QStringLiteral("crew"), QStringLiteral("RIDE CREW")},
        {QStringLiteral("boost"), QStringLiteral("FULL ENERGY")},
        {QStringLiteral("respect"), QStringLiteral("RESPECT")},
    };
    return stickers;
}

bool CommentSticker::hasExternalIdForm(const QString &id)
{
    // Anchored with \A and \z: "$" would also match before a final line break.
    static const QRegularExpression pattern(
        QStringLiteral("\\A(giphy_[A-Za-z0-9]{1,80}|own_[A-Za-z0-9_-]{1,128}_[a-f0-9]{32})\\z"));
    // The middle part of an own id may itself contain "_": in "own_a_b_" followed by 32 hex digits
    // it is "a_b". Upper-case hex digits do not match.
    return pattern.match(id).hasMatch();
}

std::optional<CommentSticker> CommentSticker::fromId(const QString &id)
{
    for (const CommentSticker &sticker : all()) {
        if (sticker.id == id)
            return sticker;
    }
    // Only the form is checked here; a match does not show that such a sticker exists.
    if (hasExternalIdForm(id))
        return CommentSticker{id, QStringLiteral("Sticker")};
    return std::nullopt;
}

std::optional<CommentSticker> CommentSticker::fromCommand(const QString &text)
{
    if (!text.startsWith(commandPrefix))
        return std::nullopt;
    // "qm-sticker:crew" leaves "crew" and gives the sticker titled "RIDE CREW"; an unknown id
    // gives none.
    return fromId(text.mid(commandPrefix.size()));
}
