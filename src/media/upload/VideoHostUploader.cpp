#include "VideoHostUploader.h"

#include "BunnyTusUploader.h"

#include "Platform.h"

QCoro::Task<> VideoHostUploader::upload(QString filePath, QString title, BunnyUploadCredentials credentials,
                                        QVariantMap finalizePayload, std::function<void(double)> progress)
{
    return BunnyTusUploader::upload(std::move(filePath), std::move(title), std::move(credentials),
                                    std::move(finalizePayload), std::move(progress));
}

void installVideoHostUploader()
{
    Platform::current().shared<ShortVideoUploaders>().install(std::make_unique<VideoHostUploader>());
}
