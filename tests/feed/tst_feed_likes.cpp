/*
 * Drives FeedLikes through taps, server answers, failures, sign-outs and restarts, with a
 * hand-moved clock and a scripted setFeedLike function. A tap puts the wish into the overlay and
 * the stored outbox, then sends it; the answer goes through a hook into the loaded items, and
 * overlay and outbox entry are cleared. The fixture plays both the feed and the server: the hooks
 * read and change its fields, and answerLater and answerLike reply. Delays end when a test
 * advances the clock, and runEvents must follow so that waiting coroutines go on.
 */
#include "FeedItemMaker.h"
#include "FeedLikes.h"
#include "LikeOutbox.h"
#include "TestRunner.h"

#include "backend/BackendError.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "testing/InMemorySettings.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace FeedItemMaker;

namespace {

// Collection and id joined by a slash, the key of the overlay, of isInFlight and of serverLikes;
// the outbox separates the same parts with a bar.
const QString postPath = QStringLiteral("posts/p1");
const QString setFeedLike = QStringLiteral("setFeedLike");

// One pass of the event loop may only queue the next step of a coroutine, so several passes are
// made before a test looks at the result.
void runEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class FeedLikesTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    QString uid;
    // The rider the feed belongs to, as the hook reports it. It is kept apart from uid, the
    // account that init creates, so that a test can change one without the other.
    std::optional<QString> rider;
    QList<FeedItem> items;
    QStringList errors;
    QStringList interestFor;
    // The server's likes per document path; a handler that delays answers by `serverDelayMs`.
    QHash<QString, QSet<QString>> serverLikes;
    qint64 serverDelayMs = 0;
    // Refuses a call when its delay is over, so a test can act while the call is still open; unset
    // means a normal answer.
    std::optional<BackendCode> delayedRefusal;
    std::unique_ptr<FeedLikes> likes;

    // Builds the object on the fixture's settings and clock. A second call stands for an app
    // restart: the new object starts without the old one's memory but finds the same outbox.
    std::unique_ptr<FeedLikes> makeLikes()
    {
        FeedLikes::Hooks hooks;
        hooks.riderUid = [this] { return rider; };
        hooks.loadedItem = [this](const QString &collection, const QString &id) -> std::optional<FeedItem> {
            for (const FeedItem &item : std::as_const(items)) {
                if (item.collection() == collection && item.id() == id)
                    return item;
            }
            return std::nullopt;
        };
        hooks.applyServerLikes = [this](const QString &collection, const QString &id, const LikeResult &result) {
            for (FeedItem &item : items) {
                if (item.collection() == collection && item.id() == id) {
                    item = item.withLikes(result.count, result.uids);
                    return;
                }
            }
        };
        hooks.recordLikeInterest = [this](const FeedItem &item) { interestFor.append(item.id()); };
        hooks.showError = [this](const QString &text) { errors.append(text); };
        return std::make_unique<FeedLikes>(*p.settings, *p.clock, std::move(hooks));
    }

    // The request carries the wanted state and not a toggle, so handling the same wish twice
    // leaves the set unchanged. The liking rider comes from the call's context, not from the
    // request.
    QVariant answerLike(const QVariantMap &request, const CallContext &context)
    {
        const QString path = request.value(QStringLiteral("collection")).toString() + QLatin1Char('/')
            + request.value(QStringLiteral("contentId")).toString();
        QSet<QString> &liking = serverLikes[path];
        if (request.value(QStringLiteral("liked")).toBool())
            liking.insert(context.uid);
        else
            liking.remove(context.uid);
        QVariantList uids;
        for (const QString &liker : std::as_const(liking))
            uids.append(liker);
        return QVariantMap{{QStringLiteral("likedUids"), uids}, {QStringLiteral("likeCount"), qint64(liking.size())}};
    }

    // The wishes in call order, failed calls included, so its size is the number of attempts.
    QList<bool> sentWishes() const
    {
        QList<bool> wishes;
        for (const RecordedCall &call : p.functions->callsTo(setFeedLike))
            wishes.append(call.data.value(QStringLiteral("liked")).toBool());
        return wishes;
    }
    // Reads the raw setting, so the tests also fix the stored form: collection, id and then 1 for
    // a like or 0 for an un-like.
    QStringList outboxEntries() const
    {
        return p.settings->textList(LikeOutbox::keyFor(uid)).value_or(QStringList());
    }
    // Taps the first item and gives the send a chance to run. The probe is gone on return even
    // when a retry still waits; a test that must see the task end keeps its own.
    void tapPost()
    {
        TaskProbe<void> probe(likes->toggleLike(items.at(0), uid));
        runEvents();
    }

private Q_SLOTS:
    // The platform comes first because the account, the handler and FeedLikes are all set up on
    // it. The values a test may have changed are reset, since Qt Test runs the test functions on
    // one object.
    void init()
    {
        p = TestPlatform::install();
        p.setLanguage(QStringLiteral("de"));
        uid = awaitTask(p.auth->createAccount(QStringLiteral("rider@example.org"), QStringLiteral("secret-123"))).uid;
        rider = uid;
        items = {post(QStringLiteral("p1"), QStringLiteral("author"), 0),
                 video(QStringLiteral("v1"), QStringLiteral("author"), 0)};
        errors.clear();
        interestFor.clear();
        serverLikes.clear();
        serverDelayMs = 0;
        delayedRefusal.reset();
        // A plain lambda that only forwards: were it a coroutine itself, its captured this would
        // live in the lambda object and not in the coroutine's frame.
        LocalFunctions::Handler handler = [this](QVariantMap request, CallContext context) -> QCoro::Task<QVariant> {
            return answerLater(this, std::move(request), std::move(context));
        };
        p.functions->setHandler(setFeedLike, handler);
        likes = makeLikes();
    }
    void cleanup()
    {
        // The object goes before the events run, so that anything its end has queued is handled
        // before init replaces the platform.
        likes.reset();
        runEvents();
    }

    void aLikeShowsAtOnceAndSettlesWithTheServersState()
    {
        QSignalSpy overlaySpy(likes.get(), &FeedLikes::overlayChanged);
        serverDelayMs = 500;
        TaskProbe<void> probe(likes->toggleLike(items.at(0), uid));
        // Checked before events run: overlay, outbox and interest must be in place as soon as
        // toggleLike returns to its caller, or the heart would lag behind the finger.
        QCOMPARE(likes->overlayValue(postPath), std::optional<bool>(true));
        QCOMPARE(outboxEntries(), QStringList{QStringLiteral("posts|p1|1")});
        QCOMPARE(interestFor, QStringList{QStringLiteral("p1")});
        QVERIFY(likes->isInFlight(postPath));
        p.clock->advance(500);
        runEvents();
        QVERIFY(probe.isDone());
        // The overlay can go because the item itself now holds the server's like; the two overlay
        // signals counted below are the setting and the clearing.
        QCOMPARE(likes->overlayValue(postPath), std::nullopt);
        QVERIFY(outboxEntries().isEmpty());
        QVERIFY(!likes->isInFlight(postPath));
        QCOMPARE(items.at(0).likedUids(), QStringList{uid});
        QCOMPARE(items.at(0).likeCount(), 1);
        QCOMPARE(overlaySpy.count(), 2);
        QVERIFY(errors.isEmpty());

        // Un-liking records no interest.
        tapPost();
        p.clock->advance(500);
        runEvents();
        QCOMPARE(sentWishes(), QList<bool>({true, false}));
        QCOMPARE(interestFor.size(), 1);
        QCOMPARE(items.at(0).likeCount(), 0);
    }

    void anItemThatIsNotLoadedIsLeftAlone()
    {
        const FeedItem stranger = post(QStringLiteral("elsewhere"), QStringLiteral("x"), 0);
        // A video with the id of a loaded post is another item.
        const FeedItem videoNamedLikeThePost = video(QStringLiteral("p1"), QStringLiteral("x"), 0);
        for (const FeedItem &item : {stranger, videoNamedLikeThePost}) {
            TaskProbe<void> probe(likes->toggleLike(item, uid));
            runEvents();
            QVERIFY(probe.isDone());
        }
        QVERIFY(likes->overlay().isEmpty());
        QVERIFY(!p.settings->value(LikeOutbox::keyFor(uid)).isValid());
        QVERIFY(p.functions->calls().isEmpty());
        QVERIFY(interestFor.isEmpty());
    }

    void transientFailuresAreRetriedAfter3And15And60SecondsThenWait()
    {
        p.functions->failNext(BackendCode::Unavailable, 4);
        tapPost();
        QCOMPARE(sentWishes().size(), 1);
        const qint64 waits[] = {3'000, 15'000, 60'000};
        for (int i = 0; i < 3; ++i) {
            // Each wait is tested from both sides: with i = 0 there is one call at 2,999 ms and a
            // second at 3,000. A wait starts when the attempt before it has failed, so the last
            // retry comes 78 seconds after the tap.
            p.clock->advance(waits[i] - 1);
            runEvents();
            QCOMPARE(sentWishes().size(), i + 1);
            p.clock->advance(1);
            runEvents();
            QCOMPARE(sentWishes().size(), i + 2);
        }
        // Stalled after the fourth attempt: the heart keeps the wish, the outbox keeps it queued.
        p.clock->advance(600'000);
        runEvents();
        QCOMPARE(sentWishes().size(), 4);
        QVERIFY(!likes->isInFlight(postPath));
        QCOMPARE(likes->overlayValue(postPath), std::optional<bool>(true));
        QCOMPARE(outboxEntries(), QStringList{QStringLiteral("posts|p1|1")});
        QVERIFY(errors.isEmpty());

        // A restart: a new state object replays the queue at the rider's next load.
        likes = makeLikes();
        QVERIFY(likes->overlay().isEmpty());
        // The delay keeps the answer back long enough to see that flushPendingLikes puts the
        // stored wish into the overlay.
        serverDelayMs = 1'000;
        likes->flushPendingLikes(uid);
        QCOMPARE(likes->overlayValue(postPath), std::optional<bool>(true));
        p.clock->advance(1'000);
        runEvents();
        QCOMPARE(sentWishes().size(), 5);
        QVERIFY(outboxEntries().isEmpty());
        QVERIFY(likes->overlay().isEmpty());
        QCOMPARE(items.at(0).likedUids(), QStringList{uid});
    }

    // A definitive code means that repeating the call is pointless, so the wish is dropped; the
    // others keep it. The code is passed as an int so that 99, which the client does not know, can
    // be cast to BackendCode.
    void failuresAreDefinitiveOrTransientByCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("definitive");
        QTest::newRow("permission denied") << int(BackendCode::PermissionDenied) << true;
        QTest::newRow("not found") << int(BackendCode::NotFound) << true;
        QTest::newRow("invalid argument") << int(BackendCode::InvalidArgument) << true;
        QTest::newRow("unauthenticated") << int(BackendCode::Unauthenticated) << true;
        QTest::newRow("failed precondition") << int(BackendCode::FailedPrecondition) << true;
        QTest::newRow("unavailable") << int(BackendCode::Unavailable) << false;
        QTest::newRow("internal") << int(BackendCode::Internal) << false;
        QTest::newRow("deadline exceeded") << int(BackendCode::DeadlineExceeded) << false;
        QTest::newRow("resource exhausted") << int(BackendCode::ResourceExhausted) << false;
        QTest::newRow("unknown") << int(BackendCode::Unknown) << false;
        QTest::newRow("a code the client does not know") << 99 << false;
    }
    void failuresAreDefinitiveOrTransientByCode()
    {
        QFETCH(int, code);
        QFETCH(bool, definitive);
        p.functions->failNext(BackendCode(code));
        tapPost();
        QCOMPARE(sentWishes().size(), 1);
        if (definitive) {
            QVERIFY(!likes->isInFlight(postPath));
            QCOMPARE(likes->overlayValue(postPath), std::nullopt);
            QVERIFY(outboxEntries().isEmpty());
            QCOMPARE(errors, QStringList{QStringLiteral("Like konnte nicht gespeichert werden.")});
        } else {
            QVERIFY(likes->isInFlight(postPath));
            QCOMPARE(likes->overlayValue(postPath), std::optional<bool>(true));
            QCOMPARE(outboxEntries(), QStringList{QStringLiteral("posts|p1|1")});
            QVERIFY(errors.isEmpty());
            p.clock->advance(3'000);
            runEvents();
            QCOMPARE(sentWishes().size(), 2);
            QVERIFY(outboxEntries().isEmpty());
        }
    }

    // A like refused under a block says why, in the rider's language, as a refused comment does; any
    // other refusal keeps the plain words.
    void aLikeRefusedUnderABlockSaysWhy_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QVariantMap>("details");
        QTest::addColumn<QString>("said");
        const QVariantMap blocked{{QStringLiteral("reason"), QStringLiteral("blocked")}};
        QTest::newRow("a block, German") << QStringLiteral("de") << blocked
                                         << QStringLiteral("Like konnte nicht gespeichert werden. Möglicherweise hat dich "
                                                           "die Person blockiert, die den Beitrag veröffentlicht hat.");
        QTest::newRow("a block, English") << QStringLiteral("en") << blocked
                                          << QStringLiteral("Could not save the like. The person who posted this may have "
                                                            "blocked you.");
        QTest::newRow("another refusal, English") << QStringLiteral("en") << QVariantMap()
                                                  << QStringLiteral("Could not save the like.");
    }

    void aLikeRefusedUnderABlockSaysWhy()
    {
        QFETCH(QString, language);
        QFETCH(QVariantMap, details);
        QFETCH(QString, said);
        // The language changes after FeedLikes was built, so the message has to be looked up when
        // the error is shown. Both kinds of refusal use the same code; only the reason in the
        // details selects the longer text.
        p.setLanguage(language);
        p.functions->failNext(BackendCode::PermissionDenied, 1, details);
        tapPost();
        QCOMPARE(errors, QStringList{said});
        QCOMPARE(likes->overlayValue(postPath), std::nullopt);
    }

    // The answer has a count but no likedUids. It cannot be applied, yet says nothing against the
    // like itself, so the wish is kept for a retry.
    void anUnusableAnswerIsTransient()
    {
        p.functions->setHandler(setFeedLike, LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                    return QVariant(QVariantMap{{QStringLiteral("likeCount"), qint64(1)}});
                                }));
        tapPost();
        QVERIFY(likes->isInFlight(postPath));
        QVERIFY(errors.isEmpty());
        QCOMPARE(outboxEntries(), QStringList{QStringLiteral("posts|p1|1")});
    }

    void aSecondTapWhileSendingIsSentAfterTheFirst()
    {
        serverDelayMs = 1'000;
        TaskProbe<void> first(likes->toggleLike(items.at(0), uid));
        TaskProbe<void> second(likes->toggleLike(items.at(0), uid));
        runEvents();
        QVERIFY(second.isDone()); // the running send takes the newest wish over
        QCOMPARE(likes->overlayValue(postPath), std::optional<bool>(false));
        QCOMPARE(outboxEntries(), QStringList{QStringLiteral("posts|p1|0")});
        // One call per path at a time: sent side by side, the like could arrive after the un-like
        // and win.
        QCOMPARE(sentWishes(), QList<bool>{true});

        p.clock->advance(1'000);
        runEvents();
        // The first answer reached the item; the newer wish goes out at once.
        QCOMPARE(items.at(0).likeCount(), 1);
        QCOMPARE(sentWishes(), QList<bool>({true, false}));
        QVERIFY(!first.isDone());
        p.clock->advance(1'000);
        runEvents();
        QVERIFY(first.isDone());
        QCOMPARE(items.at(0).likeCount(), 0);
        QVERIFY(likes->overlay().isEmpty());
        QVERIFY(outboxEntries().isEmpty());
        QVERIFY(!likes->isInFlight(postPath));
    }

    // A retry sends the wish as it stands when the wait ends, not the one that failed. The second
    // tap starts no call of its own, so the two calls are the failed like and the un-like.
    void aRetryPicksTheNewestWishUp()
    {
        p.functions->failNext(BackendCode::Unavailable);
        tapPost();
        tapPost(); // while waiting for the retry
        QCOMPARE(likes->overlayValue(postPath), std::optional<bool>(false));
        p.clock->advance(3'000);
        runEvents();
        QCOMPARE(sentWishes(), QList<bool>({true, false}));
        QVERIFY(likes->overlay().isEmpty());
        QVERIFY(outboxEntries().isEmpty());
    }

    void aWishWaitsWhenItsRiderSignedOutOrChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("signed out before the retry") << "signOut";
        QTest::newRow("signed out during the call, refused") << "signOutDuringCall";
        QTest::newRow("feed loaded by another rider") << "otherRider";
    }
    void aWishWaitsWhenItsRiderSignedOutOrChanged()
    {
        QFETCH(QString, change);
        if (change == QLatin1String("signOutDuringCall")) {
            serverDelayMs = 1'000;
            // Unauthenticated normally drops a wish. Here the rider signed out while the call was
            // open, so the refusal tells nothing about the like and the wish must stay.
            delayedRefusal = BackendCode::Unauthenticated;
            tapPost();
            p.auth->signOut();
            p.clock->advance(1'000);
            runEvents();
            QCOMPARE(sentWishes().size(), 1);
        } else {
            p.functions->failNext(BackendCode::Unavailable);
            tapPost();
            if (change == QLatin1String("signOut"))
                p.auth->signOut();
            else
                rider = QStringLiteral("someone-else");
            // This is the moment of the first retry, which must see that the rider is gone and end
            // without a call.
            p.clock->advance(3'000);
            runEvents();
            // Nothing reaches the server for a rider who is not signed in.
            QCOMPARE(sentWishes().size(), 1);
        }
        QVERIFY(!likes->isInFlight(postPath));
        QCOMPARE(outboxEntries(), QStringList{QStringLiteral("posts|p1|1")});
        QCOMPARE(likes->overlayValue(postPath), std::optional<bool>(true));
        QVERIFY(errors.isEmpty());

        // That rider's next load sends it.
        delayedRefusal.reset();
        serverDelayMs = 0;
        if (!p.auth->currentAccount())
            awaitTask(p.auth->signInWithPassword(QStringLiteral("rider@example.org"), QStringLiteral("secret-123")));
        rider = uid;
        likes->flushPendingLikes(uid);
        runEvents();
        QVERIFY(outboxEntries().isEmpty());
        QCOMPARE(serverLikes.value(postPath), QSet<QString>{uid});
    }

    // The second flush finds the path already being sent and must not add a call; the answer to
    // the first one clears the entry.
    void aReplayOfAPathInFlightIsDropped()
    {
        serverDelayMs = 1'000;
        LikeOutbox(*p.settings).put(uid, {QStringLiteral("posts"), QStringLiteral("p1"), true});
        likes->flushPendingLikes(uid);
        likes->flushPendingLikes(uid);
        runEvents();
        QCOMPARE(sentWishes().size(), 1);
        p.clock->advance(1'000);
        runEvents();
        QVERIFY(outboxEntries().isEmpty());
    }

    void aReplayRestoresEveryQueuedWishOfThatRiderOnly()
    {
        // Two good entries, one without separators and one with an empty id. The bad ones are
        // passed over, neither sent nor removed.
        p.settings->setValue(LikeOutbox::keyFor(uid),
                             QStringList{"posts|p1|1", "garbage", "shorts|v1|0", "shorts||1"});
        p.settings->setValue(LikeOutbox::keyFor(QStringLiteral("other")), QStringList{"posts|p1|0"});
        serverDelayMs = 1'000;
        likes->flushPendingLikes(uid);
        QCOMPARE(likes->overlay(), (QHash<QString, bool>{{postPath, true}, {QStringLiteral("shorts/v1"), false}}));
        p.clock->advance(1'000);
        runEvents();
        QCOMPARE(sentWishes(), QList<bool>({true, false}));
        QCOMPARE(outboxEntries(), QStringList({"garbage", "shorts||1"}));
        QCOMPARE(p.settings->textList(LikeOutbox::keyFor(QStringLiteral("other"))), QStringList{"posts|p1|0"});
    }

    // The entry outlives the object, so the wish is not lost with the retry and a later flush can
    // send it.
    void destroyingTheStateEndsItsRetries()
    {
        p.functions->failNext(BackendCode::Unavailable);
        tapPost();
        likes.reset();
        runEvents();
        p.clock->advance(3'000);
        runEvents();
        QCOMPARE(sentWishes().size(), 1);
        QCOMPARE(outboxEntries(), QStringList{QStringLiteral("posts|p1|1")});
    }

private:
    // The parameters are taken by value because a coroutine then keeps them in its own frame;
    // references to the caller's request and context could dangle after the sleep.
    static QCoro::Task<QVariant> answerLater(FeedLikesTest *test, QVariantMap request, CallContext context)
    {
        if (test->serverDelayMs > 0)
            co_await Platform::current().clock().sleep(test->serverDelayMs);
        if (test->delayedRefusal)
            throw BackendError(ErrorDomain::functions, *test->delayedRefusal, QStringLiteral("refused"));
        co_return test->answerLike(request, context);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(FeedLikesTest)
#include "tst_feed_likes.moc"
