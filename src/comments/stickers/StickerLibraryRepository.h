#pragma once

#include "core/Cancellation.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

#include <memory>

// One sticker offered in the picker: a GIF-service sticker ("giphy_" and the service's id) or one of
// the rider's own, with the address of its picture.
struct LibrarySticker
{
    QString id;
    QString imageUrl;

    bool operator==(const LibrarySticker &) const = default;
};

// The one access point for every sticker that is not built in: the GIF service's trending list and
// search, the picture address of any sticker id, and the rider's own stickers kept by the server.
// The GIF service's key comes from the server per signed-in rider and lives only in memory; it is
// fetched once for concurrent requests and again when the rider changes. Nothing is retried.
//
// Failures: StickerLibraryError (nobody signed in or no key, a sticker without a picture, an
// unreadable answer), the download client's errors, and the server functions' BackendError,
// unchanged; stickerErrorMessage() words any of them. Main thread only.
class StickerLibraryRepository
{
public:
    static constexpr int pageSize = 24;
    static constexpr int maxQueryLength = 50;
    static constexpr qint64 configTimeoutMs = 30'000;

    StickerLibraryRepository();

    // The platform's process-wide instance.
    static StickerLibraryRepository &shared();

    // 24 stickers from `offset`: the trending list for an empty query (not trimmed), else the search
    // results for its first 50 characters. Badly shaped entries are skipped.
    QCoro::Task<QList<LibrarySticker>> search(QString query, int offset, CancellationToken token = {});
    // The picture address of a GIF-service sticker (from the service) or of a server-kept one.
    QCoro::Task<QString> media(QString stickerId, CancellationToken token = {});
    // The signed-in rider's own stickers; an answer without a list gives none.
    QCoro::Task<QList<LibrarySticker>> own();
    // Makes an own sticker from the image bytes (sent unaltered).
    QCoro::Task<LibrarySticker> create(QByteArray imageBytes);

    struct KeyCache;

private:
    std::shared_ptr<KeyCache> m_cache;
};
