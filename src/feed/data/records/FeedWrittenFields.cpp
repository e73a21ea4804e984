/*
 * Describes, for posts, shorts and comments, which document keys are written and what kind of
 * value each may hold. Each function builds its table on its first call and afterwards returns a
 * reference to that one static object, so callers share it. The keys are plain texts that must
 * match the ones the records read and write.
 */
#include "FeedWrittenFields.h"

#include "Post.h"

#include "vehicles/VehicleCategoryField.h"

// These are the same fourteen keys that Post::asFirestoreData() writes, and the two orNull()
// fields are the ones it can write as null. A key added there belongs here too. The allowed types
// come from rawValue(), but a new PostType still has to be added to the list by hand.
const WrittenFields &postWrittenFields()
{
    static const WrittenFields fields(
        QStringLiteral("A post"),
        {{QStringLiteral("authorUid"), FieldKind::text()},
         {QStringLiteral("authorUsername"), FieldKind::text()},
         {QStringLiteral("authorAvatarUrl"), FieldKind::text().orNull()},
         {QStringLiteral("authorIsVerified"), FieldKind::flag()},
         {QStringLiteral("vehicleCategory"), vehicleCategoryField()},
         {QStringLiteral("type"), FieldKind::oneOf({rawValue(PostType::text), rawValue(PostType::image)})},
         {QStringLiteral("text"), FieldKind::text()},
         {QStringLiteral("imageUrl"), FieldKind::text().orNull()},
         {QStringLiteral("likeCount"), FieldKind::wholeNumber()},
         {QStringLiteral("commentCount"), FieldKind::wholeNumber()},
         {QStringLiteral("likedUids"), FieldKind::listOf(FieldKind::text())},
         {QStringLiteral("createdAtEpochMillis"), FieldKind::time()},
         {QStringLiteral("isHiddenByModerator"), FieldKind::flag()},
         {QStringLiteral("isSpotlight"), FieldKind::flag()}});
    return fields;
}

// Lists only four of the 22 keys of ShortVideo::asFirestoreData().
const WrittenFields &shortVideoWrittenFields()
{
    static const WrittenFields fields(QStringLiteral("A short video"),
                                      {{QStringLiteral("authorAvatarUrl"), FieldKind::text().orNull()},
                                       {QStringLiteral("authorIsVerified"), FieldKind::flag()},
                                       {QStringLiteral("commentCount"), FieldKind::wholeNumber()},
                                       {QStringLiteral("viewCount"), FieldKind::wholeNumber()}});
    return fields;
}

// Only the avatar address is marked orNull(); stickerId, parentCommentId and replyToUsername are
// declared as plain texts without it.
const WrittenFields &commentWrittenFields()
{
    static const WrittenFields fields(
        QStringLiteral("A comment"),
        {{QStringLiteral("parentId"), FieldKind::text()},
         {QStringLiteral("authorUid"), FieldKind::text()},
         {QStringLiteral("authorUsername"), FieldKind::text()},
         {QStringLiteral("authorAvatarUrl"), FieldKind::text().orNull()},
         {QStringLiteral("authorIsVerified"), FieldKind::flag()},
         {QStringLiteral("text"), FieldKind::text(commentTextLimit)},
         {QStringLiteral("stickerId"), FieldKind::text()},
         {QStringLiteral("createdAtEpochMillis"), FieldKind::time()},
         {QStringLiteral("heartedByAuthor"), FieldKind::flag()},
         {QStringLiteral("parentCommentId"), FieldKind::text()},
         {QStringLiteral("replyToUsername"), FieldKind::text(answeredNameLimit)}});
    return fields;
}
