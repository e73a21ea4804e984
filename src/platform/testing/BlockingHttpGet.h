#pragma once

#include <QByteArray>
#include <QUrl>

// A GET over a plain socket that waits for the whole answer without running an event loop, as a
// media library opening an address on the main thread does. A loopback host that served from the
// caller's thread would never answer it.
struct BlockingHttpAnswer
{
    int status = 0; // 0 when no answer came within the time allowed
    QByteArray body;
};

BlockingHttpAnswer blockingHttpGet(const QUrl &url, int timeoutMs = 5000);
