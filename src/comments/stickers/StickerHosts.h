#pragma once

#include <QString>
#include <QUrl>

// Where sticker data may come from: the GIF service's API host, its image host, its numbered media
// hosts ("media", digits, a dot and the media domain) and the file store's download host. Each is a
// setting, so a deployment can point them elsewhere without a new build.
//
// The embedded local backend serves its GIF service on the loopback interface without TLS; it writes
// that one origin (scheme, host and port) to `localOriginKey` at start-up, and only that exact origin
// is then admitted besides the https hosts. Nothing else ever writes it.
struct StickerHosts
{
    static inline const QString apiHostKey = QStringLiteral("quillmere.stickers.apiHost");
    static inline const QString imageHostKey = QStringLiteral("quillmere.stickers.imageHost");
    static inline const QString mediaDomainKey = QStringLiteral("quillmere.stickers.mediaDomain");
    static inline const QString downloadHostKey = QStringLiteral("quillmere.stickers.downloadHost");
    static inline const QString localOriginKey = QStringLiteral("quillmere.stickers.localOrigin");

    QString apiHost = QStringLiteral("api.giphy.com");
    QString imageHost = QStringLiteral("i.giphy.com");
    QString mediaDomain = QStringLiteral("giphy.com");
    QString downloadHost = QStringLiteral("firebasestorage.googleapis.com");
    QUrl localOrigin; // empty unless the local backend serves the GIF service

    // The hosts in the current platform's settings, with the defaults above for missing ones.
    static StickerHosts current();

    // Whether a sticker download may fetch `url`: https, no user part, a listed host; or exactly the
    // local backend's origin. Comparisons are exact.
    bool allowed(const QUrl &url) const;
    // Where the GIF service's API answers: "https://<apiHost>", or the local origin when set.
    QUrl apiBase() const;
};
