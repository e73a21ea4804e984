/*
 * Keeps an uploader in place at all times: the holder starts with one that refuses every upload
 * with an error, and goes back to it when given null.
 */
#include "ShortVideoUploader.h"

#include "FeedRepositoryError.h"

namespace {

class RefusingUploader final : public ShortVideoUploader
{
public:
    QCoro::Task<> upload(QString, QString, BunnyUploadCredentials, QVariantMap, std::function<void(double)>) override
    {
        throw FeedDomainError(FeedErrorDomain::bunny, 2, QStringLiteral("Bunny konnte den Upload nicht starten."));
        // Makes this a coroutine, so the error surfaces where the task is awaited.
        co_return;
    }
};

} // namespace

ShortVideoUploaders::ShortVideoUploaders() : m_current(std::make_unique<RefusingUploader>()) {}

ShortVideoUploaders::~ShortVideoUploaders() = default;

void ShortVideoUploaders::install(std::unique_ptr<ShortVideoUploader> uploader)
{
    m_current = uploader ? std::move(uploader) : std::make_unique<RefusingUploader>();
}
