/*
 * Opens links by kind and id on the shared router and checks which of them it takes over, then
 * what it reads from the database for the link it holds. An accepted open() stores the link and
 * raises the request counter with a signal, while a refused one leaves the earlier link in place.
 * fetch() takes no arguments: it works on the stored link, so open() has to come first. Its task
 * ends in a document, in an empty optional or in an error. The router belongs to the installed
 * platform, so the expected counts hold only because a new platform is installed for each test.
 */
#include "links/ContentLinkRouter.h"
#include "TestRunner.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/DocumentDatabase.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include <QSignalSpy>
#include <QTest>

class ContentLinkRouterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each data row as well as before each test function, so the counter
    // starts at 0 for every row and absolute values such as 1 or 2 can be compared.
    void init() { m_platform = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void open_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("video") << "video" << "abc123" << true;
        QTest::newRow("post") << "post" << "P_1-x" << true;
        // 80 + 40 + 40 = 160 characters, the longest id accepted here; it also shows that
        // underscores and hyphens count as valid, even in long runs.
        QTest::newRow("profile, 160 characters") << "profile" << QString(80, u'a') + QString(40, u'_') + QString(40, u'-')
                                                 << true;
        QTest::newRow("chat, one character") << "chat" << "Z" << true;
        // Kinds are compared with case: "video" passes above and "Video" does not.
        QTest::newRow("kind in other case") << "Video" << "abc" << false;
        QTest::newRow("unknown kind") << "user" << "abc" << false;
        QTest::newRow("empty kind") << "" << "abc" << false;
        // One character over the limit, so together with the 160-character row it pins the
        // boundary.
        QTest::newRow("161 characters") << "video" << QString(161, u'a') << false;
        QTest::newRow("empty id") << "video" << "" << false;
        QTest::newRow("slash") << "video" << "a/b" << false;
        QTest::newRow("dot") << "post" << "a.b" << false;
        QTest::newRow("dot dot") << "post" << ".." << false;
        QTest::newRow("space") << "post" << "a b" << false;
        // A line break at the very end is easy to let through, since "$" in a regular expression
        // also matches just before a final newline. The next row covers the other end.
        QTest::newRow("trailing line break") << "post" << "abc\n" << false;
        QTest::newRow("leading line break") << "post" << "\nabc" << false;
        // Letters and digits count only in ASCII. A Unicode-aware test such as
        // QChar::isLetterOrNumber would take both this letter and the full-width digit of the next
        // row.
        QTest::newRow("non-ASCII letter") << "profile" << QStringLiteral("M\u00fcller") << false;
        QTest::newRow("full-width digit") << "profile" << QStringLiteral("a\uff11") << false;
    }

    void open()
    {
        QFETCH(QString, kind);
        QFETCH(QString, id);
        QFETCH(bool, accepted);

        ContentLinkRouter &router = ContentLinkRouter::shared();
        // A known link goes in first, which makes a refusal visible: afterwards the router must
        // still hold "post" and "before" with the counter at 1, not an emptied or half-replaced
        // link.
        router.open(QStringLiteral("post"), QStringLiteral("before"));
        // Attached after the first open(), so the spy counts only what the link under test causes:
        // one signal if accepted, none if refused.
        QSignalSpy changes(&router, &ContentLinkRouter::requestChanged);

        router.open(kind, id);

        QCOMPARE(changes.size(), accepted ? 1 : 0);
        QCOMPARE(router.request(), accepted ? 2 : 1);
        QCOMPARE(router.kind(), accepted ? kind : QStringLiteral("post"));
        QCOMPARE(router.id(), accepted ? id : QStringLiteral("before"));
    }

    void sameLinkTwiceRaisesRequestTwice()
    {
        ContentLinkRouter &router = ContentLinkRouter::shared();
        QCOMPARE(router.request(), 0);
        QVERIFY(router.kind().isEmpty() && router.id().isEmpty());
        QString seenKind;
        QString seenId;
        // Observers read the link when the counter changes: it must already be the new one.
        connect(&router, &ContentLinkRouter::requestChanged, this, [&] {
            seenKind = router.kind();
            seenId = router.id();
        });

        // The second call changes neither kind nor id. Only the counter, going from 1 to 2, tells
        // observers that the link was asked for again.
        router.open(QStringLiteral("chat"), QStringLiteral("rider1"));
        router.open(QStringLiteral("chat"), QStringLiteral("rider1"));

        QCOMPARE(router.request(), 2);
        QCOMPARE(seenKind, QStringLiteral("chat"));
        QCOMPARE(seenId, QStringLiteral("rider1"));
    }

    void eachPlatformStartsAfresh()
    {
        ContentLinkRouter::shared().open(QStringLiteral("post"), QStringLiteral("p1"));
        // Installing over a running platform replaces it. A router reference taken before this
        // line would belong to the old platform, which is why shared() is called anew below.
        m_platform = TestPlatform::install();
        QCOMPARE(ContentLinkRouter::shared().request(), 0);
    }

    void fetch_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("storedIn");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("expectedKind");

        // The enum travels through the data table as int, and fetch() casts the result the same
        // way before comparing.
        const int video = int(LinkedContent::Kind::ShortVideo);
        const int post = int(LinkedContent::Kind::Post);
        QTest::newRow("video reads shorts") << "video" << "shorts" << true << video;
        // In rows that find nothing, the expected kind is not compared, because fetch() returns
        // before it gets there.
        QTest::newRow("video not in posts") << "video" << "posts" << false << video;
        QTest::newRow("post reads posts") << "post" << "posts" << true << post;
        QTest::newRow("post not in shorts") << "post" << "shorts" << false << post;
        // Profile and chat links share the posts collection, and what comes back is marked as a
        // post, not by the kind of the link.
        QTest::newRow("profile reads posts") << "profile" << "posts" << true << post;
        QTest::newRow("chat reads posts") << "chat" << "posts" << true << post;
        QTest::newRow("chat not in shorts") << "chat" << "shorts" << false << post;
    }

    void fetch()
    {
        QFETCH(QString, kind);
        QFETCH(QString, storedIn);
        QFETCH(bool, found);
        QFETCH(int, expectedKind);

        const QVariantMap data{{QStringLiteral("authorUid"), QStringLiteral("rider1")},
                               {QStringLiteral("caption"), QStringLiteral("Hallo")}};
        // Awaited so that the document is stored before the router reads; otherwise a "found" row
        // could fail on timing.
        awaitTask(database().set(DocumentPath(storedIn, QStringLiteral("doc1")), data));
        ContentLinkRouter::shared().open(kind, QStringLiteral("doc1"));

        const std::optional<LinkedContent> content = awaitTask(ContentLinkRouter::shared().fetch());

        QCOMPARE(content.has_value(), found);
        // The optional is empty here, and dereferencing it below would be undefined behaviour.
        if (!found)
            return;
        QCOMPARE(int(content->kind), expectedKind);
        QCOMPARE(content->id, QStringLiteral("doc1"));
        QCOMPARE(content->data, data);
    }

    void fetchOfDeletedPostGivesNone()
    {
        const DocumentPath path(QStringLiteral("posts"), QStringLiteral("gone"));
        awaitTask(database().set(path, {{QStringLiteral("caption"), QStringLiteral("x")}}));
        // Written and then deleted, so the read meets a path that once held data; the result must
        // be the same as for an id that never existed.
        awaitTask(database().deleteDocument(path));
        ContentLinkRouter::shared().open(QStringLiteral("post"), QStringLiteral("gone"));

        QVERIFY(!awaitTask(ContentLinkRouter::shared().fetch()).has_value());
    }

    void fetchPassesReadErrorsOn()
    {
        // The pattern covers the collection that video links read. An empty optional means "not
        // there", so a read that could not be carried out must surface as an error instead.
        m_platform.database->injectFailure(DatabaseOperation::Read, QStringLiteral("shorts/*"), BackendCode::Unavailable);
        ContentLinkRouter::shared().open(QStringLiteral("video"), QStringLiteral("v1"));

        TaskProbe<std::optional<LinkedContent>> probe(ContentLinkRouter::shared().fetch());
        QVERIFY(probe.waitDone());
        QVERIFY(probe.failed());
        try {
            std::rethrow_exception(probe.error());
        } catch (const BackendError &error) {
            QCOMPARE(error.code(), int(BackendCode::Unavailable));
        }
    }

    void linkAcceptedDuringFetchDoesNotChangeIt()
    {
        awaitTask(database().set(DocumentPath(QStringLiteral("shorts"), QStringLiteral("v1")),
                                 {{QStringLiteral("caption"), QStringLiteral("short")}}));
        awaitTask(database().set(DocumentPath(QStringLiteral("posts"), QStringLiteral("p1")),
                                 {{QStringLiteral("caption"), QStringLiteral("post")}}));
        ContentLinkRouter &router = ContentLinkRouter::shared();
        router.open(QStringLiteral("video"), QStringLiteral("v1"));

        // The fetch starts while v1 is the link, and p1 is opened before its result is awaited.
        // Both documents exist, so a router that looked at its link again later would return the
        // post, and the kind and id checks below would catch it.
        TaskProbe<std::optional<LinkedContent>> probe(router.fetch());
        router.open(QStringLiteral("post"), QStringLiteral("p1"));
        QVERIFY(probe.waitDone());

        QVERIFY(probe.value().has_value());
        QCOMPARE(probe.value()->kind, LinkedContent::Kind::ShortVideo);
        QCOMPARE(probe.value()->id, QStringLiteral("v1"));
    }

private:
    // Looked up through the current platform on each call, so it follows a reinstall; don't hold
    // the reference across one.
    DocumentDatabase &database() { return *Platform::current().backend().database; }

    TestPlatform m_platform;
};

QUILLMERE_TEST_GUILESS_MAIN(ContentLinkRouterTest)
#include "ContentLinkRouterTest.moc"
