#pragma once

#include "data/repository/FeedRepositoryError.h"

#include "backend/BackendError.h"

#include <QString>

// The failures the video upload raises itself ("BunnyUpload", described as the rider reads them
// after "Fehlgeschlagen: "), and those of the network and the file system it passes on.
namespace BunnyUploadErrors {

inline const QString networkDomain = QStringLiteral("NetworkErrorDomain");
inline const QString fileDomain = QStringLiteral("FileErrorDomain");

// Code 1: the file has no size.
FeedDomainError unreadableFile();
// Code 2: the host did not create the upload, or named no usable address for it.
FeedDomainError creationRefused();
// Code 4: the transfer ended without the host taking the whole file.
FeedDomainError transferFailed();

BackendError network(int code, const QString &message);
BackendError file(const QString &message);

} // namespace BunnyUploadErrors
