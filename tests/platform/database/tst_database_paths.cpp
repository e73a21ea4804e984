#include "DatabaseTestSupport.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "testing/TestClock.h"
#include "TestRunner.h"

#include <QSet>

namespace {

QString s(const char *text)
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
    void refusedIdsStoreNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << s(".");
        QTest::newRow("dot dot") << s("..");
        QTest::newRow("slash") << s("a/b");
        QTest::newRow("leading slash") << s("/a");
        QTest::newRow("NUL") << QString(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"));
    }

    void refusedIdsStoreNothing()
    {
        QFETCH(QString, id);
        QVERIFY(!isValidPathId(id));
        LocalDocumentDatabase db(m_clock);

        const DocumentPath path(s("users"), id);
        QVERIFY(!path.isValid());
        QVERIFY(!path.problem().isEmpty());
        QCOMPARE(codeOf(db.set(path, {{s("v"), 1}})), code(BackendCode::InvalidArgument));
        QCOMPARE(codeOf(db.getDocument(path)), code(BackendCode::InvalidArgument));

        // Refused in any place of a path, also as a collection id, and inside a batch with good writes.
        const DocumentPath nested = DocumentPath(s("posts"), s("p1")).collection(id).document(s("c1"));
        const DocumentPath below = DocumentPath(s("posts"), id).collection(s("comments")).document(s("c1"));
        QVERIFY(!nested.isValid());
        QVERIFY(!below.isValid());
        QVERIFY(!CollectionPath(id).isValid());
        WriteBatch batch;
        batch.set(doc(s("posts/p1")), {{s("v"), 1}});
        batch.set(below, {{s("v"), 1}});
        QCOMPARE(codeOf(db.commit(std::move(batch))), code(BackendCode::InvalidArgument));

        QVERIFY(awaitTask(db.getDocuments(Query(CollectionPath(s("users"))))).isEmpty());
        QVERIFY(awaitTask(db.getDocuments(Query(CollectionPath(s("posts"))))).isEmpty());
    }

    void parsedPaths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isDocument");
        QTest::addColumn<bool>("isCollection");
        QTest::newRow("top-level document") << s("users/u1") << true << false;
        QTest::newRow("top-level collection") << s("users") << false << true;
        QTest::newRow("nested document") << s("posts/p1/comments/c1") << true << false;
        QTest::newRow("nested collection") << s("posts/p1/comments") << false << true;
        QTest::newRow("odd ids are fine") << s("users/ä b.c@-_") << true << false;
        QTest::newRow("empty") << QString() << false << false;
        QTest::newRow("trailing slash") << s("users/u1/") << false << false;
        QTest::newRow("double slash") << s("users//u1") << false << false;
        QTest::newRow("dot segment") << s("users/./x") << false << false;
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
            CollectionPath(s("posts")).document(s("p1")).collection(s("comments")).document(s("c1"));
        QCOMPARE(comment.toString(), s("posts/p1/comments/c1"));
        QCOMPARE(comment.id(), s("c1"));
        QCOMPARE(comment.parent().toString(), s("posts/p1/comments"));
        QCOMPARE(comment.parent().parent(), DocumentPath(s("posts"), s("p1")));
        QVERIFY(!CollectionPath(s("posts")).parent().isValid());
    }

    void newDocumentsGetFreshIds()
    {
        QSet<QString> ids;
        for (int i = 0; i < 100; ++i) {
            const DocumentPath path = CollectionPath(s("shorts")).newDocument();
            QVERIFY(path.isValid());
            QCOMPARE(path.id().size(), 20);
            ids.insert(path.id());
        }
        QCOMPARE(ids.size(), 100);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(DatabasePathTest)
#include "tst_database_paths.moc"
