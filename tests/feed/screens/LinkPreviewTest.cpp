/*
 * Loads link previews through LinkPreviewLoader and counts the calls that reach the server
 * function, which shows when an answer comes from the shared store instead. Until a preview is
 * there, or where it lacks a title, the card falls back to the address itself. The last cases put
 * LocalLinkPreview in place of the canned handler and call the function directly, to check which
 * addresses and callers it accepts. The cases that load use different addresses, so a preview kept
 * for one cannot answer another.
 */
#include "LinkPreviewLoader.h"
#include "ScreenFixtures.h"
#include "TestRunner.h"

#include "data/localserver/LocalLinkPreview.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "testing/RecordingUrlOpener.h"
#include "testing/TaskProbe.h"

#include <QTest>

using namespace screenfixtures;

// The link card's loader, the process-wide store of previews, and the embedded backend's answer.
class LinkPreviewTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    // Read by the handler at each call, so a case can change it between two loads. It is a
    // QVariant so that it can also hold something other than a map.
    QVariant reply;

    // A load answered from the store adds nothing here, which is how the cases tell the two apart.
    int previewCalls() const { return int(p.functions->callsTo(QStringLiteral("getLinkPreview")).size()); }

    // load() also completes when the call behind it fails; the failure shows only in hasPreview().
    // The helper can therefore be used for both outcomes.
    void load(LinkPreviewLoader &loader)
    {
        TaskProbe<void> probe(loader.load());
        QVERIFY(probe.waitDone());
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        signInRider(p);
        reply = QVariantMap{{"domain", "roller.example"},
                            {"title", "Treffen im Mai"},
                            {"description", "Alle Roller willkommen"},
                            {"imageUrl", "https://roller.example/bild.jpg"}};
        p.functions->setHandler(QStringLiteral("getLinkPreview"),
                                LocalFunctions::PlainHandler([this](const QVariantMap &, const CallContext &) {
                                    return reply;
                                }));
    }

    void cleanup()
    {
        settle();
        Platform::uninstall();
    }

    void oneCallPerAddressForTheWholeProcess()
    {
        LinkPreviewLoader first;
        first.setUrl(QUrl(QStringLiteral("https://roller.example/treffen")));
        // Before loading, the title line is the full address, so the card has something to show
        // while it waits.
        QCOMPARE(first.titleLine(), QStringLiteral("https://roller.example/treffen"));
        load(first);
        QCOMPARE(previewCalls(), 1);
        QCOMPARE(p.functions->callsTo(QStringLiteral("getLinkPreview")).at(0).data.value("url").toString(),
                 QStringLiteral("https://roller.example/treffen"));
        QCOMPARE(first.titleLine(), QStringLiteral("Treffen im Mai"));
        QCOMPARE(first.descriptionLine(), QStringLiteral("Alle Roller willkommen"));
        QCOMPARE(first.imageUrl(), QUrl(QStringLiteral("https://roller.example/bild.jpg")));

        LinkPreviewLoader second;
        second.setUrl(QUrl(QStringLiteral("https://roller.example/treffen")));
        // The store already holds this preview, but setUrl() does not look there; only load()
        // takes it over, without a second call.
        QVERIFY(!second.hasPreview()); // every card starts plain
        load(second);
        QCOMPARE(previewCalls(), 1);
        QCOMPARE(second.titleLine(), QStringLiteral("Treffen im Mai"));
        load(first);
        QCOMPARE(previewCalls(), 1);
    }

    void failuresAreNotKept()
    {
        LinkPreviewLoader loader;
        loader.setUrl(QUrl(QStringLiteral("https://roller.example/a")));
        // Three loads follow for the same address: a failed call, an answer that is no map, and a
        // usable one. Had either of the first two been kept, the count at the end would be below
        // 3.
        p.functions->failNext(BackendCode::Unavailable);
        load(loader);
        QVERIFY(!loader.hasPreview());
        QCOMPARE(loader.domainLine(), QStringLiteral("roller.example"));
        QCOMPARE(loader.titleLine(), QStringLiteral("https://roller.example/a"));
        reply = QStringLiteral("no dictionary");
        load(loader);
        QVERIFY(!loader.hasPreview());
        // One field is enough for a preview. The missing ones read as empty, and the result counts
        // as loaded.
        reply = QVariantMap{{"title", "Nur ein Titel"}};
        load(loader);
        QCOMPARE(previewCalls(), 3);
        QVERIFY(loader.hasPreview());
        QCOMPARE(loader.titleLine(), QStringLiteral("Nur ein Titel"));
        QCOMPARE(loader.descriptionLine(), QString());
        QCOMPARE(loader.imageUrl(), QUrl());
    }

    void theCardNamesTheHostItOpens()
    {
        // The answer names another domain than the address. The domain line is taken from the
        // address, so it agrees with what open() passes on.
        reply = QVariantMap{{"domain", "bank.example"}, {"title", "Ihre Bank"}};
        LinkPreviewLoader loader;
        loader.setUrl(QUrl(QStringLiteral("https://evil.example/login")));
        load(loader);
        QCOMPARE(loader.domainLine(), QStringLiteral("evil.example"));
        loader.open();
        QCOMPARE(p.urlOpener->opened(), QList<QUrl>{QUrl(QStringLiteral("https://evil.example/login"))});
    }

    void anEmptyAnswerIsKeptAndShowsThePlainCard()
    {
        // A map with empty texts is a valid answer, unlike a text in place of the map. It is kept,
        // so the second load makes no call, and the empty title falls back to the address.
        reply = QVariantMap{{"domain", ""}, {"title", ""}, {"description", ""}, {"imageUrl", ""}};
        LinkPreviewLoader loader;
        loader.setUrl(QUrl(QStringLiteral("https://roller.example/leer")));
        load(loader);
        QVERIFY(loader.hasPreview());
        QCOMPARE(loader.titleLine(), QStringLiteral("https://roller.example/leer"));
        load(loader);
        QCOMPARE(previewCalls(), 1);
    }

    void answersAreReadLeniently_data()
    {
        QTest::addColumn<QVariant>("imageUrl");
        QTest::addColumn<QUrl>("expected");
        QTest::newRow("a web address") << QVariant("https://img.example/a.jpg") << QUrl("https://img.example/a.jpg");
        QTest::newRow("no address") << QVariant("kein bild") << QUrl();
        QTest::newRow("a file address") << QVariant("file:///etc/passwd") << QUrl();
        QTest::newRow("a data address") << QVariant("data:image/png;base64,AAAA") << QUrl();
        // A value of the wrong type counts as no image and does not spoil the rest of the answer.
        QTest::newRow("not a text") << QVariant(42) << QUrl();
    }

    void answersAreReadLeniently()
    {
        QFETCH(QVariant, imageUrl);
        QFETCH(QUrl, expected);
        const std::optional<LinkPreview> preview =
            LinkPreview::fromAnswer(QVariantMap{{"title", 7}, {"imageUrl", imageUrl}});
        // The numeric title is dropped in the same way: the preview exists, with an empty title.
        QVERIFY(preview);
        QCOMPARE(preview->title, QString());
        // A missing image is compared as an empty QUrl, so one column can serve both the accepted
        // and the refused addresses.
        QCOMPARE(preview->imageUrl.value_or(QUrl()), expected);
    }

    void theLocalBackendAcceptsOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://roller.example/a" << true;
        QTest::newRow("http") << "http://roller.example" << true;
        QTest::newRow("a file") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:text/html,hallo" << false;
        QTest::newRow("another scheme") << "ftp://roller.example" << false;
        QTest::newRow("no host") << "https:///pfad" << false;
        // Everything before the @ is a user name, so the host here is evil.example although the
        // text begins with another one.
        QTest::newRow("user information") << "https://bank.example@evil.example" << false;
        QTest::newRow("relative") << "/quillmere/share/post/p1" << false;
        // The beginning has 23 characters, so the whole address is 23 over maxUrlLength.
        QTest::newRow("too long") << "https://roller.example/" + QString(LocalLinkPreview::maxUrlLength, 'a') << false;
    }

    void theLocalBackendAcceptsOnlyWebAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        // Takes the place of the handler from init(). The empty title checked below confirms it,
        // as the canned answer has a title.
        LocalLinkPreview::registerHandler(*p.functions);
        TaskProbe<QVariant> call(p.functions->call(QStringLiteral("getLinkPreview"), QVariantMap{{"url", url}}));
        QVERIFY(call.waitDone());
        QCOMPARE(!call.failed(), accepted);
        if (accepted) {
            const QVariantMap answer = call.value().toMap();
            QCOMPARE(answer.value("domain").toString(), QUrl(url).host());
            QCOMPARE(answer.value("title").toString(), QString());
        } else {
            try {
                // The failure is already established; value() is called only to rethrow it, so
                // that its code can be checked.
                call.value();
            } catch (const BackendError &error) {
                QVERIFY(error.is(ErrorDomain::functions, BackendCode::InvalidArgument));
            }
        }
    }

    void theLocalBackendRefusesSignedOutCallers()
    {
        LocalLinkPreview::registerHandler(*p.functions);
        // The address would be accepted from a signed-in rider, so the missing sign-in is the only
        // reason left for the refusal.
        p.auth->signOut();
        TaskProbe<QVariant> call(p.functions->call(QStringLiteral("getLinkPreview"),
                                                   QVariantMap{{"url", "https://roller.example"}}));
        QVERIFY(call.waitDone());
        QVERIFY(call.failed());
    }
};

QUILLMERE_TEST_MAIN(LinkPreviewTest)
#include "LinkPreviewTest.moc"
