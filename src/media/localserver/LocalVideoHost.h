#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>

#include <QList>

#include <memory>
#include <utility>

class Clock;
class DocumentDatabase;

// The video host of the embedded backend, on the loopback interface: takes resumable uploads
// (creation by POST to "/tusupload", then PATCH with offsets) whose signed headers the server
// function "prepareBunnyShortUpload" issued, keeps each finished movie in its folder, serves it back
// with range requests for playback, makes its still picture from the first frame, and then marks
// the short ready (or failed, when the file is no movie). Other machines cannot reach it.
// It serves from a thread of its own, as a remote host would, so that a client on the main thread
// may wait for its answers; its signal and the documents it writes stay on the main thread.
class LocalVideoHost final : public QObject
{
    Q_OBJECT

public:
    static inline const QString libraryId = QStringLiteral("local");
    // The largest upload it takes. A body goes to disk as it arrives, so memory does not grow with it.
    static constexpr qint64 maxUploadBytes = qint64(1) << 30;

    // Keeps its signing key, upload table, movies and pictures in `folder`. `clock` and `database`
    // must outlive the host; the host's thread only reads the clock's time.
    LocalVideoHost(QString folder, Clock &clock, DocumentDatabase &database, QObject *parent = nullptr);
    ~LocalVideoHost() override;

    // Listens on 127.0.0.1, on `preferredPort` when it is free (so that addresses stored in shorts
    // keep working across starts), otherwise on any free port; false when none could be had or the
    // folder cannot be used.
    bool start(quint16 preferredPort = 0);
    // "http://127.0.0.1:<port>" once started; empty before.
    QUrl origin() const;

    // A request as the host received it, for tests and for the person running the app.
    struct ReceivedRequest
    {
        QByteArray method;
        QString path;
        QList<std::pair<QByteArray, QByteArray>> headers;
        qint64 bodySize = 0;
        int status = 0;

        QByteArray header(const QByteArray &name) const;
    };
    // The latest requests, oldest first (at most the last 100); a request is listed before its
    // answer leaves.
    QList<ReceivedRequest> received() const;

    // The signature of an upload permission, as the upload must carry it in "AuthorizationSignature".
    QString sign(const QString &library, qint64 expiration, const QString &videoId) const;
    QUrl playbackUrl(const QString &videoId) const;
    QUrl thumbnailUrl(const QString &videoId) const;

    // Forgets the video `videoId`: its movie, its still picture and an upload of it still under way
    // (a later part of that upload finds nothing to add to). The host's thread does it, ahead of every
    // request that comes after this call, and the caller does not wait for it: addresses of it answer
    // 404 from then on. A removal asked for before the host ends is made before it ends.
    void removeVideo(const QString &videoId);

Q_SIGNALS:
    // The movie of `videoId` has arrived whole and its still picture is made (`playable`), or it
    // could not be read as a movie.
    void videoProcessed(const QString &videoId, bool playable);

private:
    class Server;

    DocumentDatabase &m_database;
    QThread m_thread;
    // Lives on m_thread once started; deleted there.
    Server *m_server;
    QUrl m_origin;
};
