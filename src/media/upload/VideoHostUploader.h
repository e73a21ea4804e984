#pragma once

#include "data/upload/ShortVideoUploader.h"

// The feed's uploader once the video host is reachable: the resumable upload with its background
// transfer. installVideoHostUploader() puts it in place of the refusing default for the installed
// platform.
class VideoHostUploader final : public ShortVideoUploader
{
public:
    QCoro::Task<> upload(QString filePath, QString title, BunnyUploadCredentials credentials,
                         QVariantMap finalizePayload, std::function<void(double)> progress) override;
};

void installVideoHostUploader();
