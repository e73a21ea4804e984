#pragma once

#include "core/Cancellation.h"

#include <QByteArray>
#include <QUrl>

#include <qcorotask.h>

class QNetworkAccessManager;

// Whether the image cache may fetch `url`: an absolute http or https address with a host. Local
// paths, resources, inline data and every other scheme are refused, wherever the address came from.
bool isFetchableImageAddress(const QUrl &url);

// Fetches the body of `url` with a plain GET. Returns an empty array when the transfer fails, the
// status is outside 200 to 299, a redirect leads to an address that is not fetchable (or from https
// to http), the body grows beyond `maxBytes` (with or without an announced length), or `token` is
// cancelled. `network` is used only before the first suspension; the caller aborts the replies in
// flight before destroying it.
QCoro::Task<QByteArray> downloadImageBytes(QNetworkAccessManager *network, QUrl url, qint64 maxBytes,
                                           CancellationToken token);
