/*
 * Runs the shared StickerLibraryRepository against two fakes: a LoopbackHttp server plays the
 * public sticker service, and handlers on the test platform's functions play the app's own server.
 * A test sets nextAnswer, key or a handler, calls the repository, and then reads with lastPath()
 * and lastQuery() what was asked of the service. Searches need a key, which the repository fetches
 * through getCommentStickerConfig for the signed-in rider and keeps; configCalls counts those
 * fetches.
 */
#include "../feed/FeedFixtures.h"
#include "LoopbackHttp.h"
#include "TestRunner.h"

#include "stickers/StickerHTTPError.h"
#include "stickers/StickerHosts.h"
#include "stickers/StickerLibraryRepository.h"

#include "Platform.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "device/Settings.h"
#include "testing/InMemorySettings.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include <QTest>
#include <QUrlQuery>

using namespace feedfixtures;

namespace {

// Wraps entries in the list form of an answer. The caller joins several entries with commas.
QByteArray page(const QByteArray &entries)
{
    return LoopbackHttp::ok("{\"data\":[" + entries + "]}", true);
}

// An entry with the two parts the repository takes from it, the id and the address of the
// fixed_height picture.
QByteArray entry(const QByteArray &id)
{
    return "{\"id\":\"" + id + "\",\"images\":{\"fixed_height\":{\"url\":\"https://media1.giphy.com/" + id + ".gif\"}}}";
}

} // namespace

class StickerLibraryTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    std::unique_ptr<LoopbackHttp> service;
    // The server reads this when a request comes in, so a test can change it between two calls.
    QByteArray nextAnswer;
    int configCalls = 0;
    // Read by the config handler at each call; an empty key plays a failed fetch.
    QString key = QStringLiteral("k1");

    // Looked up at each use, so no reference is held from one test's platform to the next.
    StickerLibraryRepository &repo() { return StickerLibraryRepository::shared(); }

    // The items of the latest request, percent-decoded and in the order they were sent, which lets
    // tests compare by position. It needs at least one recorded request, since last() must not be
    // called on an empty list.
    QList<QPair<QString, QString>> lastQuery() const
    {
        const QByteArray target = service->targets().last();
        return QUrlQuery(QString::fromUtf8(target.mid(target.indexOf('?') + 1))).queryItems(QUrl::FullyDecoded);
    }
    QString lastPath() const
    {
        const QByteArray target = service->targets().last();
        return QString::fromUtf8(target.left(target.indexOf('?')));
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        configCalls = 0;
        key = QStringLiteral("k1");
        nextAnswer = page(entry("a1") + "," + entry("b2"));
        service = std::make_unique<LoopbackHttp>([this](const QByteArray &) { return nextAnswer; });
        // The server has to exist first, because its origin holds the port it listens on.
        p.settings->setValue(StickerHosts::localOriginKey, service->origin().toString());
        p.functions->setHandler("getCommentStickerConfig", [this](const QVariantMap &, const CallContext &) {
            ++configCalls;
            return QVariant(QVariantMap{{"giphyKey", key}});
        });
        // The key is fetched for a signed-in rider; without this the searches fail.
        signIn(p);
    }
    void cleanup()
    {
        service.reset();
        Platform::uninstall();
    }

    void anEmptyQueryListsTheTrendingStickers()
    {
        const QList<LibrarySticker> stickers = awaitTask(repo().search("", 48));
        // The ids gain the prefix "giphy_", by which media() later tells these stickers from the
        // app's own.
        QCOMPARE(stickers, (QList<LibrarySticker>{{"giphy_a1", "https://media1.giphy.com/a1.gif"},
                                                  {"giphy_b2", "https://media1.giphy.com/b2.gif"}}));
        QCOMPARE(lastPath(), QStringLiteral("/v1/stickers/trending"));
        // The page size is 24, and the offset of 48 given by the caller goes out unchanged. There
        // is no "q" for trending stickers.
        QCOMPARE(lastQuery(), (QList<QPair<QString, QString>>{{"api_key", "k1"}, {"rating", "g"}, {"limit", "24"},
                                                              {"offset", "48"}}));
    }

    void aQueryIsSearchedByItsFirstFiftyCharacters()
    {
        // Sixty characters, of which the first fifty take two bytes each in UTF-8: the cut counts
        // characters, so all fifty stay and the digits go.
        const QString longQuery = QString(50, u'ä') + QStringLiteral("0123456789");
        awaitTask(repo().search(longQuery, 0));
        QCOMPARE(lastPath(), QStringLiteral("/v1/stickers/search"));
        QCOMPARE(lastQuery().last(), (QPair<QString, QString>("q", QString(50, u'ä'))));
        QCOMPARE(lastQuery().at(3), (QPair<QString, QString>("offset", "0")));

        // Three spaces are not an empty query: they are searched as they are, not trimmed into a
        // call for the trending list.
        awaitTask(repo().search("   ", 0));
        QCOMPARE(lastPath(), QStringLiteral("/v1/stickers/search"));
        QCOMPARE(lastQuery().last(), (QPair<QString, QString>("q", "   ")));
        // Characters that mean something in an address stay inside the value.
        awaitTask(repo().search("a&b=c#d+e", 0));
        QCOMPARE(lastQuery().last(), (QPair<QString, QString>("q", "a&b=c#d+e")));
    }

    void badlyShapedEntriesAreSkipped()
    {
        // Four entries, of which two are usable: the second has no images, the third has a number
        // as its id and no picture.
        nextAnswer = page(entry("a1") + ",{\"id\":\"nopicture\"},{\"id\":5,\"images\":{}}," + entry("c3"));
        const QList<LibrarySticker> stickers = awaitTask(repo().search("", 0));
        QCOMPARE(stickers.size(), 2);
        QCOMPARE(stickers.last().id, QStringLiteral("giphy_c3"));

        // An object without "data" is an empty result, while a list at the top level or text that
        // is not JSON is an error.
        nextAnswer = LoopbackHttp::ok("{\"meta\":{}}", true);
        QVERIFY(awaitTask(repo().search("", 0)).isEmpty());
        nextAnswer = LoopbackHttp::ok("[1,2]", true);
        QVERIFY_THROWS_EXCEPTION(StickerLibraryError, awaitTask(repo().search("", 0)));
        nextAnswer = LoopbackHttp::ok("not json", true);
        QVERIFY_THROWS_EXCEPTION(StickerLibraryError, awaitTask(repo().search("", 0)));
    }

    void twoRequestsTogetherShareOneKeyFetch()
    {
        // Both searches are started before either is awaited, so the second asks for the key while
        // the first is still on its way. One fetch has to serve both.
        TaskProbe<QList<LibrarySticker>> first(repo().search("", 0));
        TaskProbe<QList<LibrarySticker>> second(repo().search("ride", 0));
        QVERIFY(first.waitDone());
        QVERIFY(second.waitDone());
        QCOMPARE(first.value().size(), 2);
        QCOMPARE(second.value().size(), 2);
        QCOMPARE(configCalls, 1);
        QCOMPARE(p.functions->callsTo("getCommentStickerConfig").first().data,
                 (QVariantMap{{"platform", "ios"}}));
        // A search after both have ended uses the kept key, and the count stays at 1.
        awaitTask(repo().search("", 0));
        QCOMPARE(configCalls, 1);
    }

    void anotherRiderFetchesTheirOwnKey()
    {
        awaitTask(repo().search("", 0));
        p.auth->signOut();
        // Changed between the two riders, so a key kept from the first one would show up as "k1"
        // in the last query.
        key = QStringLiteral("k2");
        signIn(p, "other@example.com");
        awaitTask(repo().search("", 0));
        QCOMPARE(configCalls, 2);
        QCOMPARE(lastQuery().first(), (QPair<QString, QString>("api_key", "k2")));

        p.auth->signOut();
        // With nobody signed in the search fails before any fetch: the count stays at 2.
        QVERIFY_THROWS_EXCEPTION(StickerLibraryError, awaitTask(repo().search("", 0)));
        QCOMPARE(configCalls, 2);
    }

    void aFailedKeyFetchIsNotKept()
    {
        key.clear();
        QVERIFY_THROWS_EXCEPTION(StickerLibraryError, awaitTask(repo().search("", 0)));
        // Without a key no request goes to the service.
        QVERIFY(service->targets().isEmpty());
        key = QStringLiteral("k3");
        awaitTask(repo().search("", 0));
        // Two fetches, the failed one and its repetition: a failure must not be kept as if it were
        // the rider's key.
        QCOMPARE(configCalls, 2);
    }

    void mediaAsksTheServiceOrTheServer()
    {
        // A single sticker comes as one object under "data", not as a list.
        nextAnswer = LoopbackHttp::ok("{\"data\":" + entry("abc") + "}", true);
        QCOMPARE(awaitTask(repo().media("giphy_abc")), QStringLiteral("https://media1.giphy.com/abc.gif"));
        // The prefix is taken off again: "giphy_abc" is asked for as "abc".
        QCOMPARE(lastPath(), QStringLiteral("/v1/gifs/abc"));
        QCOMPARE(lastQuery().size(), 2);

        nextAnswer = LoopbackHttp::ok("{\"data\":{\"id\":\"abc\"}}", true);
        QVERIFY_THROWS_EXCEPTION(StickerLibraryError, awaitTask(repo().media("giphy_abc")));
        QVERIFY_THROWS_EXCEPTION(StickerLibraryError, awaitTask(repo().media("giphy_../x")));

        // Ids without the "giphy_" prefix go to this function of the app's server with the id
        // unchanged.
        p.functions->setHandler("getCommentStickerMedia", [](const QVariantMap &request, const CallContext &) {
            if (request.value("stickerId") == "own_x")
                return QVariant(QVariantMap{{"imageUrl", "https://firebasestorage.googleapis.com/x.png"}});
            return QVariant(QVariantMap{});
        });
        QCOMPARE(awaitTask(repo().media("own_x")), QStringLiteral("https://firebasestorage.googleapis.com/x.png"));
        // The handler answers this id with an empty map, and an answer without a picture address
        // is an error, not an empty address.
        QVERIFY_THROWS_EXCEPTION(StickerLibraryError, awaitTask(repo().media("ride-on")));
        QCOMPARE(p.functions->callsTo("getCommentStickerMedia").last().data, (QVariantMap{{"stickerId", "ride-on"}}));
    }

    void ownStickersAndCreation()
    {
        p.functions->setHandler("getOwnCommentStickers", [](const QVariantMap &, const CallContext &) {
            // The middle sticker has no picture address and is left out; the other two keep their
            // order.
            return QVariant(QVariantMap{{"stickers", QVariantList{QVariantMap{{"id", "own_a"}, {"imageUrl", "u1"}},
                                                                  QVariantMap{{"id", "own_b"}},
                                                                  QVariantMap{{"id", "own_c"}, {"imageUrl", "u3"}}}}});
        });
        QCOMPARE(awaitTask(repo().own()), (QList<LibrarySticker>{{"own_a", "u1"}, {"own_c", "u3"}}));
        p.functions->setHandler("getOwnCommentStickers",
                                [](const QVariantMap &, const CallContext &) { return QVariant(QVariantMap{}); });
        QVERIFY(awaitTask(repo().own()).isEmpty());

        p.functions->setHandler("createCommentSticker", [](const QVariantMap &request, const CallContext &) {
            // Hands the received Base64 text back as the address, which lets the test see what was
            // sent.
            return QVariant(QVariantMap{{"id", "own_new"}, {"imageUrl", request.value("imageBase64")}});
        });
        // The four bytes 89 50 4E 47 become "iVBORw==". The hex escape in the literal ends before
        // the P, which is no hex digit.
        QCOMPARE(awaitTask(repo().create(QByteArray("\x89PNG"))), (LibrarySticker{"own_new", "iVBORw=="}));
        p.functions->setHandler("createCommentSticker",
                                [](const QVariantMap &, const CallContext &) { return QVariant(QVariantMap{{"id", "x"}}); });
        // A created sticker without a picture address is an error, unlike in the list of own
        // stickers, where such an entry is skipped.
        QVERIFY_THROWS_EXCEPTION(StickerLibraryError, awaitTask(repo().create(QByteArray("x"))));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(StickerLibraryTest)
#include "StickerLibraryTest.moc"
