/*
 * Checks that the table of transfer tasks keeps its contents across a restart and copes with a
 * file it cannot read. A restart is played by destroying one table and building another on the
 * same path, so the file is the only thing that links the two. The damaged cases write the file by
 * hand and then look at what the constructor made of it.
 */
#include "TestRunner.h"

#include "transfers/TransferTaskTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TransferTableTest : public QObject
{
    Q_OBJECT

    static TransferTask task(const QString &description)
    {
        TransferTask task;
        task.request.url = QUrl(QStringLiteral("http://127.0.0.1:4711/tusupload/abc"));
        task.request.method = "PATCH";
        task.request.setHeader("Upload-Offset", "0");
        task.request.setHeader("VideoId", "S1");
        task.filePath = QStringLiteral("/data/VideoUploads/A.mp4");
        task.description = description;
        task.createdAtMs = 1234;
        return task;
    }

private Q_SLOTS:
    void tasksAndTheirOutcomesSurviveARestart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.json"));
        // Declared outside the inner scope because the ids must outlive the first table: they are
        // the keys for finding the same rows in the second one.
        qint64 running = 0;
        qint64 ended = 0;
        {
            // The scope's end destroys this table, so whatever it was told must be on disk when
            // its destructor returns.
            TransferTaskTable table(path);
            running = table.add(task(QStringLiteral("{\"n\":1}")));
            ended = table.add(task(QStringLiteral("second")));
            table.complete(ended, TransferResult::failed(QStringLiteral("Connection refused")));
            // Takes the newest id and gives it up again, which leaves a gap that the last check of
            // this test depends on.
            const qint64 gone = table.add(task(QStringLiteral("third")));
            table.remove(gone);
        }
        TransferTaskTable again(path);
        QVERIFY(again.loadError().isEmpty());
        QCOMPARE(again.rows().size(), 2);
        const TransferTaskTable::Row first = *again.row(running);
        QCOMPARE(first.state, TransferTaskTable::State::running);
        // Compares the whole request, headers included, with a freshly built one; the description
        // is not part of it.
        QCOMPARE(first.task.request, task({}).request);
        QCOMPARE(first.task.description, QStringLiteral("{\"n\":1}"));
        QCOMPARE(first.task.createdAtMs, 1234);
        const TransferTaskTable::Row second = *again.row(ended);
        QCOMPARE(second.state, TransferTaskTable::State::completed);
        QCOMPARE(second.result.error, std::optional<QString>(QStringLiteral("Connection refused")));
        QVERIFY(again.hasRunning());
        // Ids are never handed out twice, not even those of removed tasks.
        QVERIFY(again.add(task({})) > ended + 1);
    }

    void aDamagedTableStartsEmptyAndIsKept_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("no JSON") << QByteArray("{\"tasks\": [");
        // Valid JSON this time, but the one task lacks fields it needs, so the whole table is
        // rejected.
        QTest::newRow("a task without its request") << QByteArray("{\"nextId\":2,\"tasks\":[{\"id\":1,\"file\":\"f\"}]}");
        // This task has its request; the value of `state` is what the table cannot map.
        QTest::newRow("an unknown state") << QByteArray(
            "{\"nextId\":2,\"tasks\":[{\"id\":1,\"file\":\"f\",\"description\":\"\",\"state\":\"odd\","
            "\"request\":{\"url\":\"http://x/\",\"method\":\"PATCH\",\"headers\":[],\"timeoutMs\":1}}]}");
    }

    void aDamagedTableStartsEmptyAndIsKept()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        TransferTaskTable table(path);
        QVERIFY(!table.loadError().isEmpty());
        QVERIFY(table.rows().isEmpty());
        // The unreadable contents stay beside the table under a new name, so starting empty does
        // not destroy them.
        QVERIFY(QFile::exists(path + QStringLiteral(".damaged")));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(TransferTableTest)
#include "TransferTableTest.moc"
