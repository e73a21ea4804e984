/*
 * Checks when snapshot listeners on LocalDocumentDatabase are called and what they receive. A test
 * attaches a listener whose callback appends to a local log, makes writes and waits for each with
 * awaitTask, then calls deliverQueued and inspects the log. Callbacks run from a queue, not inside
 * the attaching or writing call, so counts taken before deliverQueued show only earlier
 * deliveries. The tests share the clock, folder and database members, and init replaces the
 * database before each test so that no listener or document carries over.
 */
#include "DatabaseTestSupport.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "testing/TestClock.h"
#include "TestRunner.h"

#include <QRandomGenerator>

namespace {

QString listenerText(const char *text)
{
    return QString::fromUtf8(text);
}

// What a listener received, in order.
struct DocumentLog
{
    QList<DocumentSnapshot> snapshots;
    QList<BackendError> errors;

    // The callback captures this, so the log must stay at the same address for as long as the
    // registration can deliver. The tests declare the log before the registration; locals are
    // destroyed in reverse order, so the registration goes first.
    DocumentListener listener()
    {
        return [this](const DocumentSnapshot &snapshot, const std::optional<BackendError> &error) {
            // A call carrying an error is logged only as an error and its snapshot argument is
            // dropped. Snapshot counts therefore include successful deliveries only.
            if (error)
                errors.append(*error);
            else
                snapshots.append(snapshot);
        };
    }
};

struct QueryLog
{
    QList<QuerySnapshot> snapshots;
    QList<BackendError> errors;

    QueryListener listener()
    {
        return [this](const QuerySnapshot &snapshot, const std::optional<BackendError> &error) {
            if (error)
                errors.append(*error);
            else
                snapshots.append(snapshot);
        };
    }
};

// Keeps the order in which the snapshot reports its changes, so a test can compare the sequence as
// well as the kinds.
QList<DocumentChange::Type> changeTypes(const QuerySnapshot &snapshot)
{
    QList<DocumentChange::Type> types;
    for (const DocumentChange &change : snapshot.changes)
        types.append(change.type);
    return types;
}

} // namespace

class DatabaseListenerTest : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order of declaration: the database goes first, then the
    // folder, then the clock. Keep this order, since the database is created from the other two.
    TestClock m_clock;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<LocalDocumentDatabase> m_db;

    // With a limit of two, one newer open chat is enough to push another out of the result. That
    // lets a single write cause both a removal and an addition.
    Query openGroupChats() const
    {
        return Query(CollectionPath(listenerText("chats")))
            .where(listenerText("open"), Query::Op::Equal, true)
            .orderBy(listenerText("at"), Query::Direction::Descending)
            .limit(2);
    }

private Q_SLOTS:
    // These are global data rows: Qt Test runs each test function once per row, and combines them
    // with a function's own rows where it has some.
    void initTestCase_data() { addStoreRows(); }
    void init()
    {
        // Destroys the previous database before emptyDatabase starts. Assignment alone would
        // destroy it only after the new one had been created, leaving both alive at once.
        m_db.reset();
        m_db = emptyDatabase(m_clock, m_folder);
    }

    void aDocumentListenerGetsTheStateThenOneSnapshotPerCommit()
    {
        DocumentLog log;
        const DocumentPath path(listenerText("users"), listenerText("u1"));
        // The registration has to be held in a named variable, because the listener ends when its
        // registration is destroyed.
        ListenerRegistration registration = m_db->addSnapshotListener(path, log.listener());
        QVERIFY(log.snapshots.isEmpty()); // never inside the call that attached it
        deliverQueued();
        QCOMPARE(log.snapshots.size(), 1);
        // A missing document still produces a first snapshot, with exists false but with its id
        // and path filled in.
        QVERIFY(!log.snapshots.at(0).exists);
        QCOMPARE(log.snapshots.at(0).id, listenerText("u1"));
        QCOMPARE(log.snapshots.at(0).path, path);

        awaitTask(m_db->set(path, {{listenerText("name"), listenerText("Ada")}}));
        QCOMPARE(log.snapshots.size(), 1); // never inside the write
        awaitTask(m_db->update(path, {{listenerText("name"), listenerText("Bea")}}));
        awaitTask(m_db->set(path, {{listenerText("name"), listenerText("Bea")}})); // no change, no snapshot
        awaitTask(m_db->set(doc(listenerText("users/u2")), {{listenerText("name"), listenerText("Other")}}));
        deliverQueued();
        // Three in total: the initial missing state, "Ada" and "Bea". The repeated "Bea" and the
        // write to users/u2 add none, and the two real changes are not merged although both were
        // queued before delivery.
        QCOMPARE(log.snapshots.size(), 3);
        QCOMPARE(log.snapshots.at(1).data.value(listenerText("name")), QVariant(listenerText("Ada")));
        QCOMPARE(log.snapshots.at(2).data.value(listenerText("name")), QVariant(listenerText("Bea")));
        QVERIFY(log.snapshots.at(2).exists);

        awaitTask(m_db->deleteDocument(path));
        awaitTask(m_db->deleteDocument(path)); // already gone: nothing changes
        deliverQueued();
        QCOMPARE(log.snapshots.size(), 4);
        QVERIFY(!log.snapshots.at(3).exists);
        QVERIFY(log.snapshots.at(3).data.isEmpty());
        QVERIFY(log.errors.isEmpty());
    }

    void aRemovedListenerGetsNothingMoreNotEvenWhatWasQueued()
    {
        DocumentLog log;
        ListenerRegistration registration = m_db->addSnapshotListener(doc(listenerText("users/u1")), log.listener());
        // Nothing has been delivered yet, so the listener still has calls pending when it is
        // removed below.
        awaitTask(m_db->set(doc(listenerText("users/u1")), {{listenerText("v"), 1}}));
        QVERIFY(registration.isActive());
        registration.remove();
        QVERIFY(!registration.isActive());
        deliverQueued();
        awaitTask(m_db->set(doc(listenerText("users/u1")), {{listenerText("v"), 2}}));
        deliverQueued();
        QVERIFY(log.snapshots.isEmpty());

        DocumentLog moved;
        {
            ListenerRegistration first = m_db->addSnapshotListener(doc(listenerText("users/u1")), moved.listener());
            // Moving hands the listener over to second. The destruction of the emptied first must
            // not end it, and leaving the block destroys second, which does, so the write of 3
            // adds no snapshot.
            ListenerRegistration second = std::move(first);
            deliverQueued();
            QCOMPARE(moved.snapshots.size(), 1);
        }
        awaitTask(m_db->set(doc(listenerText("users/u1")), {{listenerText("v"), 3}}));
        deliverQueued();
        QCOMPARE(moved.snapshots.size(), 1);
    }

    void aQueryListenerIsCalledOnlyWhenItsResultChanges()
    {
        const auto chat = [](bool open, int at) { return QVariantMap{{listenerText("open"), open}, {listenerText("at"), at}}; };
        awaitTask(m_db->set(doc(listenerText("chats/a")), chat(true, 10)));
        awaitTask(m_db->set(doc(listenerText("chats/b")), chat(true, 20)));
        QueryLog log;
        ListenerRegistration registration = m_db->addSnapshotListener(openGroupChats(), log.listener());
        deliverQueued();
        QCOMPARE(log.snapshots.size(), 1);
        // Descending by "at": b with 20 comes before a with 10. In a first snapshot every document
        // counts as Added.
        QCOMPARE(idsOf(log.snapshots.at(0)), (QStringList{listenerText("b"), listenerText("a")}));
        QCOMPARE(changeTypes(log.snapshots.at(0)), (QList{DocumentChange::Type::Added, DocumentChange::Type::Added}));

        awaitTask(m_db->set(doc(listenerText("chats/closed")), chat(false, 99))); // filtered out
        // With "at" 5 it ranks third, behind 20 and 10, and the limit keeps two.
        awaitTask(m_db->set(doc(listenerText("chats/old")), chat(true, 5)));      // beyond the limit
        awaitTask(m_db->set(doc(listenerText("other/x")), chat(true, 50)));       // another collection
        awaitTask(m_db->set(doc(listenerText("chats/a/sub/x")), chat(true, 50))); // a sub-collection
        deliverQueued();
        QCOMPARE(log.snapshots.size(), 1);

        awaitTask(m_db->update(doc(listenerText("chats/a")), {{listenerText("title"), listenerText("new")}}));
        deliverQueued();
        QCOMPARE(log.snapshots.size(), 2);
        // This reference points into the log's list and may be invalidated by the next append, so
        // it is used only before the next delivery.
        const QuerySnapshot &modified = log.snapshots.at(1);
        QCOMPARE(modified.changes.size(), 1);
        QCOMPARE(modified.changes.at(0).type, DocumentChange::Type::Modified);
        QCOMPARE(modified.changes.at(0).document.data.value(listenerText("title")), QVariant(listenerText("new")));
        // Changing the title leaves the order alone, so "a" is still second, at index 1.
        QCOMPARE(modified.changes.at(0).newIndex, 1);

        awaitTask(m_db->set(doc(listenerText("chats/c")), chat(true, 30))); // pushes "a" out
        deliverQueued();
        QCOMPARE(log.snapshots.size(), 3);
        QCOMPARE(idsOf(log.snapshots.at(2)), (QStringList{listenerText("c"), listenerText("b")}));
        // The order matters here: the removal of "a" is reported before the addition of "c".
        QCOMPARE(changeTypes(log.snapshots.at(2)), (QList{DocumentChange::Type::Removed, DocumentChange::Type::Added}));

        awaitTask(m_db->deleteDocument(doc(listenerText("chats/c")))); // "a" comes back
        deliverQueued();
        QCOMPARE(log.snapshots.size(), 4);
        QCOMPARE(idsOf(log.snapshots.at(3)), (QStringList{listenerText("b"), listenerText("a")}));
        QVERIFY(log.errors.isEmpty());
    }

    // A listener applies commits to its last result where it can; whatever the writes, its newest
    // snapshot must equal a fresh read of the same query.
    void aQueryListenerAlwaysMatchesAFreshRead_data()
    {
        // The column name must match the variable name given to QFETCH in the test function.
        QTest::addColumn<Query>("query");
        const CollectionPath messages(listenerText("messages"));
        const QString at = listenerText("at");
        QTest::newRow("no limit") << Query(messages).where(listenerText("open"), Query::Op::Equal, true).orderBy(at);
        QTest::newRow("limit") << Query(messages).orderBy(at, Query::Direction::Descending).limit(4);
        QTest::newRow("limitToLast") << Query(messages).orderBy(at).limitToLast(4);
        // The cursor excludes documents with "at" of 3 or less, so the result is the first three
        // open ones from 4 to 9. Writes can move a document across the filter, the cursor or the
        // limit.
        QTest::newRow("filter, cursor and limit") << Query(messages)
                                                         .where(listenerText("open"), Query::Op::Equal, true)
                                                         .orderBy(at)
                                                         .startAfter(QVariantList{3})
                                                         .limit(3);
        // At most 12 documents ever exist, so a limit of 50 never cuts anything off.
        QTest::newRow("limit larger than the collection") << Query(messages).orderBy(at).limit(50);
    }

    void aQueryListenerAlwaysMatchesAFreshRead()
    {
        QFETCH(Query, query);
        QueryLog log;
        ListenerRegistration registration = m_db->addSnapshotListener(query, log.listener());
        // A fixed seed gives the same sequence of writes on every run, so a failing step can be
        // reproduced.
        QRandomGenerator random(7);
        for (int step = 0; step < 300; ++step) {
            // Twelve ids over 300 steps make overwrites and deletes of existing documents
            // frequent. With only ten values for "at", ties are common too, so the listener must
            // break them exactly as a fresh read does.
            const DocumentPath path(listenerText("messages"), QString::number(random.bounded(12)));
            const QVariantMap data{{listenerText("at"), qint64(random.bounded(10))}, {listenerText("open"), random.bounded(3) > 0}};
            // 0 deletes, 1 commits a batch of two, and 2 or 3 set one document, so about half the
            // steps are plain sets. A delete may hit an id that does not exist.
            switch (random.bounded(4)) {
            case 0:
                awaitTask(m_db->deleteDocument(path));
                break;
            case 1: {
                WriteBatch batch;
                batch.set(path, data);
                // The second id may equal the first, in which case the batch writes the same data
                // twice to one document.
                batch.set(DocumentPath(listenerText("messages"), QString::number(random.bounded(12))), data);
                awaitTask(m_db->commit(std::move(batch)));
                break;
            }
            default:
                awaitTask(m_db->set(path, data));
            }
            deliverQueued();
            // Holds from the first step on, even if that step changes nothing, because the initial
            // snapshot has been delivered by then.
            QVERIFY(!log.snapshots.isEmpty());
            const QuerySnapshot fresh = awaitTask(m_db->getDocuments(query));
            const QuerySnapshot &heard = log.snapshots.constLast();
            // QCOMPARE returns from the test on a mismatch, so the loop below indexes both results
            // only when their ids agree in number and order.
            QCOMPARE(idsOf(heard), idsOf(fresh));
            for (qsizetype i = 0; i < fresh.size(); ++i)
                QCOMPARE(heard.documents.at(i).data, fresh.documents.at(i).data);
        }
        QVERIFY(log.errors.isEmpty());
    }

    void aBatchIsOneSnapshot()
    {
        QueryLog chats;
        DocumentLog first;
        ListenerRegistration chatsRegistration =
            m_db->addSnapshotListener(Query(CollectionPath(listenerText("chats"))), chats.listener());
        ListenerRegistration firstRegistration = m_db->addSnapshotListener(doc(listenerText("chats/1")), first.listener());
        deliverQueued();

        WriteBatch batch;
        for (int i = 1; i <= 3; ++i)
            batch.set(CollectionPath(listenerText("chats")).document(QString::number(i)), {{listenerText("i"), i}});
        // The update sees the set made earlier in the same batch: document 1 holds 1, and adding
        // 10 gives 11. It must come after the loop, which creates the document.
        batch.update(doc(listenerText("chats/1")), {{listenerText("i"), FieldValue::increment(qint64(10))}});
        awaitTask(m_db->commit(std::move(batch)));
        deliverQueued();

        // One snapshot for the empty start and one for the whole batch of four operations.
        // Document 1 is written twice but is reported once, as Added.
        QCOMPARE(chats.snapshots.size(), 2);
        QCOMPARE(chats.snapshots.at(1).size(), qsizetype(3));
        QCOMPARE(changeTypes(chats.snapshots.at(1)).count(DocumentChange::Type::Added), qsizetype(3));
        QCOMPARE(first.snapshots.size(), 2);
        QCOMPARE(first.snapshots.at(1).data.value(listenerText("i")), QVariant(qint64(11)));
    }

    void aFailedWriteNotifiesNobody()
    {
        DocumentLog log;
        ListenerRegistration registration = m_db->addSnapshotListener(doc(listenerText("users/u1")), log.listener());
        deliverQueued();
        // The failure is set on u2 while the listener watches u1. The write to u1 comes first in
        // the batch, so this shows that a failing later operation also holds back the earlier one.
        m_db->injectFailure(DatabaseOperation::Write, listenerText("users/u2"), BackendCode::Unavailable);
        WriteBatch batch;
        batch.set(doc(listenerText("users/u1")), {{listenerText("v"), 1}});
        batch.set(doc(listenerText("users/u2")), {{listenerText("v"), 1}});
        QCOMPARE(codeOf(m_db->commit(std::move(batch))), code(BackendCode::Unavailable));
        deliverQueued();
        // Only the initial snapshot from before the batch.
        QCOMPARE(log.snapshots.size(), 1);
    }

    void listenerErrorsEndTheListener()
    {
        // Has to be set before the listener is attached, since it is the listen operation that is
        // made to fail.
        m_db->injectFailure(DatabaseOperation::Listen, listenerText("users/*"), BackendCode::PermissionDenied);
        DocumentLog refused;
        ListenerRegistration refusedRegistration = m_db->addSnapshotListener(doc(listenerText("users/u1")), refused.listener());
        QueryLog invalid;
        // Thirty-one values, 0 to 30, are more than an In filter accepts, so the query ends in
        // InvalidArgument.
        QVariantList tooMany;
        for (int i = 0; i < 31; ++i)
            tooMany.append(i);
        ListenerRegistration invalidRegistration = m_db->addSnapshotListener(
            Query(CollectionPath(listenerText("shorts"))).where(listenerText("authorUid"), Query::Op::In, tooMany), invalid.listener());
        DocumentLog badPath;
        // The slash makes "a/b" invalid as a single document id.
        ListenerRegistration badPathRegistration =
            m_db->addSnapshotListener(DocumentPath(listenerText("users"), listenerText("a/b")), badPath.listener());
        // Errors are queued just like snapshots: attaching a bad listener returns normally and
        // reports nothing yet.
        QVERIFY(refused.errors.isEmpty() && invalid.errors.isEmpty() && badPath.errors.isEmpty());
        deliverQueued();

        QCOMPARE(refused.errors.size(), 1);
        QVERIFY(refused.errors.at(0).is(ErrorDomain::database, BackendCode::PermissionDenied));
        QCOMPARE(invalid.errors.size(), 1);
        QVERIFY(invalid.errors.at(0).is(ErrorDomain::database, BackendCode::InvalidArgument));
        QCOMPARE(badPath.errors.size(), 1);
        QVERIFY(badPath.errors.at(0).is(ErrorDomain::database, BackendCode::InvalidArgument));

        // Writes to the refused listener's own document, to show that it stays ended after its
        // error.
        awaitTask(m_db->set(doc(listenerText("users/u1")), {{listenerText("v"), 1}}));
        deliverQueued();
        QVERIFY(refused.snapshots.isEmpty());
        QVERIFY(invalid.snapshots.isEmpty());
    }

    void failListenersEndsTheMatchingOnes()
    {
        QueryLog invited;
        QueryLog members;
        DocumentLog group;
        const Query invitedQuery =
            Query(CollectionPath(listenerText("groups"))).where(listenerText("invited"), Query::Op::ArrayContains, listenerText("me"));
        const Query memberQuery =
            Query(CollectionPath(listenerText("groups"))).where(listenerText("members"), Query::Op::ArrayContains, listenerText("me"));
        ListenerRegistration a = m_db->addSnapshotListener(invitedQuery, invited.listener());
        ListenerRegistration b = m_db->addSnapshotListener(memberQuery, members.listener());
        ListenerRegistration c = m_db->addSnapshotListener(doc(listenerText("groups/g1")), group.listener());
        deliverQueued();

        m_db->failListeners(listenerText("groups"), BackendCode::PermissionDenied);
        // The new document contains "me" in both arrays, so it would enter both query results if
        // those listeners were still attached.
        awaitTask(m_db->set(doc(listenerText("groups/g1")),
                            {{listenerText("invited"), QVariantList{listenerText("me")}}, {listenerText("members"), QVariantList{listenerText("me")}}}));
        deliverQueued();

        QCOMPARE(invited.errors.size(), 1);
        // Still just the initial snapshot; the matching write did not reach the ended listener.
        QCOMPARE(invited.snapshots.size(), 1);
        QCOMPARE(members.errors.size(), 1);
        QCOMPARE(group.errors.size(), 0); // "groups" does not match "groups/g1"
        // The initial missing state and the write, so the document listener carries on unaffected.
        QCOMPARE(group.snapshots.size(), 2);
    }

    void destroyingTheDatabaseDropsQueuedDeliveries()
    {
        DocumentLog log;
        ListenerRegistration registration = m_db->addSnapshotListener(doc(listenerText("users/u1")), log.listener());
        awaitTask(m_db->set(doc(listenerText("users/u1")), {{listenerText("v"), 1}}));
        // Destroys the database while the listener's calls are still queued; running the queue
        // afterwards must not reach the log.
        m_db.reset();
        deliverQueued();
        QVERIFY(log.snapshots.isEmpty());
        registration.remove(); // outlives the database harmlessly
    }

    void aListenerMayRemoveItselfWhileCalled()
    {
        int calls = 0;
        // Declared empty and assigned afterwards because the callback refers to it. This works
        // since the callback never runs inside addSnapshotListener, so the registration is set by
        // the time it is used.
        ListenerRegistration registration;
        registration = m_db->addSnapshotListener(doc(listenerText("users/u1")),
                                                 [&](const DocumentSnapshot &, const std::optional<BackendError> &) {
                                                     ++calls;
                                                     registration.remove();
                                                 });
        // Written before the first delivery, so the callback removes its listener with the write's
        // change already committed. The count must stay at 1.
        awaitTask(m_db->set(doc(listenerText("users/u1")), {{listenerText("v"), 1}}));
        deliverQueued();
        QCOMPARE(calls, 1);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file,
// and it must come after the class.
QUILLMERE_TEST_GUILESS_MAIN(DatabaseListenerTest)
#include "tst_database_listeners.moc"
