/*
 * Creates an upload at the video host and hands the movie's bytes to the background uploader.
 * upload() checks the file and the configured address, sends a creation POST without a body, and
 * takes the address for the bytes from the answer's "Location". The same signed headers go on both
 * requests, so both addresses pass isAllowedOrigin first. The class keeps no state: each step
 * throws on failure, and what the creation yields is passed on in the PATCH request.
 */
#include "BunnyTusUploader.h"

#include "BunnyBackgroundUploader.h"
#include "BunnyUploadErrors.h"

#include "Platform.h"
#include "device/Settings.h"
#include "text/Graphemes.h"
#include "transfers/TransferTask.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoronetworkreply.h>

#include <memory>

namespace {

constexpr int maxTitleCharacters = 180;
// Stands in for an empty title only; one made of spaces is sent as it is.
const QString defaultTitle = QStringLiteral("QuillMere video");

// The coroutine may resume from within the reply's own signal, where deleting it directly is not
// allowed; deleteLater leaves that to the event loop.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// Plain http is allowed only to this machine's loopback interface, where the embedded backend's
// host listens; everything else must be https.
bool isAllowedOrigin(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // The host must be a literal address such as 127.0.0.1. The name "localhost" does not parse as
    // a QHostAddress and is refused.
    return url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

QByteArray encodePair(const char *key, const QString &value)
{
    // Base64 contains neither spaces nor commas, so any title keeps the pairs apart: "video/mp4"
    // becomes "filetype dmlkZW8vbXA0".
    return QByteArray(key) + ' ' + value.toUtf8().toBase64();
}

void applyHeaders(QNetworkRequest &network, const TransferRequest &request)
{
    for (const auto &[name, value] : request.headers)
        network.setRawHeader(name, value);
}

} // namespace

std::optional<QUrl> BunnyTusUploader::endpoint()
{
    // A missing setting and one of spaces both end as empty text, hence as no endpoint.
    const QString host = Platform::current().settings().text(uploadHostKey).value_or(QString()).trimmed();
    if (host.isEmpty())
        return std::nullopt;
    QUrl origin = host.contains(QLatin1String("://")) ? QUrl(host, QUrl::StrictMode)
                                                      : QUrl(QStringLiteral("https://") + host, QUrl::StrictMode);
    // Only a bare origin passes, with at most "/" as its path. A setting with a path, query or
    // fragment is refused rather than cut down.
    if (!isAllowedOrigin(origin) || (!origin.path().isEmpty() && origin.path() != QLatin1String("/"))
        || origin.hasQuery() || origin.hasFragment())
        return std::nullopt;
    origin.setPath(QStringLiteral("/tusupload"));
    return origin;
}

QByteArray BunnyTusUploader::metadata(const QString &title)
{
    const QString shown = title.isEmpty() ? defaultTitle : Graphemes::left(title, maxTitleCharacters);
    return encodePair("filetype", QStringLiteral("video/mp4")) + ',' + encodePair("title", shown) + ','
           + encodePair("thumbnailTime", QStringLiteral("0"));
}

void BunnyTusUploader::setAuthHeaders(TransferRequest &request, const BunnyUploadCredentials &credentials)
{
    request.setHeader("AuthorizationSignature", credentials.signature.toUtf8());
    request.setHeader("AuthorizationExpire", QByteArray::number(credentials.expiration));
    request.setHeader("LibraryId", credentials.libraryId.toUtf8());
    request.setHeader("VideoId", credentials.videoId.toUtf8());
}

std::optional<QUrl> BunnyTusUploader::uploadAddress(const QUrl &endpoint, const QByteArray &location)
{
    if (location.trimmed().isEmpty())
        return std::nullopt;
    const QUrl relative(QString::fromUtf8(location.trimmed()), QUrl::StrictMode);
    if (!relative.isValid())
        return std::nullopt;
    // A path such as "/files/7" takes scheme, host and port from the endpoint, while a full
    // address, or one beginning with "//", brings its own host and must pass the comparison below.
    const QUrl address = endpoint.resolved(relative);
    // A missing port counts as 443 on both sides, so an https address with ":443" equals one
    // without it.
    const bool sameOrigin = address.scheme() == endpoint.scheme()
                            && address.host().compare(endpoint.host(), Qt::CaseInsensitive) == 0
                            && address.port(443) == endpoint.port(443) && address.userInfo().isEmpty();
    if (!sameOrigin || !isAllowedOrigin(address))
        return std::nullopt;
    return address;
}

QCoro::Task<> BunnyTusUploader::upload(QString filePath, QString title, BunnyUploadCredentials credentials,
                                       QVariantMap finalizePayload, std::function<void(double)> progress)
{
    const QFileInfo file(filePath);
    // A missing path or a folder is no file, and an empty movie is refused before anything is
    // sent.
    if (!file.isFile() || file.size() <= 0)
        throw BunnyUploadErrors::unreadableFile();
    const std::optional<QUrl> creationAddress = endpoint();
    if (!creationAddress)
        throw BunnyUploadErrors::creationRefused();

    TransferRequest creation;
    creation.url = *creationAddress;
    creation.method = "POST";
    creation.setHeader("Tus-Resumable", "1.0.0");
    // The size is read now, while the uploader copies the file after the creation, so the movie
    // must stay unchanged until that copy is made.
    creation.setHeader("Upload-Length", QByteArray::number(file.size()));
    creation.setHeader("Upload-Metadata", metadata(title));
    setAuthHeaders(creation, credentials);

    QNetworkRequest request(creation.url);
    applyHeaders(request, creation);
    request.setTransferTimeout(int(requestTimeoutMs));
    // A redirect comes back as its own 3xx status and fails the 201 check, so the signed headers
    // are not carried on to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkAccessManager &network = Platform::current().shared<QNetworkAccessManager>();
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(network.sendCustomRequest(request, "POST"));
    // QCoro awaits the plain pointer; `reply` keeps the ownership, also when a throw below leaves
    // the coroutine.
    QNetworkReply *answered = reply.get();
    co_await answered;

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP answer arrived, which is a network failure; an answer with the
    // wrong status is a refusal.
    if (!status.isValid())
        throw BunnyUploadErrors::network(reply->error(), reply->errorString());
    if (status.toInt() != 201 || !reply->hasRawHeader("Location"))
        throw BunnyUploadErrors::creationRefused();
    const std::optional<QUrl> address = uploadAddress(*creationAddress, reply->rawHeader("Location"));
    if (!address)
        throw BunnyUploadErrors::creationRefused();

    TransferRequest transfer;
    transfer.url = *address;
    transfer.method = "PATCH";
    transfer.timeoutMs = requestTimeoutMs;
    transfer.setHeader("Tus-Resumable", "1.0.0");
    // The upload was just created and holds nothing, so the one PATCH starts at byte 0 and carries
    // the whole file.
    transfer.setHeader("Upload-Offset", "0");
    transfer.setHeader("Content-Type", "application/offset+octet-stream");
    setAuthHeaders(transfer, credentials);
    // Returns after the finalisation too, and its failures pass through unchanged.
    co_await BunnyBackgroundUploader::shared().upload(transfer, filePath, finalizePayload, std::move(progress));
}
