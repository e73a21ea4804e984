#pragma once

#include <QString>

// The embedded backend's video host listens on the loopback interface, on the port of the last run
// when that is free and on another one when it is not; the addresses it handed out name the port
// it had then, and they are stored in shorts. Such an address is read with the host's port of this
// run, so stored shorts keep playing whatever port the host got. Only an address of that host's
// shape (http, 127.0.0.1, a path under "/play/") is changed, and only while the current upload host
// is itself a loopback http origin; every other address stays as it is.
namespace LoopbackVideoAddress {

// The setting that names the upload host: "http://127.0.0.1:<port>" while the embedded host serves.
inline const QString originKey = QStringLiteral("quillmere.videoUploadHost");

// `stored` with the port of `origin` when both are the embedded host's.
QString resolved(const QString &stored, const QString &origin);
// `stored` resolved against the current platform's setting; unchanged without a platform.
QString resolved(const QString &stored);

} // namespace LoopbackVideoAddress
