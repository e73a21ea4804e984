#pragma once

#include "media/LoopbackVideoAddress.h"
#include "data/records/BunnyUploadCredentials.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <qcorotask.h>

#include <functional>
#include <optional>

struct TransferRequest;

// Puts one prepared movie at the video host with the resumable-upload scheme (version 1.0.0): one
// creation request in the foreground, then one PATCH of the whole file handed to the background
// upload session, which also finalises the short. The client holds no secret of the host: it passes
// on the signature, its expiry and the two ids the server signed. Nothing is retried or resumed.
class BunnyTusUploader
{
public:
    // The setting that names the video host's upload host: a host name reached over https, or the
    // origin "http://127.0.0.1:<port>" of the embedded backend's own host on this machine.
    static inline const QString &uploadHostKey = LoopbackVideoAddress::originKey;
    static constexpr qint64 requestTimeoutMs = 60'000;

    BunnyTusUploader() = delete;

    // Sends the file, waits for the transfer and the finalisation, and returns; throws the first
    // failure (FeedDomainError of "BunnyUpload" codes 1, 2 and 4, or the failure of a step).
    static QCoro::Task<> upload(QString filePath, QString title, BunnyUploadCredentials credentials,
                                QVariantMap finalizePayload, std::function<void(double)> progress);

    // The creation address: the configured upload host with the path "/tusupload"; none while no
    // usable host is configured.
    static std::optional<QUrl> endpoint();
    // "filetype", "title" and "thumbnailTime" as the scheme writes metadata.
    static QByteArray metadata(const QString &title);
    // Sets the four signed headers, each replacing an earlier value.
    static void setAuthHeaders(TransferRequest &request, const BunnyUploadCredentials &credentials);
    // The address a creation answer's "Location" names, read against `endpoint`; none unless it stays
    // on the endpoint's scheme, host and port, so the file never goes anywhere else.
    static std::optional<QUrl> uploadAddress(const QUrl &endpoint, const QByteArray &location);
};
