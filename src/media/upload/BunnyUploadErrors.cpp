#include "BunnyUploadErrors.h"

#include "text/FeatureText.h"

namespace BunnyUploadErrors {

FeedDomainError unreadableFile()
{
    return FeedDomainError(FeedErrorDomain::bunny, 1, QStringLiteral("Die Videodatei kann nicht gelesen werden."));
}

FeedDomainError creationRefused()
{
    return FeedDomainError(FeedErrorDomain::bunny, 2, QStringLiteral("Bunny konnte den Upload nicht starten."));
}

FeedDomainError transferFailed()
{
    const QString key = QStringLiteral("upload_state_failed");
    const QString text = localizedString(key);
    return FeedDomainError(FeedErrorDomain::bunny, 4, text == key ? QStringLiteral("Upload failed") : text);
}

BackendError network(int code, const QString &message)
{
    return BackendError(networkDomain, code, message);
}

BackendError file(const QString &message)
{
    return BackendError(fileDomain, 0, message);
}

} // namespace BunnyUploadErrors
