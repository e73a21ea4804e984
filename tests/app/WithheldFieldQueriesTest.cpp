#include "AccessFixture.h"
#include "TestRunner.h"

#include "backend/DocumentDatabase.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QTest>

#include <functional>

using namespace accessfixture;

namespace {

// Where the stored fields lie that readers are not shown.
const QString outsidePicture = QStringLiteral("https://tracker.example/pixel.jpg");
constexpr double anaLat = 48.1372110;
constexpr double anaLng = 11.5754890;
constexpr double cyLat = 52.5200066;
constexpr double cyLng = 13.4049540;
// When ana shared her position in the group.
constexpr qint64 anaSharedAt = 7'000;

QString conversationOf(const QString &a, const QString &b)
{
    return QStringLiteral("conversations/") + (a < b ? a + u'_' + b : b + u'_' + a);
}

QVariantMap positionOf(const QString &sender, double lat, double lng, qint64 at)
{
    return {{"senderUid", sender},
            {"text", QString()},
            {"createdAtEpochMillis", at},
            {"location", QVariantMap{{"lat", lat}, {"lng", lng}}}};
}

void storeWithheld(TestPlatform &platform, const QString &path, const QVariantMap &data)
{
    awaitTask(platform.database->set(DocumentPath::parse(path), data));
}

// The fixture (ana blocked cy) with what the rules withhold from readers: in the chat of ana and cy
// and in the group "crew" of ana, ben and cy each of the two shared a position before the block; ana's
// post "p2" keeps an outside picture and her post "p4", short "s2" and comment "c2" an outside author
// picture from before the writes were held to the stores' addresses; ben's record an outside banner.
Riders installWithheldFixture(TestPlatform &platform)
{
    const Riders r = installAccessFixture(platform);
    const QString chat = conversationOf(r.ana, r.cy);
    storeWithheld(platform, chat,
                  {{"participants", QVariantList{chat.section('/', 1).section('_', 0, 0), chat.section('/', 1).section('_', 1, 1)}},
                   {"status", "accepted"},
                   {"requestedBy", r.cy},
                   {"requestedTo", r.ana}});
    storeWithheld(platform, chat + "/messages/fromAna", positionOf(r.ana, anaLat, anaLng, 5'000));
    storeWithheld(platform, chat + "/messages/fromCy", positionOf(r.cy, cyLat, cyLng, 6'000));
    storeWithheld(platform, chat + "/messages/hello",
                  {{"senderUid", r.cy}, {"text", "Hallo"}, {"createdAtEpochMillis", qint64(4'000)}});
    storeWithheld(platform, "groups/crew",
                  {{"name", "Crew"}, {"createdBy", r.ana}, {"members", QVariantList{r.ana, r.ben, r.cy}}, {"invited", QVariantList()}});
    storeWithheld(platform, "groups/crew/messages/fromAna", positionOf(r.ana, anaLat, anaLng, anaSharedAt));
    storeWithheld(platform, "groups/crew/messages/fromCy", positionOf(r.cy, cyLat, cyLng, 8'000));

    QVariantMap post = storedAt(platform, "posts/p1");
    post.insert("imageUrl", outsidePicture);
    storeWithheld(platform, "posts/p2", post);
    post = storedAt(platform, "posts/p1");
    post.insert("authorAvatarUrl", outsidePicture);
    storeWithheld(platform, "posts/p4", post);
    QVariantMap short_ = storedAt(platform, "shorts/s1");
    short_.insert("authorAvatarUrl", outsidePicture);
    storeWithheld(platform, "shorts/s2", short_);
    QVariantMap comment = storedAt(platform, "posts/p1/comments/c1");
    comment.insert("authorAvatarUrl", outsidePicture);
    storeWithheld(platform, "posts/p1/comments/c2", comment);
    storeWithheld(platform, "shorts/s1/comments/c2", comment);
    awaitTask(platform.database->update(DocumentPath("users", r.ben), {{"bannerUrl", outsidePicture}}));
    return r;
}

// A document as a reader would hand it back for a cursor, carrying a withheld value.
DocumentSnapshot cursorAt(const QString &path, const QVariantMap &data)
{
    DocumentSnapshot snapshot;
    snapshot.path = DocumentPath::parse(path);
    snapshot.id = snapshot.path.id();
    snapshot.exists = true;
    snapshot.data = data;
    return snapshot;
}

struct QueryRow
{
    const char *name;
    // The reader, by the riders of the fixture.
    QString (*reader)(const Riders &);
    std::function<Query(const Riders &)> query;
};

QString readerAna(const Riders &r)
{
    return r.ana;
}

QString readerBen(const Riders &r)
{
    return r.ben;
}

QString readerCy(const Riders &r)
{
    return r.cy;
}

CollectionPath chatMessages(const Riders &r)
{
    return CollectionPath::parse(conversationOf(r.ana, r.cy) + "/messages");
}

const CollectionPath crewMessages = CollectionPath::parse("groups/crew/messages");

// Each field the rules withhold from a reader, asked by a filter, an order and a cursor; a position
// by the blocked rider (cy) and by the blocker (ana), in their chat and in a group.
const QueryRow withheldQueries[] = {
    {"the blocked rider halves the blocker's latitude in their chat", readerCy,
     [](const Riders &r) { return Query(chatMessages(r)).where("location.lat", Query::Op::GreaterOrEqual, 48.13); }},
    {"the blocked rider halves the blocker's longitude in their chat", readerCy,
     [](const Riders &r) { return Query(chatMessages(r)).where("location.lng", Query::Op::Less, 11.6); }},
    {"the blocked rider guesses the blocker's whole position in their chat", readerCy,
     [](const Riders &r) {
         return Query(chatMessages(r)).where("location", Query::Op::Equal, QVariantMap{{"lat", anaLat}, {"lng", anaLng}});
     }},
    {"the blocked rider orders their chat by latitude", readerCy,
     [](const Riders &r) { return Query(chatMessages(r)).orderBy("location.lat"); }},
    {"the blocked rider starts their chat at a latitude", readerCy,
     [](const Riders &r) { return Query(chatMessages(r)).orderBy("location.lat").startAt({48.13}); }},
    {"the blocked rider ends their chat before a longitude", readerCy,
     [](const Riders &r) {
         return Query(chatMessages(r)).orderBy("location.lng", Query::Direction::Descending).endBefore({11.0});
     }},
    {"the blocked rider starts their chat after a made-up position message", readerCy,
     [](const Riders &r) {
         return Query(chatMessages(r))
             .orderBy("location")
             .startAfterDocument(cursorAt(conversationOf(r.ana, r.cy) + "/messages/x", positionOf(r.cy, 48.13, 11.5, 1)));
     }},
    {"the blocker halves the blocked rider's latitude in their chat", readerAna,
     [](const Riders &r) { return Query(chatMessages(r)).where("location.lat", Query::Op::Greater, 50.0); }},
    {"the blocker orders their chat by longitude", readerAna,
     [](const Riders &r) { return Query(chatMessages(r)).orderBy("location.lng", Query::Direction::Descending); }},
    {"the blocked rider halves the blocker's latitude at its time in the group", readerCy,
     [](const Riders &) {
         return Query(crewMessages)
             .where("createdAtEpochMillis", Query::Op::Equal, anaSharedAt)
             .where("location.lat", Query::Op::GreaterOrEqual, 48.13);
     }},
    {"the blocked rider halves the blocker's longitude in the group", readerCy,
     [](const Riders &) { return Query(crewMessages).where("location.lng", Query::Op::LessOrEqual, 11.6); }},
    {"the blocker halves the blocked rider's longitude in the group", readerAna,
     [](const Riders &) { return Query(crewMessages).where("location.lng", Query::Op::GreaterOrEqual, 13.0); }},
    {"the blocker orders the group by latitude", readerAna,
     [](const Riders &) { return Query(crewMessages).orderBy("location.lat"); }},
    {"the blocked rider starts the group at a longitude", readerCy,
     [](const Riders &) { return Query(crewMessages).orderBy("location.lng").startAfter({11.5}); }},
    // A rider whom no block concerns is refused as well: a block made later would leave the same
    // query standing in an open listener.
    {"a third rider halves a latitude in the group", readerBen,
     [](const Riders &) { return Query(crewMessages).where("location.lat", Query::Op::Less, 50.0); }},
    {"a rider confirms a post's hidden outside picture", readerBen,
     [](const Riders &) { return Query(CollectionPath("posts")).where("imageUrl", Query::Op::Equal, outsidePicture); }},
    {"a rider orders posts by their pictures", readerBen, [](const Riders &) { return Query(CollectionPath("posts")).orderBy("imageUrl"); }},
    {"a rider starts posts at a picture address", readerBen,
     [](const Riders &) { return Query(CollectionPath("posts")).orderBy("imageUrl").startAt({"https://tracker"}); }},
    {"a rider confirms a post's stored author picture", readerBen,
     [](const Riders &) {
         return Query(CollectionPath("posts")).where("authorAvatarUrl", Query::Op::Equal, outsidePicture);
     }},
    {"a rider orders posts by author picture", readerBen,
     [](const Riders &) { return Query(CollectionPath("posts")).orderBy("authorAvatarUrl"); }},
    {"a rider confirms a short's stored author picture", readerBen,
     [](const Riders &) {
         return Query(CollectionPath("shorts")).where("authorAvatarUrl", Query::Op::GreaterOrEqual, "https://tracker");
     }},
    {"a rider ends shorts at an author picture", readerBen,
     [](const Riders &) {
         return Query(CollectionPath("shorts")).orderBy("authorAvatarUrl").endAt({outsidePicture});
     }},
    {"a rider confirms a post comment's stored author picture", readerBen,
     [](const Riders &) {
         return Query(CollectionPath::parse("posts/p1/comments")).where("authorAvatarUrl", Query::Op::Equal, outsidePicture);
     }},
    {"a rider starts a short's comments at an author picture", readerBen,
     [](const Riders &) {
         return Query(CollectionPath::parse("shorts/s1/comments")).orderBy("authorAvatarUrl").startAt({"https://"});
     }},
    {"a rider confirms another rider's hidden banner", readerAna,
     [](const Riders &) { return Query(CollectionPath("users")).where("bannerUrl", Query::Op::Equal, outsidePicture); }},
    {"a rider orders riders by banner", readerAna, [](const Riders &) { return Query(CollectionPath("users")).orderBy("bannerUrl"); }},
    {"the owner starts riders at a banner", readerBen,
     [](const Riders &) { return Query(CollectionPath("users")).orderBy("bannerUrl").startAt({"https://"}); }},
};

// The app's own queries on the same collections, with orders and cursors on what readers are shown.
const QueryRow appQueries[] = {
    {"the blocked rider's thread", readerCy,
     [](const Riders &r) { return Query(chatMessages(r)).orderBy("createdAtEpochMillis").limitToLast(50); }},
    {"the blocker's thread", readerAna,
     [](const Riders &r) { return Query(chatMessages(r)).orderBy("createdAtEpochMillis").limitToLast(50); }},
    {"the group's thread", readerCy, [](const Riders &) { return Query(crewMessages).orderBy("createdAtEpochMillis").limitToLast(50); }},
    {"the feed's next page of posts", readerBen,
     [](const Riders &) {
         QVariantMap shown{{"createdAtEpochMillis", qint64(1)}, {"imageUrl", QVariant::fromValue(nullptr)}};
         return Query(CollectionPath("posts"))
             .orderBy("createdAtEpochMillis", Query::Direction::Descending)
             .startAfterDocument(cursorAt("posts/p2", shown))
             .limit(30);
     }},
    {"the feed's shorts older than one", readerBen,
     [](const Riders &) {
         return Query(CollectionPath("shorts"))
             .orderBy("createdAtEpochMillis", Query::Direction::Descending)
             .where("createdAtEpochMillis", Query::Op::Less, qint64(5))
             .limit(30);
     }},
    {"a profile's posts", readerBen,
     [](const Riders &r) { return Query(CollectionPath("posts")).where("authorUid", Query::Op::Equal, r.ana); }},
    {"a post's comments", readerCy,
     [](const Riders &) {
         return Query(CollectionPath::parse("posts/p1/comments")).orderBy("createdAtEpochMillis").limit(100);
     }},
    {"the console's riders by name", readerAna,
     [](const Riders &) { return Query(CollectionPath("users")).orderBy("usernameLower").startAt({"b"}).limit(20); }},
};

QCoro::Task<> readWithheldQuery(Query query)
{
    co_await clientDatabase().getDocuments(std::move(query));
}

// Attaches a listener and waits for its first delivery: the refusal, or the first snapshot.
std::optional<BackendError> refusalOfListener(const Query &query)
{
    auto delivered = std::make_shared<bool>(false);
    auto refusal = std::make_shared<std::optional<BackendError>>();
    ListenerRegistration registration =
        clientDatabase().addSnapshotListener(query, [delivered, refusal](const QuerySnapshot &, const std::optional<BackendError> &error) {
            *delivered = true;
            if (error)
                *refusal = error;
        });
    if (!QTest::qWaitFor([delivered] { return *delivered; }))
        throw std::runtime_error("the listener was given nothing");
    registration.remove();
    return *refusal;
}

void addQueryRows(const QueryRow *rows, qsizetype count, bool refused)
{
    for (qsizetype row = 0; row < count; ++row) {
        for (const bool listener : {false, true}) {
            const QByteArray name = QByteArray(rows[row].name) + (listener ? " / listener" : " / read");
            QTest::newRow(name.constData()) << int(row) << listener << refused;
        }
    }
}

} // namespace

class WithheldFieldQueriesTest : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private Q_SLOTS:
    void cleanup() { Platform::uninstall(); }

    // What the rules leave out of a reader's results is left out of what the reader's queries ask
    // too: no filter, order or cursor on it, by read or listener. The app's own queries, which ask by
    // what readers are shown, still run.
    void queriesAskOnlyByWhatTheirReaderIsShown_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("listener");
        QTest::addColumn<bool>("refused");
        addQueryRows(withheldQueries, std::size(withheldQueries), true);
        addQueryRows(appQueries, std::size(appQueries), false);
    }

    void queriesAskOnlyByWhatTheirReaderIsShown()
    {
        QFETCH(int, row);
        QFETCH(bool, listener);
        QFETCH(bool, refused);
        const Riders riders = installWithheldFixture(platform);
        const QueryRow &asked = refused ? withheldQueries[row] : appQueries[row];
        signInUid(platform, riders, asked.reader(riders));
        const Query query = asked.query(riders);
        const std::optional<BackendError> refusal = listener ? refusalOfListener(query) : refusalOf(readWithheldQuery(query));
        QCOMPARE(refusal.has_value(), refused);
        if (refusal)
            QCOMPARE(refusal->code(), int(BackendCode::PermissionDenied));
    }

    // The search the blocked rider ran: forty halvings of a range on the blocker's latitude, each
    // answered with whether the position message came back. The first is refused, so nothing of the
    // latitude is learnt; the thread itself still shows the message, without its position.
    void aBinarySearchLearnsNothingOfAWithheldLatitude()
    {
        const Riders riders = installWithheldFixture(platform);
        signInUid(platform, riders, riders.cy);
        double low = -90;
        double high = 90;
        int answered = 0;
        for (int step = 0; step < 40; ++step) {
            const double middle = (low + high) / 2;
            const Query query = Query(chatMessages(riders))
                                    .where("senderUid", Query::Op::Equal, riders.ana)
                                    .where("location.lat", Query::Op::GreaterOrEqual, middle);
            std::optional<QuerySnapshot> found;
            try {
                found = awaitTask(clientDatabase().getDocuments(query));
            } catch (const BackendError &error) {
                QCOMPARE(error.code(), int(BackendCode::PermissionDenied));
                break;
            }
            ++answered;
            (found->documents.isEmpty() ? high : low) = middle;
        }
        QCOMPARE(answered, 0);
        const QuerySnapshot thread = awaitTask(clientDatabase().getDocuments(Query(chatMessages(riders))));
        QCOMPARE(thread.documents.size(), 3);
        for (const DocumentSnapshot &message : thread.documents) {
            if (message.id == "fromAna") {
                QVERIFY(!message.data.contains("location"));
                QCOMPARE(message.data.value("locationWithheld"), QVariant(true));
            }
        }
    }
};

QUILLMERE_TEST_GUILESS_MAIN(WithheldFieldQueriesTest)
#include "WithheldFieldQueriesTest.moc"
