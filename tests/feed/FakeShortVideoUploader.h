#pragma once

#include "data/upload/ShortVideoUploader.h"

#include "backend/BackendError.h"

#include <QList>
#include <QVariantMap>

#include <optional>

// Records what the feed hands to the video host's uploader, reports two progress steps, and
// succeeds or throws the failure a test armed.
class FakeShortVideoUploader final : public ShortVideoUploader
{
public:
    struct Upload
    {
        QString filePath;
        QString title;
        BunnyUploadCredentials credentials;
        QVariantMap finalizePayload;
    };

    QList<Upload> uploads;
    std::optional<BackendError> failWith;

    QCoro::Task<> upload(QString filePath, QString title, BunnyUploadCredentials credentials,
                         QVariantMap finalizePayload, std::function<void(double)> progress) override
    {
        uploads.append({filePath, title, credentials, finalizePayload});
        if (progress) {
            progress(0.5);
            progress(1.0);
        }
        if (failWith)
            throw *failWith;
        co_return;
    }
};
