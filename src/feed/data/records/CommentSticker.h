#pragma once

#include <QList>
#include <QString>

#include <optional>

// A sticker a comment can show instead of text: one of the six built-in ones (drawn as their
// title), a GIF-service sticker ("giphy_…") or one of the rider's own ("own_…_<32 hex digits>").
struct CommentSticker
{
    QString id;
    QString title; // the built-in sticker's title; "Sticker" for every other kind

    // The comment text that posts a sticker: this prefix immediately followed by its id.
    static inline const QString commandPrefix = QStringLiteral("qm-sticker:");

    // The built-in stickers, in their fixed order.
    static const QList<CommentSticker> &all();
    // The sticker `id` names: a built-in one first, else a well-formed service or own sticker.
    static std::optional<CommentSticker> fromId(const QString &id);
    // The sticker a comment text names when it is exactly the command and a resolvable id; the
    // rest is not trimmed, so a stray space or line break makes it ordinary text.
    static std::optional<CommentSticker> fromCommand(const QString &text);
    // Whether `id` is a well-formed service or own sticker id (the whole id must match).
    static bool hasExternalIdForm(const QString &id);

    bool operator==(const CommentSticker &) const = default;
};
