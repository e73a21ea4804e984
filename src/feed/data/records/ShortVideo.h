#pragma once

#include "vehicles/VehicleCategory.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// Where a short video stands on its way from the device to the feed. The set is open: a stored
// text outside these values reads and compares unchanged.
namespace ProcessingStatus {
inline const QString preparing = QStringLiteral("preparing");
inline const QString uploading = QStringLiteral("uploading");
inline const QString processing = QStringLiteral("processing");
inline const QString ready = QStringLiteral("ready");
inline const QString failed = QStringLiteral("failed");
} // namespace ProcessingStatus

// One short video, the document "shorts/{id}". Equal field by field, so any changed counter makes
// a different record.
struct ShortVideo
{
    QString id;
    QString authorUid;
    QString authorUsername;
    std::optional<QString> authorAvatarUrl;
    bool authorIsVerified = false;
    VehicleCategory vehicleCategory = VehicleCategory::eScooter;
    QString videoUrl; // empty until the host's address is known
    std::optional<QString> thumbnailUrl;
    std::optional<QString> bunnyLibraryId;
    std::optional<QString> bunnyVideoId;
    QString caption;
    QStringList hashtags;
    qint64 durationSeconds = 0;
    qint64 likeCount = 0;
    qint64 commentCount = 0;
    qint64 openReportCount = 0;
    qint64 viewCount = 0;
    QStringList likedUids;
    qint64 createdAtEpochMillis = 0;
    bool isHiddenByModerator = false;
    bool isSpotlight = false;
    QString processingStatus = ProcessingStatus::ready;

    // Reads a stored short; never fails. The id comes from the argument, never from the data;
    // a missing status reads as "ready".
    static ShortVideo fromDocument(const QString &id, const QVariantMap &data);

    // The 22 stored entries, "id" among them; absent optional texts are written as explicit nulls.
    QVariantMap asFirestoreData() const;

    bool operator==(const ShortVideo &) const = default;
};
