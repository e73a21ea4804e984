/*
 * Converts comments between the record and its stored dictionary. Reading and writing are
 * deliberately not mirror images: reading takes in every field, while writing produces only what a
 * new comment may contain. Sending a loaded comment back through the writer therefore loses its
 * sticker, edit time, moderation flag and heart.
 */
#include "Comment.h"

#include "RecordFields.h"

#include "text/DictionaryReaders.h"

// Fields without a parameter keep their defaults: no sticker, no edit time, no heart, not hidden,
// and no thread until the caller sets the reply fields.
Comment Comment::make(const QString &id, const QString &parentId, const QString &authorUid,
                      const QString &authorUsername, const std::optional<QString> &authorAvatarUrl,
                      bool authorIsVerified, const QString &text, qint64 createdAtEpochMillis)
{
    Comment comment;
    comment.id = id;
    comment.parentId = parentId;
    comment.authorUid = authorUid;
    comment.authorUsername = authorUsername;
    comment.authorAvatarUrl = authorAvatarUrl;
    comment.authorIsVerified = authorIsVerified;
    comment.text = text;
    comment.createdAtEpochMillis = createdAtEpochMillis;
    return comment;
}

Comment Comment::fromDocument(const QString &id, const QVariantMap &data)
{
    namespace F = RecordFields;
    Comment comment;
    // The id comes from the document's name, since the dictionary does not contain it.
    comment.id = id;
    comment.parentId = F::text(data, QStringLiteral("parentId"));
    comment.authorUid = F::text(data, QStringLiteral("authorUid"));
    comment.authorUsername = F::text(data, QStringLiteral("authorUsername"));
    comment.authorAvatarUrl = str(data, QStringLiteral("authorAvatarUrl"));
    comment.authorIsVerified = F::flag(data, QStringLiteral("authorIsVerified"));
    comment.text = F::text(data, QStringLiteral("text"));
    comment.stickerId = str(data, QStringLiteral("stickerId"));
    comment.createdAtEpochMillis = int64(data, QStringLiteral("createdAtEpochMillis"));
    // Kept optional so that "never edited" stays distinct from a time of 0, unlike the creation
    // time above.
    comment.editedAtEpochMillis = optInt64(data, QStringLiteral("editedAtEpochMillis"));
    comment.heartedByAuthor = F::flag(data, QStringLiteral("heartedByAuthor"));
    comment.isHiddenByModerator = F::flag(data, QStringLiteral("isHiddenByModerator"));
    comment.parentCommentId = str(data, QStringLiteral("parentCommentId"));
    comment.replyToUsername = str(data, QStringLiteral("replyToUsername"));
    return comment;
}

QVariantMap Comment::asFirestoreData() const
{
    // The avatar key is written even when there is no avatar, whereas the reply keys below are
    // left out when they have no value.
    QVariantMap data{
        {QStringLiteral("parentId"), parentId},
        {QStringLiteral("authorUid"), authorUid},
        {QStringLiteral("authorUsername"), authorUsername},
        {QStringLiteral("authorAvatarUrl"), RecordFields::optionalText(authorAvatarUrl)},
        {QStringLiteral("authorIsVerified"), authorIsVerified},
        {QStringLiteral("text"), text},
        {QStringLiteral("createdAtEpochMillis"), createdAtEpochMillis},
        // The heart is the item author's to give; a new comment never carries one.
        {QStringLiteral("heartedByAuthor"), false},
    };
    // Absent and empty are treated alike, so a top-level comment has no "parentCommentId" key at
    // all rather than an empty one.
    if (parentCommentId && !parentCommentId->isEmpty())
        data.insert(QStringLiteral("parentCommentId"), *parentCommentId);
    if (replyToUsername && !replyToUsername->isEmpty())
        data.insert(QStringLiteral("replyToUsername"), *replyToUsername);
    return data;
}
