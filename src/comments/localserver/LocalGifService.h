#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>

class LocalFileStorage;
class LoopbackHttpListener;

// The GIF service as the embedded local backend offers it: a web server on the loopback interface
// answering the service's trending, search and sticker requests (under "/v1/") for a small set of
// animated stickers drawn when first asked for, serving their pictures, and serving the riders' own stickers
// from the local file store. Requests need the key that "getCommentStickerConfig" hands out. Other
// machines cannot reach it; nothing a request names is looked up on disk. It answers from a thread of
// its own, so a reader on the main thread may wait for an answer; the members below may be called
// from any thread.
class LocalGifService final : public QObject
{
    Q_OBJECT

public:
    struct Sticker
    {
        QString id; // letters and digits only
        QString tags; // what a search matches
        QByteArray gif;
    };

    explicit LocalGifService(LocalFileStorage *files = nullptr, QObject *parent = nullptr);
    ~LocalGifService() override;

    // Starts listening on 127.0.0.1 at a free port; false when no port could be had.
    bool start();
    // "http://127.0.0.1:<port>" once started; empty before.
    QUrl origin() const;
    // The service key riders are handed; a new one at every start of the app.
    const QString &apiKey() const { return m_apiKey; }
    // Drawn at the first call (not at start, where nobody looks at them yet); never changed after.
    const QList<Sticker> &stickers() const;
    // The picture address of a seeded sticker ("<origin>/media/<id>.gif"), or empty.
    QString imageUrl(const QString &serviceId) const;
    // The address at which the file store's object `path` is served.
    QString fileUrl(const QString &path) const;

    // The seeded stickers: small animated pictures drawn here, nothing downloaded.
    static QList<Sticker> seedStickers();

private:
    class Server;
    // Makes the server when the first client connects.
    std::unique_ptr<LoopbackHttpListener> m_listener;
    // Guards the stickers' first drawing and the origin, which the serving thread reads.
    mutable QMutex m_lock;
    mutable std::optional<QList<Sticker>> m_stickers;
    QString m_apiKey;
    QUrl m_origin;
};
