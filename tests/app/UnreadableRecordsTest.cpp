#include "AssembledApp.h"
#include "TestRunner.h"

#include "data/repository/FeedRepository.h"
#include "repository/ChatGroupRepository.h"
#include "repository/ChatRepository.h"
#include "session/User.h"

#include "backend/BackendError.h"
#include "backend/DocumentDatabase.h"
#include "backend/Functions.h"
#include "backend/database/DocumentCodec.h"
#include "backend/local/LocalAuth.h"
#include "testing/EventWait.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <leveldb/db.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

const QString unreadablePassword = QStringLiteral("secret123");

// `levels` maps inside one another around a text, as deep as a hostile client nests a value.
QVariant mapsDeep(int levels)
{
    QVariant value = QStringLiteral("x");
    for (int i = 0; i < levels; ++i)
        value = QVariantMap{{QStringLiteral("a"), value}};
    return value;
}

QString pairOf(const QString &a, const QString &b)
{
    return a < b ? a + u'_' + b : b + u'_' + a;
}

QStringList sortedIds(QStringList ids)
{
    ids.sort();
    return ids;
}

// Whether `task` failed (a refusal of the rules or of the store).
bool fails(QCoro::Task<> task)
{
    TaskProbe<void> probe(std::move(task));
    if (!probe.waitDone())
        throw std::runtime_error("task did not finish");
    return probe.failed();
}

// What one rider is shown: the posts of the feed, the feed, the chat list and the group list.
struct Lists
{
    QStringList posts;
    QStringList feed;
    QStringList conversations;
    QStringList groups;
};

} // namespace

// The store of the app's backend holding records that do not read whole, as damage or an earlier
// build (which stored values nested past what this one reads) leaves them: no rider's write makes
// one, and one that is there takes no other rider's list down and stays deletable by its owner.
class UnreadableRecordsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    AppPlatform m_app;
    TestPlatform m_devices;
    QString ana;
    QString ben;
    QString cy;

    void signIn(const QString &uid)
    {
        m_app.auth->signOut();
        const QString email = uid == ana ? QStringLiteral("ana@example.com")
                              : uid == ben ? QStringLiteral("ben@example.com")
                                           : QStringLiteral("cy@example.com");
        awaitTask(m_app.auth->signInWithPassword(email, unreadablePassword));
    }

    QVariantMap call(const QString &name, const QVariantMap &request = {})
    {
        return awaitTask(Platform::current().backend().functions->call(name, request)).toMap();
    }

    // The database as the app's clients reach it, through the access rules.
    static DocumentDatabase &client() { return *Platform::current().backend().database; }

    // Stored by the server, past the rules.
    void put(const QString &path, const QVariantMap &data) { awaitTask(m_app.database->set(DocumentPath::parse(path), data)); }
    DocumentSnapshot stored(const QString &path) { return awaitTask(m_app.database->getDocument(DocumentPath::parse(path))); }

    // Ana's, Ben's and Cy's posts, chats and groups; Ben's are the ones a test damages.
    void seed()
    {
        const qint64 now = m_devices.clock->nowMs();
        const auto post = [&](const QString &author, qint64 age) {
            return QVariantMap{{QStringLiteral("authorUid"), author},
                               {QStringLiteral("createdAtEpochMillis"), now - age},
                               {QStringLiteral("type"), QStringLiteral("TEXT")},
                               {QStringLiteral("text"), QStringLiteral("Runde am Deich")}};
        };
        put(QStringLiteral("posts/anaPost"), post(ana, 1000));
        put(QStringLiteral("posts/benDeep"), post(ben, 2000));
        put(QStringLiteral("posts/benDamaged"), post(ben, 3000));
        const auto conversation = [&](const QString &a, const QString &b) {
            return QVariantMap{{QStringLiteral("participants"), QVariantList{std::min(a, b), std::max(a, b)}},
                               {QStringLiteral("status"), QStringLiteral("accepted")},
                               {QStringLiteral("requestedBy"), a},
                               {QStringLiteral("requestedTo"), b},
                               {QStringLiteral("lastMessageAt"), QDateTime::fromMSecsSinceEpoch(now, QTimeZone::utc())},
                               {QStringLiteral("readAt"), QVariantMap{{a, QDateTime::fromMSecsSinceEpoch(now, QTimeZone::utc())}}}};
        };
        put(QStringLiteral("conversations/") + pairOf(ana, cy), conversation(ana, cy));
        put(QStringLiteral("conversations/") + pairOf(ben, cy), conversation(ben, cy));
        put(QStringLiteral("conversations/") + pairOf(ben, ana), conversation(ben, ana));
        const auto group = [&](const QVariantList &members) {
            return QVariantMap{{QStringLiteral("name"), QStringLiteral("Deichrunde")},
                               {QStringLiteral("members"), members},
                               {QStringLiteral("invited"), QVariantList()},
                               {QStringLiteral("createdBy"), members.front()},
                               {QStringLiteral("lastMessageAt"), QDateTime::fromMSecsSinceEpoch(now, QTimeZone::utc())},
                               {QStringLiteral("readAt"), QVariantMap{{members.front().toString(), QDateTime::fromMSecsSinceEpoch(now, QTimeZone::utc())}}}};
        };
        put(QStringLiteral("groups/ride"), group({ben, ana, cy}));
        put(QStringLiteral("groups/club"), group({ana, cy}));
        put(QStringLiteral("groups/damaged"), group({ben, ana, cy}));
    }

    // The backend stops, `damage` changes records of its closed store, and the backend starts again
    // on the same data folder.
    void reopenAfter(const std::function<void(leveldb::DB &)> &damage)
    {
        closeAssembledApp(m_app);
        {
            leveldb::DB *raw = nullptr;
            const QString folder = m_dir->filePath(QStringLiteral("backend/documents"));
            QVERIFY(leveldb::DB::Open(leveldb::Options(), QFile::encodeName(folder).toStdString(), &raw).ok());
            std::unique_ptr<leveldb::DB> db(raw);
            damage(*db);
        }
        m_app = installAssembledApp(m_dir->path(), m_devices);
    }

    // Writes `record` as the stored record of the document at `path` (which is stored), past the
    // store's encoder.
    static void overwrite(leveldb::DB &db, const QString &path, const QByteArray &record)
    {
        std::string key = path.toStdString();
        key[key.rfind('/')] = '\0';
        std::string before;
        QVERIFY(db.Get(leveldb::ReadOptions(), key, &before).ok());
        QVERIFY(db.Put(leveldb::WriteOptions(), key, record.toStdString()).ok());
    }

    // The stored document at `path` with `field` nested as deep as an earlier build stored it.
    QByteArray deepened(const QString &path, const QString &field)
    {
        QVariantMap data = stored(path).data;
        data.insert(field, mapsDeep(40));
        return DocumentCodec::encode(data);
    }

    // What `uid` is shown once the chat list holds `conversations` and the group list `groups`
    // entries, each list sorted.
    Lists listsOf(const QString &uid, int conversations, int groups)
    {
        signIn(uid);
        Lists lists;
        for (const FeedItem &item : awaitTask(FeedRepository().getPosts(20)))
            lists.posts.append(item.id());
        for (const FeedItem &item : awaitTask(FeedRepository().getFeed(20)))
            lists.feed.append(item.id());
        std::optional<QString> failure;
        const auto chats = ChatRepository().observeConversations(
            [&](const QList<Conversation> &list) {
                lists.conversations.clear();
                for (const Conversation &conversation : list)
                    lists.conversations.append(conversation.id);
            },
            [&](const BackendError &error) { failure = error.message(); });
        const auto groupListeners = ChatGroupRepository().observeGroups([&](const QList<ChatGroup> &list) {
            lists.groups.clear();
            for (const ChatGroup &group : list)
                lists.groups.append(group.id);
        });
        serveEventsUntil([&] { return failure || (lists.conversations.size() >= conversations && lists.groups.size() >= groups); },
                         10'000);
        if (failure)
            lists.conversations = QStringList{*failure};
        lists.posts.sort();
        lists.feed.sort();
        lists.conversations.sort();
        lists.groups.sort();
        return lists;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_app = installAssembledApp(m_dir->path(), m_devices);
        for (auto [uid, name] : {std::pair{&ana, "ana"}, {&ben, "ben"}, {&cy, "cy"}})
            *uid = registerAssembledRider(m_app, m_devices, QStringLiteral("%1@example.com").arg(QLatin1String(name)),
                                          unreadablePassword, QStringLiteral("%1_rides").arg(QLatin1String(name)));
        seed();
    }

    void cleanup()
    {
        closeAssembledApp(m_app);
        m_dir.reset();
    }

    // The writes of a rider's own records that made the feed and the chat list unreadable for every
    // rider: each is refused whole, while the same write of a plain value goes through.
    void deepValuesAreRefusedOnEveryRiderWrittenRecord()
    {
        signIn(ben);
        const User benUser = User::fromDocument(ben, stored(QStringLiteral("users/") + ben).data);
        const Post plain = awaitTask(FeedRepository().createPost(benUser, VehicleCategory::eScooter, PostType::text,
                                                                 QStringLiteral("Runde am Deich")));
        const auto newPost = [&](const QVariant &text) {
            QVariantMap data = stored(QStringLiteral("posts/") + plain.id).data;
            data.insert(QStringLiteral("createdAtEpochMillis"), m_devices.clock->nowMs());
            data.insert(QStringLiteral("text"), text);
            return client().set(DocumentPath(QStringLiteral("posts"), QStringLiteral("P") + QString::number(m_devices.clock->nowMs())), data);
        };
        const QString mark = QStringLiteral("readAt.") + ben;
        const DocumentPath own(QStringLiteral("users"), ben);
        const DocumentPath chat(QStringLiteral("conversations"), pairOf(ben, cy));
        const DocumentPath group(QStringLiteral("groups"), QStringLiteral("ride"));
        const QList<std::tuple<const char *, std::function<QCoro::Task<>(QVariant)>>> rows{
            {"the rider's bio", [&](QVariant v) { return client().update(own, {{QStringLiteral("bio"), v}}); }},
            {"a new post's text", newPost},
            {"the rider's read mark in a chat", [&](QVariant v) { return client().update(chat, {{mark, v}}); }},
            {"the rider's read mark in a group", [&](QVariant v) { return client().update(group, {{mark, v}}); }},
        };
        for (const auto &[what, write] : rows) {
            m_devices.clock->advance(1000);
            const QVariant plainValue = QString::fromLatin1(what).contains(QLatin1String("mark"))
                                            ? QVariant(m_devices.clock->nowMs())
                                            : QVariant(QStringLiteral("Deich"));
            QVERIFY2(!fails(write(plainValue)), what);
            QVERIFY2(fails(write(mapsDeep(40))), what);
        }
        QCOMPARE(stored(QStringLiteral("users/") + ben).data.value(QStringLiteral("bio")), QVariant(QStringLiteral("Deich")));

        const Lists forCy = listsOf(cy, 2, 3);
        QVERIFY(forCy.posts.contains(plain.id));
        QCOMPARE(forCy.conversations, sortedIds({pairOf(ana, cy), pairOf(ben, cy)}));
        QCOMPARE(forCy.groups, (QStringList{QStringLiteral("club"), QStringLiteral("damaged"), QStringLiteral("ride")}));
    }

    // Records that an earlier build stored too deep, and records damaged past reading, in the
    // collections every rider's lists read: the others' lists load without them (or with what of
    // them reads), nobody but their owner or the administrator deletes them, and the owner's account
    // deletion finishes.
    void aStoreWithUnreadableRecordsServesEveryOtherRider()
    {
        const QByteArray deepPost = deepened(QStringLiteral("posts/benDeep"), QStringLiteral("text"));
        const QByteArray deepProfile = deepened(QStringLiteral("users/") + ben, QStringLiteral("bio"));
        const QByteArray deepChat = deepened(QStringLiteral("conversations/") + pairOf(ben, cy), QStringLiteral("readAt"));
        const QByteArray deepGroup = deepened(QStringLiteral("groups/ride"), QStringLiteral("readAt"));
        reopenAfter([&](leveldb::DB &db) {
            overwrite(db, QStringLiteral("posts/benDeep"), deepPost);
            overwrite(db, QStringLiteral("users/") + ben, deepProfile);
            overwrite(db, QStringLiteral("conversations/") + pairOf(ben, cy), deepChat);
            overwrite(db, QStringLiteral("groups/ride"), deepGroup);
            overwrite(db, QStringLiteral("posts/benDamaged"), "\x01\x02 not a record");
            overwrite(db, QStringLiteral("conversations/") + pairOf(ben, ana), "\x01\x02 not a record");
            overwrite(db, QStringLiteral("groups/damaged"), "{\"v\":1,\"f\":");
        });

        const QStringList posts{QStringLiteral("anaPost"), QStringLiteral("benDeep")};
        const Lists forCy = listsOf(cy, 2, 2);
        QCOMPARE(forCy.posts, posts);
        QCOMPARE(forCy.feed, posts);
        QCOMPARE(forCy.conversations, sortedIds({pairOf(ana, cy), pairOf(ben, cy)}));
        QCOMPARE(forCy.groups, (QStringList{QStringLiteral("club"), QStringLiteral("ride")}));
        const Lists forAna = listsOf(ana, 1, 2);
        QCOMPARE(forAna.posts, posts);
        QCOMPARE(forAna.conversations, QStringList{pairOf(ana, cy)});
        QCOMPARE(forAna.groups, (QStringList{QStringLiteral("club"), QStringLiteral("ride")}));

        // Another rider deletes neither the one that reads in part nor the one that does not read.
        signIn(cy);
        for (const QString &post : {QStringLiteral("benDeep"), QStringLiteral("benDamaged")})
            QVERIFY2(fails(client().deleteDocument(DocumentPath(QStringLiteral("posts"), post))), qPrintable(post));
        // Its owner deletes the one that names him; the administrator the one that names nobody.
        signIn(ben);
        QVERIFY(!fails(client().deleteDocument(DocumentPath(QStringLiteral("posts"), QStringLiteral("benDeep")))));
        QVERIFY(!stored(QStringLiteral("posts/benDeep")).exists);
        QVERIFY(fails(client().deleteDocument(DocumentPath(QStringLiteral("posts"), QStringLiteral("benDamaged")))));
        awaitTask(m_app.database->set(DocumentPath(QStringLiteral("users"), ana), {{QStringLiteral("role"), QStringLiteral("ADMIN")}},
                                      SetMode::Merge));
        signIn(ana);
        QVERIFY(!fails(client().deleteDocument(DocumentPath(QStringLiteral("posts"), QStringLiteral("benDamaged")))));
        QVERIFY(!stored(QStringLiteral("posts/benDamaged")).exists);

        signIn(ben);
        call(QStringLiteral("deleteAccount"));
        QVERIFY(!m_app.auth->account(ben));
        QVERIFY(!stored(QStringLiteral("users/") + ben).exists);
        QCOMPARE(listsOf(cy, 1, 2).posts, QStringList{QStringLiteral("anaPost")});
    }
};

QUILLMERE_TEST_MAIN(UnreadableRecordsTest)
#include "UnreadableRecordsTest.moc"
