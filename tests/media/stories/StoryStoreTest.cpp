/*
 * Exercises the story store from picking a picture to the request, the reload and the error text.
 * The embedded functions are registered first, then single ones are replaced by scripted answers
 * or made to fail once. A test starts an operation on a store of its own and checks stories,
 * selection, error and busy flag together with the recorded calls. Pictures are decoded on real
 * threads, while delays in answers and photo sources run on the test clock, so tests wait for the
 * first and advance the second.
 */
#include "StoryFixtures.h"
#include "stories/StoryStore.h"
#include "TestRunner.h"

#include "Platform.h"
#include "pickers/PickedPhoto.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace storyfixtures;

namespace {

// The answer is a by-value parameter and so lives in the coroutine through the sleep. Nothing
// comes back until the test advances the clock by `ms`.
QCoro::Task<QVariant> answerAfter(Clock *clock, qint64 ms, QVariant answer)
{
    co_await clock->sleep(ms);
    co_return answer;
}

// Reads size and format out of the bytes themselves, so a wrong encoding cannot hide behind a
// name. `format` is filled by the call and must be read after it.
QSize jpegSize(const QByteArray &jpeg, QByteArray *format)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    *format = reader.format();
    return reader.size();
}

// The dereference counts on storyEntry() building an entry that fromAnswer() accepts.
RideStory story(const QString &id, qint64 expires)
{
    return *RideStory::fromAnswer(storyEntry(id, QStringLiteral("mara"), expires));
}

} // namespace

// The story store: publishing (downscaled, bounded, one at a time, only with an account), deleting,
// reporting and moving through the live stories.
class StoryStoreTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    // The uid of the rider created in init(), who is signed in when a test starts.
    QString me;
    QTemporaryDir files;
    // The English text, which holds only while the platform's language is "en", as init() sets it.
    const QString publishText = QStringLiteral("Could not publish story. Check your connection and daily limit (10).");

    qint64 now() const { return p.clock->nowMs(); }

    void answerPublish()
    {
        p.functions->setHandler(QStringLiteral("publishStory"),
                                LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                    return QVariant(QVariantMap{{QStringLiteral("ok"), true}});
                                }));
    }

    // Keeps the store busy for one second of the test clock: the answer waits until the test
    // advances it.
    void answerSlowly(const QString &name)
    {
        Clock *clock = p.clock;
        p.functions->setHandler(name, LocalFunctions::Handler([clock](QVariantMap, CallContext) {
                                    return answerAfter(clock, 1'000, QVariantMap{{QStringLiteral("ok"), true}});
                                }));
    }

    // Runs one publish to its end. A failing check in here leaves only this helper; the test
    // itself goes on.
    void publish(StoryStore &store, const QUrl &picture)
    {
        TaskProbe<void> probe(store.publish(picture));
        // The picture is decoded on a worker thread, which a busy machine may keep waiting.
        QVERIFY(probe.waitDone(30'000));
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(files.isValid());
        p = TestPlatform::install();
        p.setLanguage(QStringLiteral("en"));
        // Has to come before answerList(), which puts an empty list in place of the registered
        // "listStories". Tests that need other answers replace them in the same way.
        registerFunctions(p);
        me = createRider(p, QStringLiteral("lena"));
        answerList(p, {});
    }

    void cleanup()
    {
        settle();
        Platform::uninstall();
    }

    void publishSendsTheDownscaledJpeg_data()
    {
        QTest::addColumn<QSize>("picked");
        QTest::addColumn<QSize>("sent");
        // The longer side is limited to 1600 and the shape is kept: 3200 x 1000 is scaled by 1600
        // / 3200, giving 1600 x 500. Pictures at or below the limit are not scaled, so 640 x 480
        // is not enlarged.
        QTest::newRow("twice the limit wide is halved") << QSize(3200, 1000) << QSize(1600, 500);
        QTest::newRow("twice the limit tall is halved") << QSize(1000, 3200) << QSize(500, 1600);
        QTest::newRow("at the limit keeps its size") << QSize(1600, 900) << QSize(1600, 900);
        QTest::newRow("small keeps its size") << QSize(640, 480) << QSize(640, 480);
    }

    void publishSendsTheDownscaledJpeg()
    {
        QFETCH(QSize, picked);
        QFETCH(QSize, sent);
        answerPublish();
        StoryStore store;
        publish(store, writePicture(files, QStringLiteral("picked.png"), picked));

        const QList<RecordedCall> calls = p.functions->callsTo(QStringLiteral("publishStory"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().data.value(QStringLiteral("expectedUid")).toString(), me);
        // Undoes the Base64 text of the request to get back the picture that was sent.
        const QByteArray jpeg =
            QByteArray::fromBase64(calls.first().data.value(QStringLiteral("imageBase64")).toString().toLatin1());
        QByteArray format;
        // Must come before the check of `format`, which this call fills in.
        QCOMPARE(jpegSize(jpeg, &format), sent);
        QCOMPARE(format, QByteArray("jpeg"));
        QVERIFY(!store.busy());
        QVERIFY(!store.error());
    }

    void aPublishReloadsBeforeItEndsAndKeepsAnEarlierFailure()
    {
        answerPublish();
        StoryStore store;
        // Leaves an error behind on purpose, so that the later success can show that it does not
        // clear it.
        publish(store, QUrl::fromLocalFile(files.filePath(QStringLiteral("missing.png"))));
        QCOMPARE(store.error(), std::optional<QString>(publishText));

        answerList(p, {storyEntry(QStringLiteral("new"), me, now() + hourMs)});
        // Stays -1 if the store never reports itself idle, which a count of 0 could not tell apart
        // from a missing reload.
        int listedWhenDone = -1;
        // The signal comes when busy goes up and again when it goes down; only the second is
        // looked at. The calls are counted at that moment, so a reload started afterwards would be
        // missed and fail the test.
        connect(&store, &StoryStore::busyChanged, this, [&] {
            if (!store.busy())
                listedWhenDone = int(p.functions->callsTo(QStringLiteral("listStories")).size());
        });
        publish(store, writePicture(files, QStringLiteral("ok.png"), QSize(40, 30)));
        // The count covers both publishes, so it also shows that the failed one did not reload.
        QCOMPARE(listedWhenDone, 1);
        QCOMPARE(store.stories().size(), 1);
        QCOMPARE(store.error(), std::optional<QString>(publishText));
    }

    void unusablePicturesGiveThePublishTextAndSendNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not a picture") << QStringLiteral("text");
        QTest::newRow("no such file") << QStringLiteral("missing");
        QTest::newRow("not a local file") << QStringLiteral("remote");
    }

    void unusablePicturesGiveThePublishTextAndSendNothing()
    {
        QFETCH(QString, kind);
        answerPublish();
        QUrl picked;
        if (kind == QStringLiteral("text")) {
            // Named like a picture but holding text, so the content has to decide. The file object
            // ends with this block, which writes out its buffer before the store reads the file.
            QFile file(files.filePath(QStringLiteral("notes.png")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("these are no pixels");
            picked = QUrl::fromLocalFile(file.fileName());
        } else if (kind == QStringLiteral("missing")) {
            picked = QUrl::fromLocalFile(files.filePath(QStringLiteral("gone.png")));
        } else {
            picked = QUrl(QStringLiteral("https://files.example/picture.png"));
        }
        StoryStore store;
        QSignalSpy busy(&store, &StoryStore::busyChanged);
        publish(store, picked);
        QCOMPARE(store.error(), std::optional<QString>(publishText));
        QVERIFY(!store.busy());
        // Busy goes up and comes down again for a picture that cannot be used, just as for a good
        // one.
        QCOMPARE(busy.count(), 2);
        QCOMPARE(p.functions->callsTo(QStringLiteral("publishStory")).size(), 0);
    }

    void aRefusedPublishGivesThePublishText()
    {
        // Replaces the "en" of init(), to show that the error text follows the language of the
        // platform.
        p.setLanguage(QStringLiteral("de"));
        // Hits the next function call, which is the publish itself, since the picture is prepared
        // without one.
        p.functions->failNext(BackendCode::ResourceExhausted);
        StoryStore store;
        publish(store, writePicture(files, QStringLiteral("ok.png"), QSize(40, 30)));
        QCOMPARE(store.error(), std::optional<QString>(QStringLiteral(
                                    "Story konnte nicht veröffentlicht werden. Prüfe die Verbindung und dein Tageslimit (10).")));
        // After a refusal nothing new can be listed, so the store skips the reload.
        QCOMPARE(p.functions->callsTo(QStringLiteral("listStories")).size(), 0);
        QVERIFY(!store.busy());
    }

    void operationsWhileBusyAreDroppedWithoutAWord()
    {
        answerSlowly(QStringLiteral("publishStory"));
        answerSlowly(QStringLiteral("deleteStory"));
        StoryStore store;
        const QUrl picture = writePicture(files, QStringLiteral("ok.png"), QSize(40, 30));
        TaskProbe<void> first(store.publish(picture));
        // Waits until the request is out, and with it the decoding done. Advancing the clock
        // before that would pass before the answer's delay began and leave the first publish
        // hanging.
        QVERIFY(waitFor([&] { return p.functions->callsTo(QStringLiteral("publishStory")).size() == 1; }));
        QVERIFY(store.busy());

        TaskProbe<void> second(store.publish(picture));
        TaskProbe<void> removal(store.remove(story(QStringLiteral("a"), now() + hourMs)));
        TaskProbe<void> report(store.report(story(QStringLiteral("a"), now() + hourMs), QStringLiteral("Spam")));
        // No event loop turn lies between the calls and this check: a dropped operation ends
        // within its own call.
        QVERIFY(second.isDone() && removal.isDone() && report.isDone());

        p.clock->advance(1'000);
        QVERIFY(first.waitDone(30'000));
        QCOMPARE(p.functions->callsTo(QStringLiteral("publishStory")).size(), 1);
        // A removal that got through would show up here, as a call is recorded before its slow
        // answer comes.
        QCOMPARE(p.functions->callsTo(QStringLiteral("deleteStory")).size(), 0);
        QCOMPARE(p.functions->callsTo(QStringLiteral("submitContentReport")).size(), 0);
        QVERIFY(!store.error());
        QVERIFY(!store.busy());
    }

    void aPictureStillLoadingHoldsTheStoreBusy()
    {
        answerPublish();
        // A real PNG is written and read back, so that the photo source can hand out bytes that
        // decode.
        QFile written(writePicture(files, QStringLiteral("slow.png"), QSize(40, 30)).toLocalFile());
        QVERIFY(written.open(QIODevice::ReadOnly));
        auto photos = std::make_unique<FixturePhotoSource>(QByteArray());
        // The source answers for this address after 800 ms of the test clock; no file has to exist
        // there.
        photos->setPhoto(QUrl(QStringLiteral("file:///slow.png")), written.readAll(), 800);
        PhotoPicker::current().setSource(std::move(photos));
        StoryStore store;
        TaskProbe<void> first(store.publish(QUrl(QStringLiteral("file:///slow.png"))));
        // Busy is already up while the picture is loading, long before a request exists. That is
        // what turns the second publish away.
        QVERIFY(store.busy());
        TaskProbe<void> second(store.publish(QUrl(QStringLiteral("file:///slow.png"))));
        QVERIFY(second.isDone());
        p.clock->advance(800);
        QVERIFY(first.waitDone(30'000));
        QCOMPARE(p.functions->callsTo(QStringLiteral("publishStory")).size(), 1);
        // The cast holds because the source was set above. One read means that the dropped publish
        // did not even ask for the picture.
        QCOMPARE(static_cast<FixturePhotoSource &>(PhotoPicker::current().source()).reads(), 1);
        QVERIFY(!store.error());
    }

    void withoutAnAccountPublishingDoesNothing()
    {
        answerPublish();
        p.auth->signOut();
        StoryStore store;
        QSignalSpy busy(&store, &StoryStore::busyChanged);
        publish(store, writePicture(files, QStringLiteral("ok.png"), QSize(40, 30)));
        // Not a single change: the store gives up before it goes busy, and it leaves no error
        // either.
        QCOMPARE(busy.count(), 0);
        QVERIFY(!store.error());
        // Counts the calls to all functions, so a reload is ruled out along with the publish.
        QCOMPARE(p.functions->calls().size(), 0);
    }

    void deletingRemovesEveryCopyAndDoesNotReload()
    {
        p.functions->setHandler(QStringLiteral("deleteStory"), LocalFunctions::PlainHandler(
                                                                   [](const QVariantMap &, const CallContext &) { return QVariant(); }));
        StoryStore store;
        const RideStory a = story(QStringLiteral("a"), now() + hourMs);
        const RideStory b = story(QStringLiteral("b"), now() + hourMs);
        // "a" is listed twice; removing only the first match would leave [b, a].
        store.setStories({a, b, a});
        store.setSelected(a);
        awaitTask(store.remove(a));
        QCOMPARE(store.stories(), QList<RideStory>({b}));
        QVERIFY(!store.selected());
        // The store edits its own list after a delete and does not ask the server for a new one.
        QCOMPARE(p.functions->callsTo(QStringLiteral("listStories")).size(), 0);
    }

    void aFailedDeleteKeepsTheStoryOpen()
    {
        p.functions->failNext(BackendCode::PermissionDenied);
        StoryStore store;
        const RideStory a = story(QStringLiteral("a"), now() + hourMs);
        store.setStories({a});
        store.setSelected(a);
        awaitTask(store.remove(a));
        QCOMPARE(store.stories(), QList<RideStory>({a}));
        QCOMPARE(store.selected(), std::optional<RideStory>(a));
        QCOMPARE(store.error(), std::optional<QString>(QStringLiteral("Could not delete story.")));
        QVERIFY(!store.busy());
    }

    void reportingClosesTheStoryAndThenReloads()
    {
        StoryStore store;
        const RideStory a = story(QStringLiteral("a"), now() + hourMs);
        store.setStories({a});
        store.setSelected(a);
        // Starts as true, so the check below also fails if no reload takes place.
        bool openWhenListed = true;
        // The handler refers to locals of this test, which works because each report is awaited
        // before they go away.
        p.functions->setHandler(QStringLiteral("listStories"),
                                LocalFunctions::PlainHandler([&](const QVariantMap &, const CallContext &) {
                                    // Looks at the selection in the middle of the report, at the
                                    // moment the reload asks for the list. The story has to be
                                    // closed by then, not just at the end.
                                    openWhenListed = store.selected().has_value();
                                    return QVariant(QVariantMap{{QStringLiteral("stories"), QVariantList()}});
                                }));
        awaitTask(store.report(a, QStringLiteral("Spam")));
        QVERIFY(!openWhenListed);
        QVERIFY(store.stories().isEmpty());
        QVERIFY(!store.busy());

        // A failed report leaves the story open and says so.
        store.setStories({a});
        store.setSelected(a);
        p.functions->failNext(BackendCode::Unavailable);
        awaitTask(store.report(a, QStringLiteral("Spam")));
        QCOMPARE(store.selected(), std::optional<RideStory>(a));
        QCOMPARE(store.error(), std::optional<QString>(QStringLiteral("Could not report story.")));
    }

    void aReloadThatWasCancelledIsDropped()
    {
        const QVariantMap answer{
            {QStringLiteral("stories"), QVariantList{storyEntry(QStringLiteral("a"), QStringLiteral("mara"), now() + hourMs)}}};
        Clock *clock = p.clock;
        p.functions->setHandler(QStringLiteral("listStories"), LocalFunctions::Handler([clock, answer](QVariantMap, CallContext) {
                                    return answerAfter(clock, 1'000, answer);
                                }));
        StoryStore store;
        CancellationSource source;
        TaskProbe<void> reload(store.refresh(source.token()));
        // Cancelled while the answer is still a second away. The task runs on to its end once the
        // clock moves, but the story in the answer must not reach the list.
        source.cancel();
        p.clock->advance(1'000);
        QVERIFY(reload.waitDone());
        QVERIFY(store.stories().isEmpty());

        // A failed reload is silent: unlike publishing, deleting and reporting, it sets no error.
        p.functions->failNext(BackendCode::Unavailable);
        awaitTask(store.refresh());
        QVERIFY(store.stories().isEmpty());
        QVERIFY(!store.error());
    }

    void advanceMovesThroughLiveStoriesOnly_data()
    {
        // Stories "a" and "c" live, "b" expired between them.
        QTest::addColumn<QString>("selected");
        // The step counts in live stories, here [a, c]: from "a" one forward is "c", and from "c"
        // one forward is past the end, which closes. An empty result stands for no selection.
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("result");
        QTest::newRow("next skips the expired story") << QStringLiteral("a") << 1 << QStringLiteral("c");
        QTest::newRow("previous skips the expired story") << QStringLiteral("c") << -1 << QStringLiteral("a");
        QTest::newRow("next on the last live story closes") << QStringLiteral("c") << 1 << QString();
        QTest::newRow("previous on the first live story closes") << QStringLiteral("a") << -1 << QString();
        QTest::newRow("any step from an expired story closes") << QStringLiteral("b") << 1 << QString();
        QTest::newRow("a story no longer listed closes") << QStringLiteral("gone") << 1 << QString();
        QTest::newRow("nothing selected stays closed") << QString() << 1 << QString();
    }

    void advanceMovesThroughLiveStoriesOnly()
    {
        QFETCH(QString, selected);
        QFETCH(int, step);
        QFETCH(QString, result);
        StoryStore store;
        // The edges of "live": "b" expires exactly now and is out, "c" has one millisecond left
        // and is in. This holds only while the clock stands still, so nothing here may advance it.
        const QList<RideStory> stories{story(QStringLiteral("a"), now() + hourMs), story(QStringLiteral("b"), now()),
                                       story(QStringLiteral("c"), now() + 1)};
        store.setStories(stories);
        // The selected "c" is built with an expiry an hour away while the listed one has 1 ms, so
        // the step has to find its place although the two differ.
        if (!selected.isEmpty())
            store.setSelected(story(selected, now() + (selected == QStringLiteral("b") ? 0 : hourMs)));
        store.advance(step);
        QCOMPARE(store.selected() ? store.selected()->id : QString(), result);
    }
};

QUILLMERE_TEST_MAIN(StoryStoreTest)
#include "StoryStoreTest.moc"
