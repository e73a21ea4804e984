/*
 * Checks which ids and paths are accepted and how they are kept. A path object can be built around
 * a bad id and reports that itself; the store then has to refuse it with InvalidArgument and write
 * nothing. Accepted ids go into a LevelDB folder, the store is closed and reopened, and the
 * records are compared. The other tests parse, join and climb paths without a store. Test
 * functions share nothing but the clock, as those that need a store open their own.
 */
#include "DatabaseTestSupport.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "testing/TestClock.h"
#include "TestRunner.h"

#include <QSet>
#include <QTemporaryDir>

#include <memory>

namespace {

// Decodes UTF-8 up to the first NUL, so ids holding a NUL or an unpaired surrogate are put
// together from QChar instead.
QString pathText(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class DatabasePathTest : public QObject
{
    Q_OBJECT

private:
    TestClock m_clock;

private Q_SLOTS:
    // Every row runs against the store in memory and against LevelDB, whose keys are the ids' UTF-8.
    void refusedIdsStoreNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("onDisk");
        // The surrogate rows use the first high unit (0xD800), the first low unit (0xDC00) and the
        // last high unit (0xDBFF). Only a high unit directly followed by a low one forms a
        // character.
        const QList<std::pair<const char *, QString>> ids{
            {"empty", QString()},
            {"dot", pathText(".")},
            {"dot dot", pathText("..")},
            {"slash", pathText("a/b")},
            {"leading slash", pathText("/a")},
            {"NUL", QString(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"))},
            {"lone high surrogate", QString(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"))},
            {"lone low surrogate", QString(QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b"))},
            {"surrogates in the wrong order", QString(QChar(0xDC00)) + QChar(0xD800)},
            {"high surrogate at the end", QString(QStringLiteral("a") + QChar(0xDBFF))},
        };
        for (const auto &[name, id] : ids) {
            QTest::addRow("%s, in memory", name) << id << false;
            QTest::addRow("%s, in LevelDB", name) << id << true;
        }
    }

    void refusedIdsStoreNothing()
    {
        QFETCH(QString, id);
        QFETCH(bool, onDisk);
        QVERIFY(!isValidPathId(id));
        // Declared before the store, so the store is destroyed first and has closed its files by
        // the time the folder is removed.
        QTemporaryDir folder;
        std::unique_ptr<LocalDocumentDatabase> store = onDisk ? LocalDocumentDatabase::openLevelDb(m_clock, folder.path())
                                                              : std::make_unique<LocalDocumentDatabase>(m_clock);
        LocalDocumentDatabase &db = *store;

        const DocumentPath path(pathText("users"), id);
        QVERIFY(!path.isValid());
        QVERIFY(!path.problem().isEmpty());
        QCOMPARE(codeOf(db.set(path, {{pathText("v"), 1}})), code(BackendCode::InvalidArgument));
        QCOMPARE(codeOf(db.getDocument(path)), code(BackendCode::InvalidArgument));

        // Refused in any place of a path, also as a collection id, and inside a batch with good writes.
        const DocumentPath nested = DocumentPath(pathText("posts"), pathText("p1")).collection(id).document(pathText("c1"));
        // Here the bad id names a document in the middle of the path, while in nested it names the
        // inner collection. A check of the last id alone would miss both.
        const DocumentPath below = DocumentPath(pathText("posts"), id).collection(pathText("comments")).document(pathText("c1"));
        QVERIFY(!nested.isValid());
        QVERIFY(!below.isValid());
        QVERIFY(!CollectionPath(id).isValid());
        WriteBatch batch;
        // The good write comes first: a commit that applied writes one by one would leave posts/p1
        // behind before it met the bad path.
        batch.set(doc(pathText("posts/p1")), {{pathText("v"), 1}});
        batch.set(below, {{pathText("v"), 1}});
        QCOMPARE(codeOf(db.commit(std::move(batch))), code(BackendCode::InvalidArgument));

        // An error code alone does not prove that nothing was written, so both collections are
        // read back.
        QVERIFY(awaitTask(db.getDocuments(Query(CollectionPath(pathText("users"))))).isEmpty());
        QVERIFY(awaitTask(db.getDocuments(Query(CollectionPath(pathText("posts"))))).isEmpty());
    }

    // Letters beyond the first plane are two UTF-16 units; each id keeps its own record.
    void idsOutsideTheFirstPlaneKeepTheirOwnRecordsInLevelDb()
    {
        QTemporaryDir folder;
        const QStringList ids{pathText("😀"), pathText("😁"), pathText("a😀"), pathText("Ünïcødé"), pathText("?"), pathText("??")};
        {
            // The inner scope closes this store before the folder is opened again; LevelDB lets
            // one opener at a time hold a folder.
            auto db = LocalDocumentDatabase::openLevelDb(m_clock, folder.path());
            for (const QString &id : ids) {
                QVERIFY(isValidPathId(id));
                awaitTask(db->set(DocumentPath(pathText("posts"), id), {{pathText("id"), id}}));
            }
        }
        auto db = LocalDocumentDatabase::openLevelDb(m_clock, folder.path());
        QStringList stored = idsOf(awaitTask(db->getDocuments(Query(CollectionPath(pathText("posts"))))));
        // Both lists are sorted the same way because the test is about which ids exist, not about
        // the order the store returns.
        stored.sort();
        QStringList expected = ids;
        expected.sort();
        QCOMPARE(stored, expected);
        // Each record carries its own id as a field, so two ids that shared one key would show up
        // as a wrong value here.
        for (const QString &id : ids)
            QCOMPARE(dataOf(*db, pathText("posts/") + id).value(pathText("id")).toString(), id);
    }

    // An even number of segments names a document and an odd number a collection: users/u1 has
    // two, posts/p1/comments has three.
    void parsedPaths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isDocument");
        QTest::addColumn<bool>("isCollection");
        QTest::newRow("top-level document") << pathText("users/u1") << true << false;
        QTest::newRow("top-level collection") << pathText("users") << false << true;
        QTest::newRow("nested document") << pathText("posts/p1/comments/c1") << true << false;
        QTest::newRow("nested collection") << pathText("posts/p1/comments") << false << true;
        QTest::newRow("odd ids are fine") << pathText("users/ä b.c@-_") << true << false;
        QTest::newRow("empty") << QString() << false << false;
        // This row and the two after it split into three segments, which would make them
        // collections by count; the empty or dot segment is what rules them out.
        QTest::newRow("trailing slash") << pathText("users/u1/") << false << false;
        QTest::newRow("double slash") << pathText("users//u1") << false << false;
        QTest::newRow("dot segment") << pathText("users/./x") << false << false;
    }

    void parsedPaths()
    {
        QFETCH(QString, text);
        QFETCH(bool, isDocument);
        QFETCH(bool, isCollection);
        QCOMPARE(DocumentPath::parse(text).isValid(), isDocument);
        QCOMPARE(CollectionPath::parse(text).isValid(), isCollection);
        if (isDocument)
            QCOMPARE(DocumentPath::parse(text).toString(), text);
    }

    void pathsNavigate()
    {
        const DocumentPath comment =
            CollectionPath(pathText("posts")).document(pathText("p1")).collection(pathText("comments")).document(pathText("c1"));
        QCOMPARE(comment.toString(), pathText("posts/p1/comments/c1"));
        QCOMPARE(comment.id(), pathText("c1"));
        QCOMPARE(comment.parent().toString(), pathText("posts/p1/comments"));
        QCOMPARE(comment.parent().parent(), DocumentPath(pathText("posts"), pathText("p1")));
        // Climbing above a top-level collection yields an invalid document path, so callers have
        // to check isValid() before using a parent.
        QVERIFY(!CollectionPath(pathText("posts")).parent().isValid());
    }

    void newDocumentsGetFreshIds()
    {
        // The set drops duplicates, so it reaches 100 entries only if no id came up twice.
        QSet<QString> ids;
        for (int i = 0; i < 100; ++i) {
            const DocumentPath path = CollectionPath(pathText("shorts")).newDocument();
            QVERIFY(path.isValid());
            QCOMPARE(path.id().size(), 20);
            ids.insert(path.id());
        }
        QCOMPARE(ids.size(), 100);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(DatabasePathTest)
#include "tst_database_paths.moc"
