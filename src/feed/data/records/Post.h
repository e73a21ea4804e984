#pragma once

#include "vehicles/VehicleCategory.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The kind of a post; stored as its raw text.
enum class PostType { text, image };

// "TEXT" and "IMAGE".
QString rawValue(PostType type);
// The case whose raw value equals `rawValue` exactly, or none.
std::optional<PostType> postTypeFromRawValue(const QString &rawValue);

inline size_t qHash(PostType type, size_t seed = 0) noexcept
{
    return ::qHash(rawValue(type), seed);
}

// One post of the feed, the document "posts/{id}". Every reader and writer of posts goes through
// fromDocument() and asFirestoreData().
struct Post
{
    QString id; // the document id; never stored inside the document
    QString authorUid;
    QString authorUsername;
    std::optional<QString> authorAvatarUrl;
    bool authorIsVerified = false;
    VehicleCategory vehicleCategory = VehicleCategory::eScooter;
    PostType type = PostType::text;
    QString text;
    std::optional<QString> imageUrl; // absent for text posts
    qint64 likeCount = 0;
    qint64 commentCount = 0;
    qint64 openReportCount = 0; // kept by the server; never written by the app
    QStringList likedUids;
    qint64 createdAtEpochMillis = 0;
    bool isHiddenByModerator = false;
    bool isSpotlight = false;

    // Reads a stored post; never fails. A missing or mistyped key gives the field's default; only
    // the exact "IMAGE" makes an image post, and an unknown category reads as eScooter.
    static Post fromDocument(const QString &id, const QVariantMap &data);

    // The fourteen stored keys: every field but `id` and `openReportCount`; absent addresses are
    // written as explicit nulls, so a written document always holds all fourteen.
    QVariantMap asFirestoreData() const;

    bool operator==(const Post &) const = default;
};
