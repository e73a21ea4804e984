/*
 * Converts short videos between the struct and the document map. Both methods spell out the keys,
 * so a new stored field needs a line in each. Video and thumbnail addresses pass through
 * LoopbackVideoAddress::resolved() on reading, so the map written from a read record carries the
 * resolved address, which may differ from the stored one. VideoUploadStatus::videoData() hands out
 * the same map, so renaming a key also changes what readers of that list see.
 */
#include "ShortVideo.h"

#include "RecordFields.h"

#include "media/LoopbackVideoAddress.h"
#include "text/DictionaryReaders.h"

ShortVideo ShortVideo::fromDocument(const QString &id, const QVariantMap &data)
{
    namespace F = RecordFields;
    ShortVideo video;
    video.id = id;
    video.authorUid = F::text(data, QStringLiteral("authorUid"));
    video.authorUsername = F::text(data, QStringLiteral("authorUsername"));
    video.authorAvatarUrl = str(data, QStringLiteral("authorAvatarUrl"));
    video.authorIsVerified = F::flag(data, QStringLiteral("authorIsVerified"));
    video.vehicleCategory = VehicleCategory::read(data, QStringLiteral("vehicleCategory"));
    // The embedded host's addresses name the port it had when they were made.
    video.videoUrl = LoopbackVideoAddress::resolved(F::text(data, QStringLiteral("videoUrl")));
    video.thumbnailUrl = str(data, QStringLiteral("thumbnailUrl"));
    // Only a present thumbnail is resolved; an absent one stays absent and is written as null, not
    // as an address made from the empty text.
    if (video.thumbnailUrl)
        video.thumbnailUrl = LoopbackVideoAddress::resolved(*video.thumbnailUrl);
    video.bunnyLibraryId = str(data, QStringLiteral("bunnyLibraryId"));
    video.bunnyVideoId = str(data, QStringLiteral("bunnyVideoId"));
    video.caption = F::text(data, QStringLiteral("caption"));
    // A single entry that isn't text empties the whole list: "ride" and the number 7 together give
    // no hashtags.
    video.hashtags = F::textList(data, QStringLiteral("hashtags"));
    video.durationSeconds = int64(data, QStringLiteral("durationSeconds"));
    video.likeCount = int64(data, QStringLiteral("likeCount"));
    video.commentCount = int64(data, QStringLiteral("commentCount"));
    video.openReportCount = int64(data, QStringLiteral("openReportCount"));
    video.viewCount = int64(data, QStringLiteral("viewCount"));
    video.likedUids = F::textList(data, QStringLiteral("likedUids"));
    video.createdAtEpochMillis = int64(data, QStringLiteral("createdAtEpochMillis"));
    video.isHiddenByModerator = F::flag(data, QStringLiteral("isHiddenByModerator"));
    video.isSpotlight = F::flag(data, QStringLiteral("isSpotlight"));
    // The default applies only when str() gives none. A text outside ProcessingStatus is kept, so
    // code that compares the status has to expect unknown values.
    video.processingStatus = str(data, QStringLiteral("processingStatus")).value_or(ProcessingStatus::ready);
    return video;
}

// Unlike Post's map, this one holds the id and openReportCount. The counters are this record's own
// values, not increments.
QVariantMap ShortVideo::asFirestoreData() const
{
    using RecordFields::optionalText;
    using RecordFields::textListValue;
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("authorUid"), authorUid},
        {QStringLiteral("authorUsername"), authorUsername},
        {QStringLiteral("authorAvatarUrl"), optionalText(authorAvatarUrl)},
        {QStringLiteral("authorIsVerified"), authorIsVerified},
        {QStringLiteral("vehicleCategory"), vehicleCategory.rawValue()},
        {QStringLiteral("videoUrl"), videoUrl},
        {QStringLiteral("thumbnailUrl"), optionalText(thumbnailUrl)},
        {QStringLiteral("bunnyLibraryId"), optionalText(bunnyLibraryId)},
        {QStringLiteral("bunnyVideoId"), optionalText(bunnyVideoId)},
        {QStringLiteral("caption"), caption},
        {QStringLiteral("hashtags"), textListValue(hashtags)},
        {QStringLiteral("durationSeconds"), durationSeconds},
        {QStringLiteral("likeCount"), likeCount},
        {QStringLiteral("commentCount"), commentCount},
        {QStringLiteral("openReportCount"), openReportCount},
        {QStringLiteral("viewCount"), viewCount},
        {QStringLiteral("likedUids"), textListValue(likedUids)},
        {QStringLiteral("createdAtEpochMillis"), createdAtEpochMillis},
        {QStringLiteral("isHiddenByModerator"), isHiddenByModerator},
        {QStringLiteral("isSpotlight"), isSpotlight},
        {QStringLiteral("processingStatus"), processingStatus},
    };
}
