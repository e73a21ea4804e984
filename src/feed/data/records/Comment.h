#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// One comment or reply under a short video or a post, the document
// "{shorts|posts}/{parentId}/comments/{id}". Replies are one level deep: `parentCommentId` names the
// thread's first comment.
struct Comment
{
    QString id; // the document name; never stored inside the document
    QString parentId; // the short video or post commented on
    QString authorUid;
    QString authorUsername;
    std::optional<QString> authorAvatarUrl;
    bool authorIsVerified = false;
    QString text;
    std::optional<QString> stickerId; // set by the server for sticker comments
    qint64 createdAtEpochMillis = 0;
    std::optional<qint64> editedAtEpochMillis; // none when never edited
    bool heartedByAuthor = false;
    bool isHiddenByModerator = false;
    std::optional<QString> parentCommentId;
    std::optional<QString> replyToUsername;

    // A new comment as the app writes it; the reply fields are set afterwards by the caller.
    static Comment make(const QString &id, const QString &parentId, const QString &authorUid,
                        const QString &authorUsername, const std::optional<QString> &authorAvatarUrl,
                        bool authorIsVerified, const QString &text, qint64 createdAtEpochMillis);

    // Reads a stored comment; never fails (a damaged document gives empty texts and defaults).
    static Comment fromDocument(const QString &id, const QVariantMap &data);

    // The dictionary of a new comment's document: eight keys, plus "parentCommentId" and
    // "replyToUsername" when present and not empty. The fields only the backend sets (sticker,
    // edit time, moderation) are never written, and the heart is always written as false.
    QVariantMap asFirestoreData() const;

    bool operator==(const Comment &) const = default;
};
