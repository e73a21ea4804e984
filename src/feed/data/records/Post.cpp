/*
 * Converts posts between the struct and the document map. fromDocument() takes the keys one by one
 * through lenient readers, asFirestoreData() builds the map again, and two small functions
 * translate the type in each direction. The pair is not a full round trip: the id arrives as an
 * argument and openReportCount is read but not written, so the map carries neither.
 */
#include "Post.h"

#include "RecordFields.h"

#include "text/DictionaryReaders.h"

// Whatever isn't an image is stored as "TEXT", so a new PostType case needs its own branch here
// and in postTypeFromRawValue().
QString rawValue(PostType type)
{
    return type == PostType::image ? QStringLiteral("IMAGE") : QStringLiteral("TEXT");
}

std::optional<PostType> postTypeFromRawValue(const QString &rawValue)
{
    if (rawValue == QLatin1String("TEXT"))
        return PostType::text;
    if (rawValue == QLatin1String("IMAGE"))
        return PostType::image;
    return std::nullopt;
}

Post Post::fromDocument(const QString &id, const QVariantMap &data)
{
    namespace F = RecordFields;
    Post post;
    post.id = id;
    post.authorUid = F::text(data, QStringLiteral("authorUid"));
    post.authorUsername = F::text(data, QStringLiteral("authorUsername"));
    // Read with str() rather than F::text(), which would turn an absent address into the empty
    // text and have it written back as that instead of null.
    post.authorAvatarUrl = str(data, QStringLiteral("authorAvatarUrl"));
    post.authorIsVerified = F::flag(data, QStringLiteral("authorIsVerified"));
    post.vehicleCategory = VehicleCategory::read(data, QStringLiteral("vehicleCategory"));
    // A missing type becomes the empty text, which matches no case and so falls back to text;
    // "image" in small letters ends the same way.
    post.type = postTypeFromRawValue(F::text(data, QStringLiteral("type"))).value_or(PostType::text);
    post.text = F::text(data, QStringLiteral("text"));
    post.imageUrl = str(data, QStringLiteral("imageUrl"));
    post.likeCount = int64(data, QStringLiteral("likeCount"));
    post.commentCount = int64(data, QStringLiteral("commentCount"));
    post.openReportCount = int64(data, QStringLiteral("openReportCount"));
    post.likedUids = F::textList(data, QStringLiteral("likedUids"));
    post.createdAtEpochMillis = int64(data, QStringLiteral("createdAtEpochMillis"));
    post.isHiddenByModerator = F::flag(data, QStringLiteral("isHiddenByModerator"));
    post.isSpotlight = F::flag(data, QStringLiteral("isSpotlight"));
    return post;
}

QVariantMap Post::asFirestoreData() const
{
    using RecordFields::optionalText;
    using RecordFields::textListValue;
    return {
        {QStringLiteral("authorUid"), authorUid},
        {QStringLiteral("authorUsername"), authorUsername},
        {QStringLiteral("authorAvatarUrl"), optionalText(authorAvatarUrl)},
        {QStringLiteral("authorIsVerified"), authorIsVerified},
        {QStringLiteral("vehicleCategory"), vehicleCategory.rawValue()},
        {QStringLiteral("type"), rawValue(type)},
        {QStringLiteral("text"), text},
        {QStringLiteral("imageUrl"), optionalText(imageUrl)},
        {QStringLiteral("likeCount"), likeCount},
        {QStringLiteral("commentCount"), commentCount},
        {QStringLiteral("likedUids"), textListValue(likedUids)},
        {QStringLiteral("createdAtEpochMillis"), createdAtEpochMillis},
        {QStringLiteral("isHiddenByModerator"), isHiddenByModerator},
        {QStringLiteral("isSpotlight"), isSpotlight},
    };
}
