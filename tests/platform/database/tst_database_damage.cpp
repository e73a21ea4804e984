#include "../TestFiles.h"
#include "DatabaseTestSupport.h"
#include "backend/database/CompiledQuery.h"
#include "backend/database/DocumentValues.h"
#include "backend/database/LevelDbDocumentStorage.h"
#include "backend/database/LevelDbLog.h"
#include "TestRunner.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <leveldb/db.h>

namespace {

QString damageText(const char *text)
{
    return QString::fromUtf8(text);
}

bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QString &name : QDir(from).entryList(QDir::Files)) {
        if (!QFile::copy(from + u'/' + name, to + u'/' + name))
            return false;
    }
    return true;
}

QVariantMap documentNumber(int n)
{
    return {{damageText("n"), qint64(n)}, {damageText("text"), QStringLiteral("doc %1 ✓").arg(n)}};
}

// One write per document, so that the write log holds one record for each.
void store(DocumentStorage &storage, const QString &prefix, int count)
{
    for (int n = 0; n < count; ++n)
        storage.apply({{DocumentPath(damageText("posts"), prefix + QString::number(n)), documentNumber(n)}});
}

constexpr int documentsPerFile = 4;

// Four documents in a table file (the first write log, turned into a table when the store reopened)
// and four in the current write log.
QMap<QString, QVariantMap> makeSmallStore(const QString &folder)
{
    store(*openLevelDbDocumentStorage(folder), damageText("t"), documentsPerFile);
    openLevelDbDocumentStorage(folder);
    store(*openLevelDbDocumentStorage(folder), damageText("l"), documentsPerFile);
    QMap<QString, QVariantMap> expected;
    for (int n = 0; n < documentsPerFile; ++n) {
        expected.insert(damageText("t") + QString::number(n), documentNumber(n));
        expected.insert(damageText("l") + QString::number(n), documentNumber(n));
    }
    return expected;
}

QMap<QString, QVariantMap> readAll(DocumentStorage &storage)
{
    QMap<QString, QVariantMap> found;
    storage.forEach(CollectionPath(damageText("posts")),
                    [&found](const QString &id, const QVariantMap &data) { found.insert(id, data); });
    return found;
}

// Where the damaged store went: the folders beside `folder` whose name says so.
QStringList keptCopies(const QString &folder)
{
    const QFileInfo info(folder);
    QStringList kept;
    for (const QString &name : info.dir().entryList({info.fileName() + damageText(".damaged-*")}, QDir::Dirs))
        kept.append(info.dir().filePath(name));
    return kept;
}

// Every open of a store syncs its files: in memory, where the system offers a folder there, the
// thousands of opens of the flip test take seconds instead of minutes.
QString scratchParent()
{
    const QFileInfo shm(damageText("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.filePath() + damageText("/quillmere-damage-XXXXXX")
                                           : QDir::tempPath() + damageText("/quillmere-damage-XXXXXX");
}

struct Outcome
{
    int intact = 0;    // the flip changed nothing that is read
    int recovered = 0; // the store was moved aside and repaired, and the rider is told
    int refused = 0;   // an error: nothing was read as if it were whole
};

} // namespace

class DatabaseDamageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every single byte of a table file, a write log and the manifest is flipped in turn. Each flip
    // must end in one of three ways: the documents read back exactly; or the open reports a recovery,
    // keeps the damaged store aside unchanged, and the repaired store holds no document that differs
    // from what was written; or an error. Never a changed or missing document without a word, and
    // never an abort.
    void everyFlippedByteIsFoundOrHarmless_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::newRow("table file") << damageText("*.ldb");
        QTest::newRow("write log") << damageText("*.log");
        QTest::newRow("manifest") << damageText("MANIFEST-*");
    }

    void everyFlippedByteIsFoundOrHarmless()
    {
        QFETCH(QString, pattern);
        QTemporaryDir dir(scratchParent());
        QVERIFY(dir.isValid());
        const QString pristine = dir.filePath(damageText("pristine"));
        const QMap<QString, QVariantMap> expected = makeSmallStore(pristine);
        const QStringList files = QDir(pristine).entryList({pattern}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QByteArray original = readFile(pristine + u'/' + files.first());
        QVERIFY(original.size() > 20);

        Outcome outcome;
        for (qsizetype at = 0; at < original.size(); ++at) {
            const QString where = QStringLiteral("byte %1 of %2").arg(at).arg(files.first());
            const QString work = dir.filePath(QStringLiteral("work-%1").arg(at));
            QVERIFY(copyFolder(pristine, work));
            QByteArray flipped = original;
            flipped[at] = char(~flipped.at(at));
            QVERIFY(writeFile(work + u'/' + files.first(), flipped));

            std::optional<DocumentStoreRecovery> recovery;
            try {
                auto storage = openLevelDbDocumentStorage(work, &recovery);
                const QMap<QString, QVariantMap> found = readAll(*storage);
                if (!recovery) {
                    QVERIFY2(found.keys() == expected.keys(), qPrintable(where + damageText(": documents went missing")));
                    for (auto it = found.cbegin(); it != found.cend(); ++it)
                        QVERIFY2(DocumentValues::identical(*it, expected.value(it.key())), qPrintable(where));
                    ++outcome.intact;
                    QVERIFY(keptCopies(work).isEmpty());
                } else {
                    for (auto it = found.cbegin(); it != found.cend(); ++it) {
                        QVERIFY2(expected.contains(it.key()), qPrintable(where + damageText(": a document appeared")));
                        QVERIFY2(DocumentValues::identical(*it, expected.value(it.key())),
                                 qPrintable(where + damageText(": a recovered document changed")));
                    }
                    QCOMPARE(recovery->recoveredDocuments, qint64(found.size()));
                    QCOMPARE(keptCopies(work), QStringList{recovery->keptAt});
                    QVERIFY2(readFile(recovery->keptAt + u'/' + files.first()) == flipped,
                             qPrintable(where + damageText(": the damaged store was not kept as it was")));
                    ++outcome.recovered;
                }
            } catch (const BackendError &error) {
                QVERIFY2(!recovery, qPrintable(where));
                // Nothing is deleted: the damaged file is still in the store or in the copy kept aside.
                const QStringList kept = keptCopies(work);
                QVERIFY2(readFile(work + u'/' + files.first()) == flipped
                             || (kept.size() == 1 && readFile(kept.first() + u'/' + files.first()) == flipped),
                         qPrintable(where + damageText(": ") + error.message()));
                ++outcome.refused;
            }
            QDir(work).removeRecursively();
            for (const QString &kept : keptCopies(work))
                QDir(kept).removeRecursively();
        }
        // Damage in these files is found, not just survived.
        QVERIFY(outcome.recovered + outcome.refused > original.size() / 2);
    }

    void aRecoveredStoreKeepsEverySoundWriteOfItsLog()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(damageText("documents"));
        const QMap<QString, QVariantMap> expected = makeSmallStore(folder);
        const QString log = folder + u'/' + QDir(folder).entryList({damageText("*.log")}, QDir::Files).first();
        // Four writes, one record each: damage the third one's payload.
        const LevelDbLog::Contents contents = LevelDbLog::read(readFile(log));
        QVERIFY(!contents.damaged);
        QCOMPARE(contents.records.size(), documentsPerFile);
        QByteArray bytes = readFile(log);
        const qsizetype third = bytes.indexOf(contents.records.at(2)) + 16;
        bytes[third] = char(bytes.at(third) ^ 0x01);
        QVERIFY(writeFile(log, bytes));

        std::optional<DocumentStoreRecovery> recovery;
        auto storage = openLevelDbDocumentStorage(folder, &recovery);
        QVERIFY(recovery);
        QVERIFY(recovery->changesLost);
        QCOMPARE(recovery->recoveredDocuments, qint64(2 * documentsPerFile - 1));
        QStringList ids = readAll(*storage).keys();
        QVERIFY(!ids.contains(damageText("l2")));
        QVERIFY(ids.contains(damageText("l3")));
        QCOMPARE(ids.size(), 2 * documentsPerFile - 1);
        // The indexes were built anew from what was recovered: an ordered query lists exactly it.
        QStringList byNumber;
        for (const DocumentSnapshot &document :
             CompiledQuery(Query(CollectionPath(damageText("posts"))).orderBy(damageText("n"), Query::Direction::Descending)).run(*storage))
            byNumber.append(document.id);
        QCOMPARE(byNumber, (QStringList{damageText("t3"), damageText("l3"), damageText("t2"), damageText("t1"), damageText("l1"), damageText("t0"), damageText("l0")}));
        // Nothing left behind that needs a repair at the next start.
        storage.reset();
        std::optional<DocumentStoreRecovery> again;
        storage = openLevelDbDocumentStorage(folder, &again);
        QVERIFY(!again);
        QCOMPARE(readAll(*storage).size(), 2 * documentsPerFile - 1);
    }

    // A longer record length at the end of the log reads to LevelDB like a write cut off by a crash:
    // it would drop that write and every later one without a word.
    void aLengthThatReachesPastTheLogIsDamage()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(damageText("documents"));
        makeSmallStore(folder);
        const QString log = folder + u'/' + QDir(folder).entryList({damageText("*.log")}, QDir::Files).first();
        QByteArray bytes = readFile(log);
        bytes[5] = char(0x7f); // the first record's length, high byte
        QVERIFY(writeFile(log, bytes));
        QVERIFY(LevelDbLog::read(bytes).damaged);

        std::optional<DocumentStoreRecovery> recovery;
        auto storage = openLevelDbDocumentStorage(folder, &recovery);
        QVERIFY(recovery);
        QCOMPARE(recovery->recoveredDocuments, qint64(documentsPerFile));
    }

    void theRiderIsToldWhatWasRecovered()
    {
        DocumentStoreRecovery recovery{damageText("/data/backend/documents.damaged-20260101-120000"),
                                       damageText("checksum mismatch"), 11, false};
        QCOMPARE(recovery.describe(false),
                 damageText("The document store was damaged. It is kept unchanged in "
                   "/data/backend/documents.damaged-20260101-120000; 11 documents were recovered from a copy."));
        QCOMPARE(recovery.describe(true),
                 damageText("Der Dokumentspeicher war beschädigt. Er liegt unverändert in "
                   "/data/backend/documents.damaged-20260101-120000; aus einer Kopie wurden 11 Dokumente "
                   "wiederhergestellt."));
        recovery.changesLost = true;
        QCOMPARE(recovery.describe(false),
                 damageText("The document store was damaged. It is kept unchanged in "
                   "/data/backend/documents.damaged-20260101-120000; 11 documents were recovered from a copy. "
                   "Changes in the damaged part are lost: documents may be back in an earlier version, and "
                   "deleted documents may be back."));
        QCOMPARE(recovery.describe(true),
                 damageText("Der Dokumentspeicher war beschädigt. Er liegt unverändert in "
                   "/data/backend/documents.damaged-20260101-120000; aus einer Kopie wurden 11 Dokumente "
                   "wiederhergestellt. Änderungen im beschädigten Teil sind verloren: Dokumente können in einer "
                   "früheren Fassung und gelöschte Dokumente wieder da sein."));
    }

    // LevelDB reads a manifest as it reads a write log: a last record whose length reaches past the
    // end is a write cut off by a crash, and dropped. When that record added a table (here the one a
    // full write buffer was flushed to while the store was open), its documents were gone for good,
    // the table deleted as unused, without a word.
    void aDamagedManifestIsRepairedWithEveryDocument()
    {
        QTemporaryDir dir(scratchParent());
        const QString folder = dir.filePath(damageText("documents"));
        constexpr int bigDocuments = 700; // 5.6 MB: more than LevelDB's write buffer of 4 MB
        const auto bigDocument = [](int n) {
            QVariantMap document = documentNumber(n);
            document.insert(damageText("padding"), QString(8000, QLatin1Char('a' + n % 26)));
            return document;
        };
        {
            auto storage = openLevelDbDocumentStorage(folder);
            for (int n = 0; n < bigDocuments; ++n)
                storage->apply(
                    {{DocumentPath(damageText("posts"), damageText("b") + QString::number(n)), bigDocument(n)}});
        }
        const QString manifest =
            folder + u'/' + QDir(folder).entryList({damageText("MANIFEST-*")}, QDir::Files).first();
        QByteArray bytes = readFile(manifest);
        QVERIFY(!LevelDbLog::read(bytes).damaged);
        QVERIFY(LevelDbLog::read(bytes).records.size() >= 3);
        qsizetype last = 0;
        for (qsizetype at = 0; at + 7 <= bytes.size();) {
            last = at;
            at += 7 + (qsizetype(quint8(bytes.at(at + 4))) | (qsizetype(quint8(bytes.at(at + 5))) << 8));
        }
        bytes[last + 5] = char(bytes.at(last + 5) ^ 0x01); // the length, 256 bytes longer than the file
        QVERIFY(writeFile(manifest, bytes));
        QVERIFY(LevelDbLog::read(bytes).damaged);

        std::optional<DocumentStoreRecovery> recovery;
        auto storage = openLevelDbDocumentStorage(folder, &recovery);
        const QMap<QString, QVariantMap> found = readAll(*storage);
        QVERIFY2(recovery, qPrintable(QStringLiteral("the damage went unseen; %1 documents left").arg(found.size())));
        QVERIFY2(recovery->damage.contains(damageText("manifest")), qPrintable(recovery->damage));
        QCOMPARE(recovery->recoveredDocuments, qint64(bigDocuments));
        // Nothing was left out: every table and log was there to rebuild it from.
        QVERIFY(!recovery->changesLost);
        QCOMPARE(found.size(), bigDocuments);
        for (int n = 0; n < bigDocuments; ++n)
            QVERIFY(DocumentValues::identical(found.value(damageText("b") + QString::number(n)), bigDocument(n)));
        QCOMPARE(readFile(recovery->keptAt + u'/' + QFileInfo(manifest).fileName()), bytes);
    }

    void aRepairThatBringsBackAnEarlierStateSaysSo_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("a later version lost") << false;
        QTest::newRow("a deletion lost") << true;
    }

    // A document's first version sits in a table, its change (or deletion) in the write log, whose
    // record is damaged: the repair brings the first version back, and the rider is told.
    void aRepairThatBringsBackAnEarlierStateSaysSo()
    {
        QFETCH(bool, deleted);
        QTemporaryDir dir;
        const QString folder = dir.filePath(damageText("documents"));
        const DocumentPath path(damageText("posts"), damageText("p"));
        openLevelDbDocumentStorage(folder)->apply({{path, documentNumber(1)}});
        openLevelDbDocumentStorage(folder);
        std::optional<QVariantMap> later;
        if (!deleted)
            later = documentNumber(2);
        openLevelDbDocumentStorage(folder)->apply({{path, later}});
        const QString log = folder + u'/' + QDir(folder).entryList({damageText("*.log")}, QDir::Files).first();
        QByteArray bytes = readFile(log);
        QCOMPARE(LevelDbLog::read(bytes).records.size(), 1);
        bytes[10] = char(bytes.at(10) ^ 0x01);
        QVERIFY(writeFile(log, bytes));

        std::optional<DocumentStoreRecovery> recovery;
        auto storage = openLevelDbDocumentStorage(folder, &recovery);
        QVERIFY(recovery);
        QVERIFY(DocumentValues::identical(readAll(*storage).value(damageText("p")), documentNumber(1)));
        QVERIFY(recovery->changesLost);
        QVERIFY(recovery->describe(false).contains(damageText("may be back in an earlier version")));
    }

    void aLogWrittenByUsReadsBackWhole_data()
    {
        QTest::addColumn<QList<QByteArray>>("records");
        QTest::newRow("none") << QList<QByteArray>{};
        QTest::newRow("empty record") << QList<QByteArray>{QByteArray()};
        QTest::newRow("small records") << QList<QByteArray>{"one", "two", "three"};
        QTest::newRow("a record over several blocks")
            << QList<QByteArray>{"before", QByteArray(100000, 'x'), "after"};
        QTest::newRow("a block's tail too short for a header")
            << QList<QByteArray>{QByteArray(32768 - 7 - 7 - 3, 'a'), "b"};
    }

    void aLogWrittenByUsReadsBackWhole()
    {
        QFETCH(QList<QByteArray>, records);
        const LevelDbLog::Contents contents = LevelDbLog::read(LevelDbLog::write(records));
        QVERIFY(!contents.damaged);
        QCOMPARE(contents.records, records);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(DatabaseDamageTest)
#include "tst_database_damage.moc"
