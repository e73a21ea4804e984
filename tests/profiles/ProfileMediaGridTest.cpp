/*
 * Checks the media grid of a profile: how videos and posts merge into one ordered list, and what
 * ProfileMediaGridModel exposes of it through its roles. The video and post helpers build records,
 * which go through profileMediaContents directly or into the model with setItems. Rows are then
 * read back by position, so the creation times chosen in each test decide which row an item lands
 * on. A German TestPlatform is installed before each test and removed after it.
 */
#include "TestRunner.h"

#include "grid/ProfileMediaGridModel.h"

#include "testing/TestPlatform.h"
#include "text/FeatureText.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {

// The view count is fixed at 12, which the detail text of a ready or foreign video is compared
// with. The status defaults to "ready", so just the upload test has to name another one.
ShortVideo video(const QString &id, qint64 createdAt, bool pinned = false, const QString &status = QStringLiteral("ready"))
{
    ShortVideo record;
    record.id = id;
    record.createdAtEpochMillis = createdAt;
    record.isSpotlight = pinned;
    record.processingStatus = status;
    record.viewCount = 12;
    record.caption = "Clip " + id;
    return record;
}

Post post(const QString &id, qint64 createdAt, bool pinned = false)
{
    Post record;
    record.id = id;
    record.createdAtEpochMillis = createdAt;
    record.isSpotlight = pinned;
    record.likeCount = 4;
    return record;
}

// The stable ids carry a "post:" or "video:" prefix, so the expected lists tell a post from a
// video even when their own ids are equal.
QStringList order(const QList<FeedItem> &items)
{
    QStringList ids;
    for (const FeedItem &item : items)
        ids.append(stableMediaID(item));
    return ids;
}

} // namespace

class ProfileMediaGridTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { TestPlatform::install().setLanguage("de"); }
    void cleanup() { Platform::uninstall(); }

    void pinnedFirstThenNewestThenPostsBeforeVideosThenIds()
    {
        // Every sorting rule decides at least one place. The pinned items p (30) and old (1) lead
        // although new (60) is newer. At time 10 four items tie: the posts y and z come before the
        // videos a and c, and each pair is ordered by id, not by input order.
        const QList<ShortVideo> videos{video("a", 10), video("b", 50), video("old", 1, true), video("c", 10)};
        const QList<Post> posts{post("z", 10), post("y", 10), post("p", 30, true), post("new", 60)};
        QCOMPARE(order(profileMediaContents(videos, posts)),
                 (QStringList{"post:p", "video:old", "post:new", "video:b", "post:y", "post:z", "video:a", "video:c"}));
    }

    void thirtyAtATimeAndShowMoreAddsThirty_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("hasMore");
        QTest::newRow("none") << 0 << 0 << false;
        QTest::newRow("exactly thirty") << 30 << 30 << false;
        QTest::newRow("thirty-one") << 31 << 30 << true;
    }

    void thirtyAtATimeAndShowMoreAddsThirty()
    {
        QFETCH(int, items);
        QFETCH(int, shown);
        QFETCH(bool, hasMore);
        ProfileMediaGridModel model;
        // The tester watches the model's signals and reports a test failure when a row change
        // breaks the item model contract, so it must exist before setItems.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<Post> posts;
        for (int i = 0; i < items; ++i)
            posts.append(post(QString::number(i), i));
        model.setItems({}, posts);
        QCOMPARE(model.rowCount(), shown);
        QCOMPARE(model.hasMore(), hasMore);
        // With 31 items this widens the window from 30 to 60 and all 31 rows appear. With 0 or 30
        // items nothing is hidden, so the window stays at 30.
        model.showMore();
        QCOMPARE(model.rowCount(), items);
        QVERIFY(!model.hasMore());
        // New lists from the host keep the window.
        posts.append(post("late", 1000));
        model.setItems({}, posts);
        // In the 30-item case the late post makes 31, yet the window is still 30: new items alone
        // do not widen it.
        QCOMPARE(model.visible(), hasMore ? 60 : 30);
    }

    void thePinControlStopsAtThreePinnedItemsButAlwaysUnpins()
    {
        ProfileMediaGridModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setCanPin(true);
        model.setItems({video("v1", 5, true), video("v2", 4)}, {post("p1", 3, true), post("p2", 2)});
        // Looks a row up by stable id because pinning reorders the grid: v2 stands at row 2 while
        // unpinned and at row 1 once pinned. An id that is not shown gives -1.
        const auto row = [&](const QString &id) {
            for (int i = 0; i < model.rowCount(); ++i) {
                if (model.index(i).data(ProfileMediaGridModel::StableIdRole).toString() == id)
                    return i;
            }
            return -1;
        };
        // Two items are pinned, v1 and p1, so a third is still allowed.
        QVERIFY(model.mayTogglePin(row("video:v2")));
        model.setItems({video("v1", 5, true), video("v2", 4, true)}, {post("p1", 3, true), post("p2", 2)});
        QVERIFY(!model.mayTogglePin(row("post:p2")));
        // The limit is reported on the unpinned item that it blocks, while the pinned v1 below
        // reports none because it can still be unpinned.
        QVERIFY(model.index(row("post:p2")).data(ProfileMediaGridModel::LimitReachedRole).toBool());
        QVERIFY(model.mayTogglePin(row("video:v1")));
        QVERIFY(!model.index(row("video:v1")).data(ProfileMediaGridModel::LimitReachedRole).toBool());

        // Without the right to pin, even unpinning is refused.
        model.setCanPin(false);
        QVERIFY(!model.mayTogglePin(row("video:v1")));
    }

    void ownUnreadyVideosShowTheirUploadStateAndOpenTheirStatus()
    {
        ProfileMediaGridModel model;
        model.setItems({video("v1", 5, false, "processing")}, {post("p1", 3)});
        QModelIndex first = model.index(0);
        // To other riders an unready video looks like a finished one and shows its view count.
        QCOMPARE(first.data(ProfileMediaGridModel::DetailRole).toString(), QStringLiteral("12"));
        QVERIFY(!first.data(ProfileMediaGridModel::OpensOwnDetailRole).toBool());
        QCOMPARE(model.index(1).data(ProfileMediaGridModel::DetailRole).toString(), QStringLiteral("4 \u2665"));

        model.setOwn(true);
        // The index is fetched again after setOwn, since a plain QModelIndex should not be kept
        // across changes to the model.
        first = model.index(0);
        QVERIFY(first.data(ProfileMediaGridModel::OpensOwnDetailRole).toBool());
        QCOMPARE(first.data(ProfileMediaGridModel::DetailRole).toString(),
                 localizedString(QStringLiteral("upload_state_processing")));
    }

    void onlyWebAddressesBecomePictures()
    {
        ProfileMediaGridModel model;
        Post web = post("w", 3);
        web.imageUrl = "https://img.example/a.jpg";
        Post local = post("f", 2);
        local.imageUrl = "file:///etc/passwd";
        model.setItems({}, {web, local});
        QCOMPARE(model.index(0).data(ProfileMediaGridModel::ImageRole).toString(), QStringLiteral("https://img.example/a.jpg"));
        // The post keeps its row and merely loses its picture.
        QCOMPARE(model.index(1).data(ProfileMediaGridModel::ImageRole).toString(), QString());
    }

    // The symbol says what the tile holds: a text post promises no picture, nor does one whose
    // picture is not shown.
    void theTileSymbolSaysWhatTheItemHolds()
    {
        ProfileMediaGridModel model;
        Post picture = post("p3", 4);
        picture.imageUrl = "https://img.example/a.jpg";
        Post refused = post("p1", 2);
        refused.imageUrl = "file:///etc/passwd";
        // Creation times 5, 4, 3 and 2 fix the rows: the video, the post with a web picture, the
        // post without one, and the post whose local file address is refused.
        model.setItems({video("v1", 5)}, {picture, post("p2", 3), refused});
        const auto symbolAt = [&model](int row) { return model.index(row).data(ProfileMediaGridModel::SymbolRole).toString(); };
        QCOMPARE(symbolAt(0), QStringLiteral("play"));
        QCOMPARE(symbolAt(1), QStringLiteral("photo.on.rectangle"));
        QCOMPARE(symbolAt(2), QStringLiteral("doc.text"));
        QCOMPARE(symbolAt(3), QStringLiteral("doc.text"));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(ProfileMediaGridTest)
#include "ProfileMediaGridTest.moc"
