/*
 * Checks the search model by typing queries, moving the test clock past the debounce and comparing
 * what reached the server function with what the rows show. The function is replaced by a handler
 * that builds its answer from the query, so a row's id tells which query filled it. Answers can be
 * set per query or held back on the clock, which makes overlapping searches repeatable. Opening a
 * hit is checked through the signals it emits, with items stored for it to read.
 */
#include "FeedSearchModel.h"
#include "ScreenFixtures.h"
#include "TestRunner.h"

#include "Platform.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace screenfixtures;

namespace {

// Builds one row in the shape the server sends, as a map with string keys, so that the tests also
// go through the parsing into FeedSearchHit.
QVariantMap hit(const QString &collection, const QString &id)
{
    return {{QStringLiteral("collection"), collection},
            {QStringLiteral("id"), id},
            {QStringLiteral("title"), QStringLiteral("Titel ") + id},
            {QStringLiteral("username"), QStringLiteral("mara")}};
}

QVariantMap answer(const QVariantList &rows)
{
    return {{QStringLiteral("results"), rows}};
}

// A coroutine, so the reply is taken by value and kept in its frame while it sleeps; the clock is
// a bare pointer and has to outlive the wait. The sleep ends only when a test advances the clock.
// A delay of zero or less answers without sleeping.
QCoro::Task<QVariant> answerAfter(Clock *clock, qint64 delayMs, QVariantMap reply)
{
    if (delayMs > 0)
        co_await clock->sleep(delayMs);
    co_return reply;
}

} // namespace

// The search sheet: when a query is sent and what is sent, which answer fills the rows, and what a
// row opens.
class FeedSearchModelTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    std::unique_ptr<FeedSearchModel> model;
    // The answer of "searchCommunityFeed" for each query; a query not listed answers one post row.
    QHash<QString, QVariantMap> answers;
    // A query whose answer the server holds back until the clock passes `lateUntil`.
    QString lateQuery;
    // A point in time on the test clock, not a duration. The handler subtracts the current time
    // when the call arrives.
    qint64 lateUntil = 0;

    // Read from the recorded calls and not from the model, so it shows exactly what was sent,
    // spaces included.
    QStringList sentQueries() const
    {
        QStringList queries;
        for (const RecordedCall &call : p.functions->callsTo(QStringLiteral("searchCommunityFeed")))
            queries.append(call.data.value(QStringLiteral("query")).toString());
        return queries;
    }

    QStringList rowIds() const
    {
        QStringList ids;
        for (const FeedSearchHit &row : model->results()->rows())
            ids.append(row.id);
        return ids;
    }

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        registerFunctions(p);
        signInRider(p);
        answers.clear();
        lateQuery.clear();
        TestClock *clock = p.clock;
        p.functions->setHandler(
            QStringLiteral("searchCommunityFeed"),
            LocalFunctions::Handler([this, clock](QVariantMap request, CallContext) {
                const QString query = request.value(QStringLiteral("query")).toString();
                // Without a prepared answer the trimmed query becomes the id of a single post row:
                // "roller" answers a row with the id "roller".
                const QVariantMap reply = answers.value(query, answer({hit(QStringLiteral("posts"), query.trimmed())}));
                return answerAfter(clock, query == lateQuery ? lateUntil - clock->nowMs() : 0, reply);
            }));
        model = std::make_unique<FeedSearchModel>();
        // The tester watches the rows' model through every case and fails the test when its
        // signals and contents disagree. Its parent is the model, so both go together.
        new QAbstractItemModelTester(model->results(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     model.get());
    }

    void cleanup()
    {
        // The model goes first. Advancing by 10000 ms then wakes an answer still held back, and
        // settling lets it finish while the platform is installed.
        model.reset();
        p.clock->advance(10'000);
        settle();
        Platform::uninstall();
    }

    void aQueryIsSentAfterTheWait()
    {
        model->setQuery(QStringLiteral("roller"));
        p.clock->advance(FeedSearchModel::debounceMs - 1);
        // Settling before the negative check gives a query sent too early the chance to show up.
        // One more millisecond completes the wait and sends it.
        settle();
        QCOMPARE(sentQueries(), QStringList());
        p.clock->advance(1);
        QVERIFY(waitFor([&] { return !model->busy() && model->results()->count() == 1; }));
        QCOMPARE(sentQueries(), QStringList{QStringLiteral("roller")});
        QCOMPARE(rowIds(), QStringList{QStringLiteral("roller")});
    }

    void textTypedWithinTheWaitIsNeverSent()
    {
        model->setQuery(QStringLiteral("ro"));
        // Each change restarts the wait. The pauses of 300 ms have to stay shorter than
        // debounceMs, or "ro" would be sent before "rol" replaced it; in total 600 ms pass before
        // the last change.
        p.clock->advance(300);
        model->setQuery(QStringLiteral("rol"));
        p.clock->advance(300);
        model->setQuery(QStringLiteral("roll"));
        p.clock->advance(FeedSearchModel::debounceMs);
        QVERIFY(waitFor([&] { return !model->busy() && model->results()->count() == 1; }));
        QCOMPARE(sentQueries(), QStringList{QStringLiteral("roll")});
    }

    void shortQueriesSendNothingAndEmptyTheRows_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("one character") << "a";
        QTest::newRow("one character between spaces") << "  a\t ";
        QTest::newRow("cleared") << "";
        // The string holds two QChars, a letter and a combining accent, but a reader sees one
        // character. Counting by size() would let it through as long enough.
        QTest::newRow("one character of two code points") << "e\u0301";
    }

    void shortQueriesSendNothingAndEmptyTheRows()
    {
        QFETCH(QString, query);
        // A proper search comes first, so that there is a row to empty and exactly one recorded
        // call to compare with at the end.
        model->setQuery(QStringLiteral("roller"));
        p.clock->advance(FeedSearchModel::debounceMs);
        QVERIFY(waitFor([&] { return model->results()->count() == 1; }));
        model->setQuery(query);
        // The rows go at once, without waiting for the debounce, and the line for no results stays
        // away because nothing was searched.
        QCOMPARE(model->results()->count(), 0);
        QVERIFY(!model->showsNoResults());
        p.clock->advance(FeedSearchModel::debounceMs);
        settle();
        QCOMPARE(sentQueries().size(), 1);
    }

    void theFirst80CharactersAreSentAsTyped()
    {
        // Two leading spaces, then 100 characters of which every fifth is two code points.
        QString typed = QStringLiteral("  ");
        for (int i = 0; i < 100; ++i)
            typed += i % 5 == 0 ? QStringLiteral("e\u0301") : QStringLiteral("x");
        model->setQuery(typed);
        p.clock->advance(FeedSearchModel::debounceMs);
        QVERIFY(waitFor([&] { return !sentQueries().isEmpty(); }));
        const QString sent = sentQueries().constFirst();
        QVERIFY(sent.startsWith(QStringLiteral("  e\u0301x")));
        // 80 characters as a reader counts them: the two spaces and 78 of the typed ones.
        QString expected = QStringLiteral("  ");
        // The 78 characters contain 16 accented ones (0, 5, up to 75), so the expected text has 2
        // + 78 + 16 = 96 QChars. Cutting at 80 QChars instead would stop after only 67 characters.
        for (int i = 0; i < 78; ++i)
            expected += i % 5 == 0 ? QStringLiteral("e\u0301") : QStringLiteral("x");
        QCOMPARE(sent, expected);
    }

    void aLateAnswerOfAnOlderQueryIsDropped()
    {
        lateQuery = QStringLiteral("old");
        // The old query is sent after debounceMs and is then held for another 5000 ms. The new one
        // is sent after a further debounceMs, which has to be shorter than those 5000 ms for the
        // answers to arrive in the wrong order.
        lateUntil = p.clock->nowMs() + FeedSearchModel::debounceMs + 5'000;
        model->setQuery(QStringLiteral("old"));
        p.clock->advance(FeedSearchModel::debounceMs);
        QVERIFY(waitFor([&] { return sentQueries().size() == 1; }));
        QVERIFY(model->busy());
        model->setQuery(QStringLiteral("new"));
        p.clock->advance(FeedSearchModel::debounceMs);
        QVERIFY(waitFor([&] { return rowIds() == QStringList{QStringLiteral("new")}; }));
        // This takes the clock past lateUntil, so the old answer does arrive. It may neither
        // replace the rows nor leave the model busy.
        p.clock->advance(5'000);
        settle();
        QCOMPARE(rowIds(), QStringList{QStringLiteral("new")});
        QVERIFY(!model->busy());
    }

    void anEmptyAnswerShowsNoResults()
    {
        answers.insert(QStringLiteral("zz"), answer({}));
        model->setQuery(QStringLiteral("zz"));
        // The rows are already empty here, but no answer has come yet, so an empty list alone must
        // not count as no results.
        QVERIFY(!model->showsNoResults()); // waiting
        p.clock->advance(FeedSearchModel::debounceMs);
        QVERIFY(waitFor([&] { return model->showsNoResults(); }));
    }

    void aFailedSearchShowsItsErrorAndKeepsTheRows()
    {
        model->setQuery(QStringLiteral("roller"));
        p.clock->advance(FeedSearchModel::debounceMs);
        QVERIFY(waitFor([&] { return model->results()->count() == 1; }));
        p.setLanguage(QStringLiteral("en"));
        // The failure is used up by the next call, so the first search has filled its row before
        // and the later one for "zz" succeeds again.
        p.functions->failNext(BackendCode::Unavailable);
        model->setQuery(QStringLiteral("rollers"));
        p.clock->advance(FeedSearchModel::debounceMs);
        QVERIFY(waitFor([&] { return !model->message().isEmpty(); }));
        QCOMPARE(model->message(),
                 QStringLiteral("Search is unavailable. The new server version and search index are required."));
        QCOMPARE(rowIds(), QStringList{QStringLiteral("roller")});
        QVERIFY(!model->busy());
        // The empty-result line waits for the toast to go.
        answers.insert(QStringLiteral("zz"), answer({}));
        model->setQuery(QStringLiteral("zz"));
        p.clock->advance(FeedSearchModel::debounceMs);
        QVERIFY(waitFor([&] { return model->results()->count() == 0 && !model->busy(); }));
        QVERIFY(!model->showsNoResults());
        // The message outlives the later successful search. Clearing it is enough to show the line
        // for no results; no further query is needed.
        model->setMessage({});
        QVERIFY(model->showsNoResults());
    }

    void rowsWithBadIdsAreDroppedAlone()
    {
        // Two of the seven entries survive. A slash would add segments to a path such as posts/p1,
        // an empty id names nothing, 161 characters are too many, and the last entry is not a map.
        // One bad entry must not cost the others.
        const QVariantMap reply = answer({hit("posts", "ok"), hit("posts", "../users/x"), hit("users", ""),
                                          hit("shorts", "a/b"), hit("shorts", QString(161, QLatin1Char('a'))),
                                          hit("users", "mara"), QStringLiteral("no dictionary")});
        const QList<FeedSearchHit> rows = FeedSearchHit::rowsOf(reply);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).id, QStringLiteral("ok"));
        QCOMPARE(rows.at(1).collection, QStringLiteral("users"));
        // An answer of the wrong shape gives an empty list and no error, whether "results" is not
        // a list or there is no map at all.
        QVERIFY(FeedSearchHit::rowsOf(QVariantMap{{"results", "nope"}}).isEmpty());
        QVERIFY(FeedSearchHit::rowsOf(QVariant()).isEmpty());
    }

    void kindsOfRows()
    {
        p.setLanguage(QStringLiteral("en"));
        QCOMPARE((FeedSearchHit{"users", "a", {}, {}}.kindLabel()), QStringLiteral("Rider"));
        QCOMPARE((FeedSearchHit{"shorts", "a", {}, {}}.kindLabel()), QStringLiteral("Video"));
        QCOMPARE((FeedSearchHit{"posts", "a", {}, {}}.kindLabel()), QStringLiteral("Post"));
        // An unknown collection falls back to the label and symbol of a post, although opening
        // such a row does nothing.
        QCOMPARE((FeedSearchHit{"groups", "a", {}, {}}.kindLabel()), QStringLiteral("Post"));
        QCOMPARE((FeedSearchHit{"groups", "a", {}, {}}.symbol()), QStringLiteral("text.bubble.fill"));
    }

    void openingARow_data()
    {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("a post is read and handed over") << "posts" << "p1" << true;
        QTest::newRow("a short video is read and handed over") << "shorts" << "s1" << true;
        QTest::newRow("a hidden post is not opened") << "posts" << "hidden" << false;
        QTest::newRow("a missing post is not opened") << "posts" << "gone" << false;
        // The id is that of a stored post, so it is the collection alone that keeps this row from
        // opening.
        QTest::newRow("another kind does nothing") << "groups" << "p1" << false;
    }

    void openingARow()
    {
        QFETCH(QString, collection);
        QFETCH(QString, id);
        QFETCH(bool, handedOver);
        storePost(p, QStringLiteral("p1"), 1, QStringLiteral("mara"));
        storeShort(p, QStringLiteral("s1"), 1, QStringLiteral("mara"));
        storePost(p, QStringLiteral("hidden"), 1, QStringLiteral("mara"), {{"isHiddenByModerator", true}});
        QSignalSpy items(model.get(), &FeedSearchModel::itemChosen);
        QSignalSpy closes(model.get(), &FeedSearchModel::closeRequested);
        // The hit is passed in directly, so no query or rows are needed. When nothing is handed
        // over, the sheet is not asked to close and no message appears.
        TaskProbe<void> open(model->open({collection, id, {}, {}}));
        QVERIFY(open.waitDone());
        QCOMPARE(items.count(), handedOver ? 1 : 0);
        QCOMPARE(closes.count(), handedOver ? 1 : 0);
        QVERIFY(!model->busy());
        QCOMPARE(model->message(), QString());
        if (handedOver) {
            const FeedItem item = items.at(0).at(0).value<FeedItem>();
            QCOMPARE(item.id(), id);
            QCOMPARE(item.isVideo(), collection == QStringLiteral("shorts"));
        }
    }

    void aRiderRowIsHandedOverWithoutReading()
    {
        answers.insert(QStringLiteral("ma"), answer({hit("users", "mara")}));
        // Two characters are already enough for a search, while the short queries above stop at
        // one.
        model->setQuery(QStringLiteral("ma"));
        p.clock->advance(FeedSearchModel::debounceMs);
        QVERIFY(waitFor([&] { return model->results()->count() == 1 && !model->busy(); }));
        QSignalSpy users(model.get(), &FeedSearchModel::userChosen);
        QSignalSpy closes(model.get(), &FeedSearchModel::closeRequested);
        // Both signals have arrived when openRow() returns, because a rider's id is all the
        // profile needs. Posts and shorts are read first and take a task.
        model->openRow(0);
        QCOMPARE(users.count(), 1);
        QCOMPARE(users.at(0).at(0).toString(), QStringLiteral("mara"));
        QCOMPARE(closes.count(), 1);
        QVERIFY(!model->busy());
    }
};

QUILLMERE_TEST_MAIN(FeedSearchModelTest)
#include "FeedSearchModelTest.moc"
