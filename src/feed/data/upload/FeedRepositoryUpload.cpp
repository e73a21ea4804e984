/*
 * Publishes short videos and posts, and cleans up when a step fails. A video is checked, reserved,
 * given upload credentials and then handed to the platform's uploader; a failure after the
 * reservation is reported to the server. A post is written first and gets its picture afterwards;
 * a failure during the picture steps removes both again. In both paths the first failure is kept
 * and thrown on after the cleanup, whose own failures are dropped.
 */
#include "FeedRepository.h"

#include "CaptionRules.h"
#include "FeedBackend.h"
#include "FeedRepositoryError.h"
#include "ShortVideoUploader.h"

#include "Platform.h"
#include "backend/DocumentDatabase.h"
#include "backend/FileStorage.h"
#include "backend/Functions.h"
#include "text/DictionaryReaders.h"

#include <QUrl>
#include <QUuid>

namespace {

// Reads the upload credentials strictly: a missing or unusable field throws the same error, so no
// half-filled set gets out.
BunnyUploadCredentials readCredentials(const QVariant &answer)
{
    const FeedDomainError bad(FeedErrorDomain::bunny, 5, QStringLiteral("Bunny hat ungültige Upload-Daten zurückgegeben."));
    if (answer.typeId() != QMetaType::QVariantMap)
        throw bad;
    const QVariantMap map = answer.toMap();
    const auto text = [&](const QString &key) {
        const std::optional<QString> value = str(map, key);
        if (!value)
            throw bad;
        return *value;
    };
    const QVariant expiration = map.value(QStringLiteral("expirationTime"));
    const std::optional<qint64> expirationNumber = optInt64(map, QStringLiteral("expirationTime"));
    // The number reader may accept a flag as a number, so a boolean is ruled out by its type.
    if (!expirationNumber || expiration.typeId() == QMetaType::Bool)
        throw bad;
    BunnyUploadCredentials credentials;
    credentials.libraryId = text(QStringLiteral("libraryId"));
    credentials.videoId = text(QStringLiteral("videoId"));
    credentials.expiration = *expirationNumber;
    credentials.signature = text(QStringLiteral("signature"));
    credentials.videoUrl = text(QStringLiteral("videoUrl"));
    credentials.thumbnailUrl = text(QStringLiteral("thumbnailUrl"));
    return credentials;
}

// Builds the record from the caller's data alone. The video addresses and Bunny ids are still
// missing and are filled in once the credentials have arrived.
ShortVideo reservedShort(const QString &shortId, const User &author, VehicleCategory vehicleCategory,
                         const QString &caption, const QStringList &hashtags, qint64 durationSeconds)
{
    ShortVideo video;
    video.id = shortId;
    video.authorUid = author.uid;
    video.authorUsername = author.username;
    video.authorAvatarUrl = author.avatarUrl;
    video.authorIsVerified = author.isVerified;
    video.vehicleCategory = vehicleCategory;
    video.caption = caption;
    video.hashtags = hashtags;
    video.durationSeconds = durationSeconds;
    video.createdAtEpochMillis = FeedBackend::nowMs();
    // This status goes into the data for the server. The copy returned to the caller is changed to
    // processing only after the upload call.
    video.processingStatus = ProcessingStatus::ready;
    return video;
}

// Tells the server the upload is off; its own outcome never replaces the failure being reported.
QCoro::Task<> reportFailedUpload(QString shortId)
{
    try {
        const QVariantMap request{{QStringLiteral("shortId"), shortId}, {QStringLiteral("succeeded"), false}};
        co_await FeedBackend::functions().call(QStringLiteral("finalizeShortUpload"), request);
    } catch (...) {
    }
}

QCoro::Task<ShortVideo> sendFinishedShort(ShortVideo finished, QString caption, QString filePath,
                                          BunnyUploadCredentials credentials, UploadProgress progress)
{
    // The payload is made before the status changes, so it still says ready. It also needs the
    // addresses and ids, which the caller must have set by now.
    const QVariantMap payload{{QStringLiteral("shortId"), finished.id},
                              {QStringLiteral("succeeded"), true},
                              {QStringLiteral("shortData"), finished.asFirestoreData()}};
    ShortVideoUploader &uploader = Platform::current().shared<ShortVideoUploaders>().current();
    co_await uploader.upload(filePath, caption, credentials, payload, std::move(progress));
    finished.processingStatus = ProcessingStatus::processing;
    co_return finished;
}

// Runs the whole video upload. The checks come first, so a bad caption or an overlong video fails
// without leaving a reservation behind.
QCoro::Task<ShortVideo> runUploadShort(QString shortId, User author, VehicleCategory vehicleCategory, QString caption,
                                       QString filePath, qint64 durationSeconds, qint64 maxDurationSeconds,
                                       UploadProgress progress)
{
    const QStringList hashtags = CaptionRules::checkedHashtags(caption);
    // A video of exactly the maximum length is accepted; with a limit of 60, 61 seconds is the
    // first to fail.
    if (durationSeconds > maxDurationSeconds)
        throw FeedRepositoryError::videoTooLong(durationSeconds, maxDurationSeconds);

    ShortVideo finished = reservedShort(shortId, author, vehicleCategory, caption, hashtags, durationSeconds);
    const QVariantMap reservation{{QStringLiteral("shortId"), shortId}, {QStringLiteral("platform"), QStringLiteral("ios")}};
    // Stands outside the try block: if the reservation itself fails, the exception goes straight
    // to the caller and no failed upload is reported.
    co_await FeedBackend::functions().call(QStringLiteral("reserveShortUpload"), reservation);

    std::exception_ptr failure;
    try {
        const QVariantMap request{{QStringLiteral("shortId"), shortId}, {QStringLiteral("caption"), caption}};
        const QVariant answer = co_await FeedBackend::functions().call(QStringLiteral("prepareBunnyShortUpload"), request);
        // Bad credentials throw inside the try block, so the reservation made above is reported as
        // failed in this case too.
        const BunnyUploadCredentials credentials = readCredentials(answer);
        finished.videoUrl = credentials.videoUrl;
        finished.thumbnailUrl = credentials.thumbnailUrl;
        finished.bunnyLibraryId = credentials.libraryId;
        finished.bunnyVideoId = credentials.videoId;
        // The co_await has to stay inside the try block, so that a failure during the upload is
        // caught and reported as well.
        co_return co_await sendFinishedShort(finished, caption, filePath, credentials, std::move(progress));
    } catch (...) {
        failure = std::current_exception();
    }
    // No co_await inside a handler: the report waits here, then the first failure is thrown on.
    co_await reportFailedUpload(shortId);
    std::rethrow_exception(failure);
}

// Creates a post in up to three steps: the document, the picture, and the picture's address in the
// document. Until the last step is done, the stored post has no address for its picture.
QCoro::Task<Post> runCreatePost(User author, VehicleCategory vehicleCategory, PostType type, QString text,
                                std::optional<QByteArray> imageJpegData)
{
    Post post;
    // The id is made here, because the document path and the picture path both depend on it before
    // anything is stored.
    post.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    post.authorUid = author.uid;
    post.authorUsername = author.username;
    post.authorAvatarUrl = author.avatarUrl;
    post.authorIsVerified = author.isVerified;
    post.vehicleCategory = vehicleCategory;
    post.type = type;
    post.text = text;
    post.createdAtEpochMillis = FeedBackend::nowMs();

    const DocumentPath path(FeedItem::postsCollection, post.id);
    // Also outside the try block: when this write fails there is no picture yet, so nothing is
    // cleaned up.
    co_await FeedBackend::database().set(path, post.asFirestoreData());
    // An image post without picture data is kept as it is and returned without an address.
    if (type != PostType::image || !imageJpegData)
        co_return post;

    std::exception_ptr failure;
    try {
        const QString imagePath = QStringLiteral("posts/%1/image.jpg").arg(post.id);
        co_await FeedBackend::storage().putData(imagePath, *imageJpegData, QStringLiteral("image/jpeg"));
        const QUrl address = co_await FeedBackend::storage().downloadUrl(imagePath);
        // The fully encoded form keeps escapes such as %20, which the default form would turn into
        // a plain blank.
        const QString imageUrl = address.toString(QUrl::FullyEncoded);
        const QVariantMap change{{QStringLiteral("imageUrl"), imageUrl}};
        co_await FeedBackend::database().update(path, change);
        // Set only after the update has succeeded, so the returned post matches the stored one.
        post.imageUrl = imageUrl;
        co_return post;
    } catch (...) {
        failure = std::current_exception();
    }
    // The picture may have been stored before the failure: a post that will never exist must not
    // leave its picture behind, so both go.
    try {
        // Each deletion has its own try block, so a failure to delete the document does not keep
        // the picture from being deleted.
        co_await FeedBackend::database().deleteDocument(path);
    } catch (...) {
    }
    try {
        co_await FeedBackend::storage().deleteObject(QStringLiteral("posts/%1/image.jpg").arg(post.id));
    } catch (...) {
    }
    // The caller sees why the picture step failed, not what happened during the cleanup.
    std::rethrow_exception(failure);
}

} // namespace

// Failed checks also arrive through the task: they throw inside the coroutine, so the caller meets
// them when awaiting and not at the call.
QCoro::Task<ShortVideo> FeedRepository::uploadShort(QString shortId, User author, VehicleCategory vehicleCategory,
                                                    QString caption, QString filePath, qint64 durationSeconds,
                                                    qint64 maxDurationSeconds, UploadProgress progress) const
{
    return runUploadShort(std::move(shortId), std::move(author), vehicleCategory, std::move(caption),
                          std::move(filePath), durationSeconds, maxDurationSeconds, std::move(progress));
}

// The picture is used only for the image type; for other types imageJpegData is ignored.
QCoro::Task<Post> FeedRepository::createPost(User author, VehicleCategory vehicleCategory, PostType type, QString text,
                                             std::optional<QByteArray> imageJpegData) const
{
    return runCreatePost(std::move(author), vehicleCategory, type, std::move(text), std::move(imageJpegData));
}
