/*
 * Plays a small GIF web service on the loopback interface: eight stickers are painted frame by
 * frame, encoded as GIFs and offered through a JSON API and picture routes, next to the riders'
 * own PNGs from the file store. start() obtains the port that the addresses are built from, so it
 * comes before imageUrl() and fileUrl(). Requests run in Server on the listener's thread and read
 * back through the service's accessors. The mutex guards the origin and the lazily drawn list; the
 * key is set in the constructor and needs no lock.
 */
#include "LocalGifService.h"

#include "GifWriter.h"

#include "backend/local/LocalFileStorage.h"
#include "backend/local/LoopbackHttpListener.h"
#include "backend/local/RandomText.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPainter>
#include <QUrlQuery>

#include <cmath>

namespace {

using Status = QHttpServerResponder::StatusCode;

const QString ownStickerFolder = QStringLiteral("commentStickers/");

// The seed fixes the look: hues step by 45 degrees, so seeds 0 to 7 give eight different
// backgrounds, and the ink lies on the opposite side of the colour circle. Seed 5, for example,
// gives hue 225, ink at 45 (405 % 360) and 2 + 5 % 4 = 3 spokes.
QImage drawFrame(int seed, int frame, int frames)
{
    constexpr int side = 96;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 45) % 360, 60, 250));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Frame 7 of 8 stops an eighth of a turn short of the full circle, so the loop runs on into
    // frame 0 without showing one picture twice.
    const double phase = 2 * M_PI * frame / frames;
    const QColor ink = QColor::fromHsv((seed * 45 + 180) % 360, 220, 200);
    painter.setPen(QPen(ink, 6));
    painter.setBrush(Qt::NoBrush);
    // A wheel that turns, with a spoke pattern per sticker, riding over a bouncing line.
    const QPointF centre(side / 2.0, side / 2.0 + 6 * std::sin(phase));
    painter.drawEllipse(centre, 30, 30);
    // A spoke is a whole diameter, so the spokes spread over half a turn: 3 of them lie 60 degrees
    // apart.
    for (int spoke = 0; spoke < 2 + seed % 4; ++spoke) {
        const double angle = phase + spoke * M_PI / (2 + seed % 4);
        painter.drawLine(centre + QPointF(30 * std::cos(angle), 30 * std::sin(angle)),
                         centre - QPointF(30 * std::cos(angle), 30 * std::sin(angle)));
    }
    return image;
}

QJsonObject stickerJson(const QString &id, const QString &url)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("images"),
             QJsonObject{{QStringLiteral("fixed_height"), QJsonObject{{QStringLiteral("url"), url}}}}}};
}

} // namespace

class LocalGifService::Server final : public QAbstractHttpServer
{
public:
    explicit Server(LocalGifService &service, LocalFileStorage *files) : m_service(service), m_files(files) {}

protected:
    // Tries the routes in turn and returns true in each case, having written the answer itself. A
    // picture route that finds nothing falls through to the 404 at the end.
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        QHttpServerResponder responder = makeResponder(request, socket);
        if (request.method() != QHttpServerRequest::Method::Get) {
            responder.write(Status::MethodNotAllowed);
            return true;
        }
        const QString path = request.url().path();
        const QUrlQuery query(request.url());
        if (path.startsWith(QLatin1String("/v1/"))) {
            // The key is checked before the route is looked at, so a wrong key gets 401 even on an
            // unknown route.
            if (query.queryItemValue(QStringLiteral("api_key")) != m_service.apiKey()) {
                responder.write(Status::Unauthorized);
                return true;
            }
            answerApi(responder, path.mid(4), query);
            return true;
        }
        if (path.startsWith(QLatin1String("/media/")) && path.endsWith(QLatin1String(".gif"))) {
            // Cuts the 7 characters of "/media/" and the 4 of ".gif": "/media/qmride1.gif" has 18,
            // which leaves the 7 of "qmride1".
            const QString id = path.mid(7, path.size() - 11);
            for (const Sticker &sticker : m_service.stickers()) {
                if (sticker.id == id) {
                    responder.write(sticker.gif, "image/gif");
                    return true;
                }
            }
        }
        if (path.startsWith(QLatin1String("/files/")) && m_files) {
            // Only the riders' own stickers are served, by their exact stored path.
            const QString stored = path.mid(7);
            if (stored.startsWith(ownStickerFolder) && LocalFileStorage::isValidPath(stored)) {
                if (const std::optional<QByteArray> data = m_files->data(stored)) {
                    responder.write(*data, "image/png");
                    return true;
                }
            }
        }
        responder.write(Status::NotFound);
        return true;
    }

    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        makeResponder(request, socket).write(Status::NotFound);
    }

private:
    // Lists carry an array under "data", a single sticker carries an object there; both hold the
    // picture address at images.fixed_height.url.
    void answerApi(QHttpServerResponder &responder, const QString &route, const QUrlQuery &query)
    {
        if (route == QLatin1String("stickers/trending") || route == QLatin1String("stickers/search")) {
            const QString text = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
            // A missing or unreadable limit parses as 0 and yields an empty list; values above 50
            // are cut to 50.
            const int limit = std::clamp(query.queryItemValue(QStringLiteral("limit")).toInt(), 0, 50);
            const int offset = std::max(0, query.queryItemValue(QStringLiteral("offset")).toInt());
            QJsonArray data;
            int skipped = 0;
            for (const Sticker &sticker : m_service.stickers()) {
                // Trending ignores the text. In a search the whole trimmed text must occur in the
                // tags, so "wheel" finds qmride1 and qmride3, "wheel ride" finds nothing, and an
                // empty text matches every sticker.
                if (route.endsWith(QLatin1String("search")) && !sticker.tags.contains(text.trimmed(), Qt::CaseInsensitive))
                    continue;
                // The offset counts matches, not seeds: "wheel" with offset 1 passes over qmride1
                // and returns qmride3.
                if (skipped++ < offset)
                    continue;
                if (data.size() >= limit)
                    break;
                data.append(stickerJson(sticker.id, m_service.imageUrl(sticker.id)));
            }
            responder.write(QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}));
            return;
        }
        if (route.startsWith(QLatin1String("gifs/"))) {
            // An unknown id gives an empty address, which leads to the 404 below.
            const QString url = m_service.imageUrl(route.mid(5));
            if (!url.isEmpty()) {
                responder.write(QJsonDocument(QJsonObject{{QStringLiteral("data"), stickerJson(route.mid(5), url)}}));
                return;
            }
        }
        responder.write(Status::NotFound);
    }

    LocalGifService &m_service;
    LocalFileStorage *m_files;
};

LocalGifService::LocalGifService(LocalFileStorage *files, QObject *parent)
    : QObject(parent),
      m_listener(std::make_unique<LoopbackHttpListener>([this, files] { return std::make_unique<Server>(*this, files); },
                                                        QStringLiteral("GIF service"))),
      m_apiKey(randomAlphanumeric(32))
{
}

// Members are destroyed in reverse order of declaration, which would leave m_listener, declared
// first, until last.
LocalGifService::~LocalGifService()
{
    // The serving thread reads the members below: it ends first.
    m_listener.reset();
}

// A call after success changes nothing; after a failure the origin is still empty, so another call
// tries again. The lock is taken only for the assignment, because origin() takes it too and a
// QMutex is not recursive.
bool LocalGifService::start()
{
    if (!origin().isEmpty())
        return true;
    const quint16 port = m_listener->listen();
    if (port == 0)
        return false;
    const QMutexLocker locked(&m_lock);
    m_origin = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    return true;
}

QUrl LocalGifService::origin() const
{
    const QMutexLocker locked(&m_lock);
    return m_origin;
}

// The returned reference outlives the lock, which works because the list is filled once and then
// left alone. If two threads ask first at the same time, the second waits while the first draws.
const QList<LocalGifService::Sticker> &LocalGifService::stickers() const
{
    const QMutexLocker locked(&m_lock);
    if (!m_stickers)
        m_stickers = seedStickers();
    return *m_stickers;
}

// Call it without holding m_lock, since stickers() and origin() each take it.
QString LocalGifService::imageUrl(const QString &serviceId) const
{
    for (const Sticker &sticker : stickers()) {
        if (sticker.id == serviceId)
            return origin().toString() + QStringLiteral("/media/") + serviceId + QStringLiteral(".gif");
    }
    return {};
}

QString LocalGifService::fileUrl(const QString &path) const
{
    return origin().toString() + QStringLiteral("/files/") + path;
}

// The position decides look and id: seed 0 becomes qmride1. Reordering the tags leaves each id its
// picture but gives it other search words.
QList<LocalGifService::Sticker> LocalGifService::seedStickers()
{
    static const QStringList tags{QStringLiteral("ride wheel go"),       QStringLiteral("scooter roll fun"),
                                  QStringLiteral("moped vintage wheel"), QStringLiteral("ebike spin green"),
                                  QStringLiteral("helmet safe ride"),    QStringLiteral("crew wave hello"),
                                  QStringLiteral("boost energy fast"),   QStringLiteral("respect thumbs nice")};
    QList<Sticker> stickers;
    for (int seed = 0; seed < tags.size(); ++seed) {
        constexpr int frames = 8;
        QList<GifFrame> drawn;
        for (int frame = 0; frame < frames; ++frame)
            drawn.append({drawFrame(seed, frame, frames), 8});
        stickers.append({QStringLiteral("qmride%1").arg(seed + 1), tags.at(seed), writeGif(drawn)});
    }
    return stickers;
}

#include "moc_LocalGifService.cpp"
