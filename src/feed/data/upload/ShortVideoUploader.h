#pragma once

#include "data/records/BunnyUploadCredentials.h"

#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

#include <functional>
#include <memory>

// Sends a prepared movie to the video host and, once the host has the whole file, asks the server
// to finalise the short with `finalizePayload` unchanged. Returns only when that is done; throws
// the failure of the file, the host, the transfer or the finalisation.
class ShortVideoUploader
{
public:
    virtual ~ShortVideoUploader() = default;

    virtual QCoro::Task<> upload(QString filePath, QString title, BunnyUploadCredentials credentials,
                                 QVariantMap finalizePayload, std::function<void(double)> progress) = 0;
};

// The uploader the feed hands its files to, one per platform, reached as
// Platform::current().shared<ShortVideoUploaders>(). Until the video host's uploader is installed,
// every upload is refused as a creation the host did not accept.
class ShortVideoUploaders
{
public:
    ShortVideoUploaders();
    ~ShortVideoUploaders();

    ShortVideoUploader &current() { return *m_current; }
    void install(std::unique_ptr<ShortVideoUploader> uploader);

private:
    std::unique_ptr<ShortVideoUploader> m_current;
};
