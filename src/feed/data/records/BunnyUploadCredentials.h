#pragma once

#include <QString>

// Signed permission to upload one video to the video host, as the server hands it out. The first
// four fields travel as request headers of the resumable upload; the two addresses are those the
// finished short will have.
struct BunnyUploadCredentials
{
    QString libraryId;
    QString videoId;
    qint64 expiration = 0;
    QString signature;
    QString videoUrl;
    QString thumbnailUrl;

    bool operator==(const BunnyUploadCredentials &) const = default;
};
