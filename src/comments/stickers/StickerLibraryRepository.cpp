/*
 * Gets sticker lists, picture addresses and newly made stickers from two sources: the GIF service
 * over HTTP and the server functions. Each request to the service goes through giphy(), which
 * waits for a key from apiKey(), downloads the answer and parses it; the helpers above then pick
 * stickers or an address out of the loosely typed maps. The key cache is shared by pointer between
 * the repository and its running coroutines, so it stays alive until the last of them ends. It has
 * no lock and relies on use from one thread.
 */
#include "StickerLibraryRepository.h"

#include "StickerHTTPClient.h"
#include "StickerHTTPError.h"
#include "StickerHosts.h"

#include "Platform.h"
#include "backend/Auth.h"
#include "backend/Functions.h"
#include "text/DictionaryReaders.h"
#include "text/Graphemes.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMetaObject>
#include <QRegularExpression>
#include <QStringList>

#include <coroutine>
#include <vector>

namespace {

using QueryItems = QList<QPair<QString, QString>>;

// One key request; every caller that needs the key meanwhile waits for the same one.
struct KeyFetch
{
    bool done = false;
    QString key;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;

    // The list is emptied before the handles are queued, so each is resumed once. Resuming through
    // the event loop lets fetchKey() finish first instead of running the waiters nested inside it.
    void finish()
    {
        done = true;
        for (std::coroutine_handle<> waiter : std::exchange(waiters, {}))
            QMetaObject::invokeMethod(QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
};

// Lets a coroutine wait for a KeyFetch: it goes straight on when the fetch is done, otherwise its
// handle stays in the list until finish(). The result comes from the fetch and not from the cache,
// so a waiter gets the key it asked for even if the cache has since passed to another rider. A
// failure is rethrown to every waiter.
class KeyFetchAwaiter
{
public:
    explicit KeyFetchAwaiter(std::shared_ptr<KeyFetch> fetch) : m_fetch(std::move(fetch)) {}
    bool await_ready() const noexcept { return m_fetch->done; }
    void await_suspend(std::coroutine_handle<> waiter) { m_fetch->waiters.push_back(waiter); }
    QString await_resume()
    {
        if (m_fetch->error)
            std::rethrow_exception(m_fetch->error);
        return m_fetch->key;
    }

private:
    std::shared_ptr<KeyFetch> m_fetch;
};

Functions &functions()
{
    return *Platform::current().backend().functions;
}

QVariantMap configRequest()
{
    return {{QStringLiteral("platform"), QStringLiteral("ios")}};
}

// Any other type becomes an empty map, so lookups on an unexpected answer find nothing.
QVariantMap mapOf(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

// "images" → "fixed_height" → "url" of a GIF-service sticker.
std::optional<QString> fixedHeightUrl(const QVariantMap &sticker)
{
    const QVariant images = sticker.value(QStringLiteral("images"));
    const QVariant rendition = mapOf(images).value(QStringLiteral("fixed_height"));
    if (images.typeId() != QMetaType::QVariantMap || rendition.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return str(rendition.toMap(), QStringLiteral("url"));
}

// With nestedUrl the address is read from the service's nested form, otherwise from the server's
// flat "imageUrl". The prefix "giphy_" turns the service id "abc" into "giphy_abc", which media()
// later recognises and strips. An entry lacking either value gives none.
std::optional<LibrarySticker> stickerOf(const QVariant &entry, const QString &idPrefix, bool nestedUrl)
{
    if (entry.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = entry.toMap();
    const std::optional<QString> id = str(map, QStringLiteral("id"));
    const std::optional<QString> url = nestedUrl ? fixedHeightUrl(map) : str(map, QStringLiteral("imageUrl"));
    if (!id || !url)
        return std::nullopt;
    return LibrarySticker{idPrefix + *id, *url};
}

// Keeps the order of the answer. As bad entries are dropped, a page of 24 with two of them yields
// 22, so a short list does not prove that the end was reached.
QList<LibrarySticker> stickersOf(const QVariant &list, const QString &idPrefix, bool nestedUrl)
{
    QList<LibrarySticker> stickers;
    if (list.typeId() != QMetaType::QVariantList)
        return stickers;
    for (const QVariant &entry : list.toList()) {
        if (const std::optional<LibrarySticker> sticker = stickerOf(entry, idPrefix, nestedUrl))
            stickers.append(*sticker);
    }
    return stickers;
}

} // namespace

// `key` and `fetch` belong to the rider in `owner` and are replaced together with it. `fetch` is
// set only while a request is running; `key` appears once one has succeeded.
struct StickerLibraryRepository::KeyCache
{
    std::optional<QString> key;
    std::optional<QString> owner;
    std::shared_ptr<KeyFetch> fetch;
};

namespace {

using Cache = std::shared_ptr<StickerLibraryRepository::KeyCache>;

// Started without being awaited, so it takes its arguments by value and stores any exception in
// the fetch, where the waiters find it.
QCoro::Task<> fetchKey(Cache cache, QString uid, std::shared_ptr<KeyFetch> fetch)
{
    try {
        const QVariant answer =
            co_await functions().call(QStringLiteral("getCommentStickerConfig"), configRequest(),
                                      StickerLibraryRepository::configTimeoutMs);
        const QString key = str(mapOf(answer), QStringLiteral("giphyKey")).value_or(QString());
        // A missing key and an empty one are the same failure, so an empty key is never cached.
        if (key.isEmpty())
            throw StickerLibraryError(StickerLibraryError::Kind::UserAuthenticationRequired);
        fetch->key = key;
    } catch (...) {
        fetch->error = std::current_exception();
    }
    // Only the fetch of the rider the cache belongs to is kept; a fetch that failed is not.
    if (cache->owner == uid && cache->fetch == fetch) {
        // If rider B asks while A's fetch is running, the cache already belongs to B and A's key
        // is not stored, though A's waiters still receive it.
        if (!fetch->error)
            cache->key = fetch->key;
        cache->fetch.reset();
    }
    // Reached after success and failure alike; without it the waiting coroutines would stay
    // suspended.
    fetch->finish();
}

// Returns the cached key, joins the fetch already running for this rider, or starts a new one. The
// account is looked up on each call, so a key cached for an earlier rider is not handed to the
// next.
QCoro::Task<QString> apiKey(Cache cache)
{
    const std::optional<AuthAccount> account = Platform::current().backend().auth->currentAccount();
    if (!account)
        throw StickerLibraryError(StickerLibraryError::Kind::UserAuthenticationRequired);
    if (cache->owner == account->uid && cache->key)
        co_return QString(*cache->key);
    std::shared_ptr<KeyFetch> fetch = cache->fetch;
    if (cache->owner != account->uid || !fetch) {
        cache->key.reset();
        // Owner and fetch must be in the cache before fetchKey() starts, because it compares both
        // when it ends.
        cache->owner = account->uid;
        fetch = std::make_shared<KeyFetch>();
        cache->fetch = fetch;
        // May end at once (and clear the cache's task): the caller waits on its own reference.
        fetchKey(cache, account->uid, fetch);
    }
    KeyFetchAwaiter awaiter(fetch);
    co_return co_await awaiter;
}

QCoro::Task<QVariantMap> giphy(Cache cache, QString path, QueryItems items, CancellationToken token)
{
    const QString key = co_await apiKey(cache);
    // The key request does not take the token, since other callers may share it; a cancellation
    // during that wait is noticed here, before the service is asked.
    token.throwIfCancelled();
    QUrl url = StickerHosts::current().apiBase();
    url.setPath(QStringLiteral("/v1/") + path);
    // Prepending in this order puts api_key first, then rating, then the caller's items.
    items.prepend({QStringLiteral("rating"), QStringLiteral("g")});
    items.prepend({QStringLiteral("api_key"), key});
    QStringList pairs;
    // Names and values are encoded one by one, so a search for "a&b" is sent as "a%26b" and does
    // not split into two parameters.
    for (const auto &[name, value] : items)
        pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value)));
    url.setQuery(pairs.join(u'&'), QUrl::StrictMode);
    // A client serves a single load, so each request makes its own.
    StickerHTTPClient client(StickerHTTPClient::libraryLimit);
    const QByteArray body = co_await client.load(url, token);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw StickerLibraryError(StickerLibraryError::Kind::CannotParseResponse);
    co_return document.object().toVariantMap();
}

} // namespace

StickerLibraryRepository::StickerLibraryRepository() : m_cache(std::make_shared<KeyCache>()) {}

StickerLibraryRepository &StickerLibraryRepository::shared()
{
    return Platform::current().shared<StickerLibraryRepository>();
}

QCoro::Task<QList<LibrarySticker>> StickerLibraryRepository::search(QString query, int offset, CancellationToken token)
{
    // The offset counts stickers, not pages: the third page starts at 48.
    QueryItems items{{QStringLiteral("limit"), QString::number(pageSize)},
                     {QStringLiteral("offset"), QString::number(offset)}};
    QString path = QStringLiteral("stickers/trending");
    if (!query.isEmpty()) {
        items.append({QStringLiteral("q"), Graphemes::left(query, maxQueryLength)});
        path = QStringLiteral("stickers/search");
    }
    const QVariantMap answer = co_await giphy(m_cache, path, items, token);
    co_return stickersOf(answer.value(QStringLiteral("data")), QStringLiteral("giphy_"), true);
}

QCoro::Task<QString> StickerLibraryRepository::media(QString stickerId, CancellationToken token)
{
    static const QString prefix = QStringLiteral("giphy_");
    if (stickerId.startsWith(prefix)) {
        const QString serviceId = stickerId.mid(prefix.size());
        // Only an id that can stand in an address path is asked for.
        static const QRegularExpression plain(QStringLiteral("\\A[A-Za-z0-9]+\\z"));
        // A slash or question mark in the id would change the address asked for. The bare prefix
        // leaves an empty id, which fails here too.
        if (!plain.match(serviceId).hasMatch())
            throw StickerLibraryError(StickerLibraryError::Kind::ResourceUnavailable);
        const QVariantMap answer = co_await giphy(m_cache, QStringLiteral("gifs/") + serviceId, {}, token);
        // Here "data" is a single sticker, while in search() it is a list.
        const std::optional<QString> url = fixedHeightUrl(mapOf(answer.value(QStringLiteral("data"))));
        if (!url)
            throw StickerLibraryError(StickerLibraryError::Kind::ResourceUnavailable);
        co_return *url;
    }
    const QVariantMap request{{QStringLiteral("stickerId"), stickerId}};
    // The token is not passed on, so cancelling does not end this request.
    const QVariant answer = co_await functions().call(QStringLiteral("getCommentStickerMedia"), request);
    const std::optional<QString> url = str(mapOf(answer), QStringLiteral("imageUrl"));
    if (!url)
        throw StickerLibraryError(StickerLibraryError::Kind::ResourceUnavailable);
    co_return *url;
}

QCoro::Task<QList<LibrarySticker>> StickerLibraryRepository::own()
{
    const QVariant answer = co_await functions().call(QStringLiteral("getOwnCommentStickers"), {});
    // These ids get no prefix; media() asks the server for any id that does not start with
    // "giphy_".
    co_return stickersOf(mapOf(answer).value(QStringLiteral("stickers")), QString(), false);
}

QCoro::Task<LibrarySticker> StickerLibraryRepository::create(QByteArray imageBytes)
{
    // Base64 makes the request a third larger: 3,000,000 bytes become 4,000,000 characters.
    const QVariantMap request{{QStringLiteral("imageBase64"), QString::fromLatin1(imageBytes.toBase64())}};
    const QVariant answer = co_await functions().call(QStringLiteral("createCommentSticker"), request);
    const std::optional<LibrarySticker> sticker = stickerOf(answer, QString(), false);
    // A list can skip a bad entry, but here the single sticker is the whole result, so an unusable
    // answer is an error.
    if (!sticker)
        throw StickerLibraryError(StickerLibraryError::Kind::CannotParseResponse);
    co_return *sticker;
}
