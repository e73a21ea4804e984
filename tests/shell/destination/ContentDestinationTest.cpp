#include "ContentDestination.h"
#include "FeedFixtures.h"
#include "TestRunner.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"
#include "vehicles/VehicleCategory.h"

#include <QTest>

#include <memory>

using namespace feedfixtures;

// The screen of one linked item shows a fresh copy from its own feed state, or says the item is gone.
class ContentDestinationTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform m_platform;
    User m_rider;

    // The screen's state for one linked item.
    static std::unique_ptr<ContentDestination> linked(const QString &kind, const QString &id, const QString &author)
    {
        auto destination = std::make_unique<ContentDestination>();
        destination->setKind(kind);
        destination->setItemId(id);
        destination->setAuthorUid(author);
        return destination;
    }

    // Posts by another author, newer than anything else, that fill the feed's first page.
    void fillFirstPage()
    {
        for (int i = 0; i <= FeedViewModel::pageSize; ++i)
            store(m_platform, post(QStringLiteral("newer%1").arg(i), 2'000'000 + i, QStringLiteral("busy")));
    }

private Q_SLOTS:
    void init()
    {
        m_platform = TestPlatform::install();
        m_platform.setLanguage(QStringLiteral("en"));
        m_rider = rider(signIn(m_platform));
    }

    void cleanup()
    {
        Platform::uninstall();
    }

    // The feed's copy is enough: the author is not even asked (here a wrong author would find nothing).
    void anItemOfTheFirstPageIsShownFromTheFeedsCopy()
    {
        store(m_platform, post(QStringLiteral("p1"), 1'000, QStringLiteral("author")));
        const auto destination = linked(QStringLiteral("post"), QStringLiteral("p1"), QStringLiteral("somebody-else"));

        awaitTask(destination->load(m_rider));

        QVERIFY(destination->ready());
        QVERIFY(destination->showsItem());
        QCOMPARE(idsOf(destination->feed()->items()), QStringList{QStringLiteral("p1")});
        QCOMPARE(destination->feed()->items().first().asPost()->text, QStringLiteral("Post p1"));
        QCOMPARE(destination->title(), QStringLiteral("Post"));
    }

    void anItemBeyondTheFirstPageIsReadFromItsAuthor()
    {
        fillFirstPage();
        store(m_platform, post(QStringLiteral("old"), 1'000, QStringLiteral("author")));
        const auto destination = linked(QStringLiteral("post"), QStringLiteral("old"), QStringLiteral("author"));

        awaitTask(destination->load(m_rider));

        QCOMPARE(idsOf(destination->feed()->items()), QStringList{QStringLiteral("old")});
        QVERIFY(destination->feed()->items().first().isPost());
    }

    void aDeletedShortVideoIsGone()
    {
        const auto destination = linked(QStringLiteral("video"), QStringLiteral("deleted"), QStringLiteral("author"));

        awaitTask(destination->load(m_rider));

        QVERIFY(destination->ready());
        QVERIFY(!destination->showsItem());
        QVERIFY(destination->isVideo());
        QCOMPARE(destination->title(), QStringLiteral("Video"));
    }

    // A moderator hid the short and the post: a link or a profile's grid opens neither for another
    // rider, found in the feed's first page or read from the author, so no view is counted; the author
    // and staff still open both.
    void anItemAModeratorHidOpensOnlyForItsAuthorAndStaff_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("beyondFirstPage");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("author");
        QTest::addColumn<bool>("shown");
        for (const QString kind : {"video", "post"}) {
            for (const bool beyond : {false, true}) {
                const QByteArray where = kind.toLatin1() + (beyond ? " read from its author" : " in the feed's copy");
                QTest::newRow((where + ": another rider").constData()) << kind << beyond << int(UserRole::member) << false << false;
                QTest::newRow((where + ": the author").constData()) << kind << beyond << int(UserRole::member) << true << true;
                QTest::newRow((where + ": a moderator").constData()) << kind << beyond << int(UserRole::moderator) << false << true;
                QTest::newRow((where + ": the administrator").constData()) << kind << beyond << int(UserRole::admin) << false << true;
            }
        }
    }

    void anItemAModeratorHidOpensOnlyForItsAuthorAndStaff()
    {
        QFETCH(QString, kind);
        QFETCH(bool, beyondFirstPage);
        QFETCH(int, role);
        QFETCH(bool, author);
        QFETCH(bool, shown);
        if (beyondFirstPage && kind == "post")
            fillFirstPage();
        for (int i = 0; beyondFirstPage && kind == "video" && i <= FeedViewModel::pageSize; ++i)
            store(m_platform, video(QStringLiteral("newer%1").arg(i), 2'000'000 + i, QStringLiteral("busy")));
        const QString authorUid = author ? m_rider.uid : QStringLiteral("author");
        if (kind == "video") {
            ShortVideo hidden = video(QStringLiteral("v1"), 1'000, authorUid);
            hidden.isHiddenByModerator = true;
            store(m_platform, hidden);
        } else {
            Post hidden = post(QStringLiteral("v1"), 1'000, authorUid);
            hidden.isHiddenByModerator = true;
            store(m_platform, hidden);
        }
        const auto destination = linked(kind, QStringLiteral("v1"), authorUid);
        User viewer = m_rider;
        viewer.role = UserRole(role);

        awaitTask(destination->load(viewer));

        QVERIFY(destination->ready());
        QCOMPARE(destination->showsItem(), shown);
        QCOMPARE(idsOf(destination->feed()->items()), shown ? QStringList{QStringLiteral("v1")} : QStringList());
    }

    // Without a connection neither the feed nor the author's posts can be read: the item is gone,
    // never shown from what the caller handed over.
    void unreadablePostsLeaveTheNotice()
    {
        store(m_platform, post(QStringLiteral("p1"), 1'000, QStringLiteral("author")));
        m_platform.database->injectFailure(DatabaseOperation::Read, QStringLiteral("posts"), BackendCode::Unavailable,
                                           100);
        const auto destination = linked(QStringLiteral("post"), QStringLiteral("p1"), QStringLiteral("author"));

        awaitTask(destination->load(m_rider));

        QVERIFY(destination->ready());
        QVERIFY(!destination->showsItem());
        QVERIFY(destination->feed()->items().isEmpty());
    }

    // The screen's own feed state shows the item whatever filter it was set to.
    void filtersAreClearedSoTheItemStaysVisible()
    {
        store(m_platform, post(QStringLiteral("p1"), 1'000, QStringLiteral("author")));
        const auto destination = linked(QStringLiteral("post"), QStringLiteral("p1"), QStringLiteral("author"));
        destination->feed()->setSelectedCategory(VehicleCategory::allCases().last());
        destination->feed()->setFollowingOnly(true);

        awaitTask(destination->load(m_rider));

        QVERIFY(!destination->feed()->selectedCategory().has_value());
        QVERIFY(!destination->feed()->followingOnly());
        QVERIFY(destination->showsItem());
    }

    // Loading again (the list pulled down) shows the spinner, then the fresh copy, never the feed
    // page the reload passes through.
    void loadingAgainShowsTheSpinnerThenTheFreshCopy()
    {
        store(m_platform, post(QStringLiteral("p1"), 1'000, QStringLiteral("author")));
        store(m_platform, post(QStringLiteral("p2"), 2'000, QStringLiteral("author")));
        const auto destination = linked(QStringLiteral("post"), QStringLiteral("p1"), QStringLiteral("author"));
        awaitTask(destination->load(m_rider));
        Post edited = post(QStringLiteral("p1"), 1'000, QStringLiteral("author"));
        edited.text = QStringLiteral("Edited");
        store(m_platform, edited);

        QList<bool> shown;
        connect(destination.get(), &ContentDestination::readyChanged, this,
                [&] { shown.append(destination->showsItem()); });
        awaitTask(destination->load(m_rider));

        QCOMPARE(shown.first(), false);
        QCOMPARE(shown.count(true), 1);
        QCOMPARE(shown.last(), true);
        QCOMPARE(idsOf(destination->feed()->items()), QStringList{QStringLiteral("p1")});
        QCOMPARE(destination->feed()->items().first().asPost()->text, QStringLiteral("Edited"));
    }

    void nobodySignedInKeepsWaiting()
    {
        store(m_platform, post(QStringLiteral("p1"), 1'000, QStringLiteral("author")));
        const auto destination = linked(QStringLiteral("post"), QStringLiteral("p1"), QStringLiteral("author"));

        awaitTask(destination->load(std::nullopt));

        QVERIFY(!destination->ready());
        QVERIFY(destination->feed()->items().isEmpty());
    }
};

QUILLMERE_TEST_MAIN(ContentDestinationTest)
#include "ContentDestinationTest.moc"
