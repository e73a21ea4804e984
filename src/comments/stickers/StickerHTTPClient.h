#pragma once

#include "StickerHosts.h"

#include "core/Cancellation.h"

#include <QByteArray>
#include <QUrl>
#include <qcorotask.h>

#include <memory>

class Clock;
class QNetworkAccessManager;

// Downloads one address into memory for the sticker features and refuses everything else: only
// addresses the sticker hosts allow (checked again on every redirect hop), only status 200, and never
// more than `limit` bytes, whether the answer announces its length or not. Nothing is cached.
//
// One client serves one load: a second load ends at once with OperationCancelled, so every
// download makes its own client. A load gives up after 15 s without data or 30 s in all (on the
// platform clock). Main thread only.
class StickerHTTPClient
{
public:
    static constexpr qint64 libraryLimit = 2'000'000;
    static constexpr qint64 imageLimit = 5'000'000;
    static constexpr qint64 idleTimeoutMs = 15'000;
    static constexpr qint64 totalTimeoutMs = 30'000;
    static constexpr int maxRedirects = 5;

    // The hosts are read from the platform settings when not given.
    explicit StickerHTTPClient(qint64 limit);
    StickerHTTPClient(qint64 limit, StickerHosts hosts);
    ~StickerHTTPClient();
    StickerHTTPClient(const StickerHTTPClient &) = delete;
    StickerHTTPClient &operator=(const StickerHTTPClient &) = delete;

    // The body of `url`. Throws StickerHTTPError (refused address or redirect, status, size),
    // StickerTransferError (network, time-out) or OperationCancelled when `token` is cancelled,
    // also before the transfer starts, in which case none starts.
    QCoro::Task<QByteArray> load(QUrl url, CancellationToken token = {});

    // Whether the client may fetch `url` under the current settings.
    static bool allowed(const QUrl &url);

private:
    // One request's outcome: the body of a 200 answer, or where a redirect leads (relative to the
    // address asked) with its status.
    struct Hop
    {
        QByteArray body;
        QUrl redirect;
        int status = 0;
    };

    // One request without following redirects; `deadline` is on the clock's uptime.
    QCoro::Task<Hop> fetch(QUrl url, CancellationToken token, qint64 deadline);

    qint64 m_limit;
    StickerHosts m_hosts;
    std::unique_ptr<QNetworkAccessManager> m_network;
    bool m_used = false;
};
