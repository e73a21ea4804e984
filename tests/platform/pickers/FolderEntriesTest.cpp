#include "pickers/FolderEntries.h"
#include "core/WorkerPool.h"
#include "TestRunner.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

// The picker's list of a folder: what it lists, in which order, and how it follows a folder whose
// entries change (one row at a time, never a fresh list).
class FolderEntriesTest : public QObject
{
    Q_OBJECT

private:
    static void writeEntry(const QString &path, const QByteArray &bytes = "ride")
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QStringList names(const FolderEntries &entries)
    {
        QStringList shown;
        for (int row = 0; row < entries.rowCount(); ++row)
            shown.append(entries.data(entries.index(row), FolderEntries::FileNameRole).toString());
        return shown;
    }

private Q_SLOTS:
    void foldersComeFirstAndFiltersChooseFilesOnly()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("zeta")));
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Alpha")));
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral(".hidden")));
        for (const char *name : {"b.jpg", "IMG_0001.JPG", "a.png", "notes.txt", ".secret.jpg"})
            writeEntry(folder.filePath(QString::fromLatin1(name)));

        FolderEntries entries;
        QAbstractItemModelTester tester(&entries, QAbstractItemModelTester::FailureReportingMode::QtTest);
        entries.setNameFilters({QStringLiteral("*.jpg"), QStringLiteral("*.png")});
        entries.setFolder(QUrl::fromLocalFile(folder.path()));
        QTRY_VERIFY(entries.ready());
        QCOMPARE(names(entries), QStringList({"Alpha", "zeta", "a.png", "b.jpg", "IMG_0001.JPG"}));

        const QModelIndex first = entries.index(0);
        QCOMPARE(entries.data(first, FolderEntries::FileIsDirRole).toBool(), true);
        const QModelIndex picture = entries.index(3);
        QCOMPARE(entries.data(picture, FolderEntries::FileUrlRole).toUrl(), QUrl::fromLocalFile(folder.filePath("b.jpg")));
        QCOMPARE(entries.data(picture, FolderEntries::FileSizeRole).toDouble(), 4.0);
        QVERIFY(entries.data(picture, FolderEntries::FileModifiedRole).toDateTime().isValid());

        // Without filters every file is listed.
        entries.setNameFilters({});
        QTRY_VERIFY(entries.ready());
        QVERIFY(names(entries).contains(QStringLiteral("notes.txt")));
    }

    // A changing folder: a new file is one inserted row, a gone one a removed row, a grown one a
    // changed row; the list is never reset, so a view keeps its place.
    void aChangingFolderChangesRowByRow()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const char *name : {"b.txt", "d.txt", "f.txt"})
            writeEntry(folder.filePath(QString::fromLatin1(name)));
        FolderEntries entries;
        QAbstractItemModelTester tester(&entries, QAbstractItemModelTester::FailureReportingMode::QtTest);
        entries.setFolder(QUrl::fromLocalFile(folder.path()));
        QTRY_VERIFY(entries.ready());

        QSignalSpy resets(&entries, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&entries, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&entries, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&entries, &QAbstractItemModel::dataChanged);

        writeEntry(folder.filePath("a.txt"));
        writeEntry(folder.filePath("e.txt"));
        QVERIFY(QFile::remove(folder.filePath("d.txt")));
        writeEntry(folder.filePath("f.txt"), QByteArray(2000, 'x'));
        // The watcher would do this too, a moment later; refreshing now keeps the test on time.
        entries.refresh();
        QTRY_COMPARE(names(entries), QStringList({"a.txt", "b.txt", "e.txt", "f.txt"}));
        QTRY_COMPARE(entries.data(entries.index(3), FolderEntries::FileSizeRole).toDouble(), 2000.0);

        QCOMPARE(resets.size(), 0);
        QVERIFY(inserted.size() >= 2);
        QVERIFY(removed.size() >= 1);
        // Every change touched one row: no remove-all and insert-all in disguise.
        for (const QList<QVariant> &signal : std::as_const(inserted))
            QCOMPARE(signal.at(1).toInt(), signal.at(2).toInt());
        for (const QList<QVariant> &signal : std::as_const(removed))
            QCOMPARE(signal.at(1).toInt(), signal.at(2).toInt());
        QVERIFY(!changed.isEmpty());
        QCOMPARE(entries.count(), 4);
    }

    // The folder's own changes on disk reach the list without being asked.
    void theFoldersChangesOnDiskAreFollowed()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        FolderEntries entries;
        entries.setFolder(QUrl::fromLocalFile(folder.path()));
        QTRY_VERIFY(entries.ready());
        QCOMPARE(entries.count(), 0);
        writeEntry(folder.filePath("new.jpg"));
        QTRY_COMPARE(names(entries), QStringList({"new.jpg"}));
    }

    // Another folder is a new list: its rows replace the old ones, and nothing of the old folder
    // arrives after it.
    void anotherFolderStartsAnew()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        QVERIFY(first.isValid() && second.isValid());
        writeEntry(first.filePath("old.txt"));
        writeEntry(second.filePath("new.txt"));
        FolderEntries entries;
        QAbstractItemModelTester tester(&entries, QAbstractItemModelTester::FailureReportingMode::QtTest);
        entries.setFolder(QUrl::fromLocalFile(first.path()));
        entries.setFolder(QUrl::fromLocalFile(second.path()));
        QVERIFY(!entries.ready());
        QTRY_VERIFY(entries.ready());
        QCOMPARE(names(entries), QStringList({"new.txt"}));
        entries.setFolder({});
        QCOMPARE(entries.count(), 0);
    }

    // A folder cleared while its listing runs lists nothing once the listing ends, not the
    // process's working folder, and is not ready.
    void aFolderClearedWhileListedListsNothing()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        writeEntry(folder.filePath("ride.txt"));
        // The working folder holds an entry of its own, so that listing it would show.
        const QString workingFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        FolderEntries entries;
        QAbstractItemModelTester tester(&entries, QAbstractItemModelTester::FailureReportingMode::QtTest);
        entries.setFolder(QUrl::fromLocalFile(folder.path()));
        entries.setFolder({});
        // Every listing started ends and hands over its result, twice over for one started after it.
        for (int round = 0; round < 3; ++round) {
            workerPool().waitForDone();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QVERIFY(QDir::setCurrent(workingFolder));
        QCOMPARE(entries.count(), 0);
        QVERIFY(!entries.ready());
    }
};

QUILLMERE_TEST_GUILESS_MAIN(FolderEntriesTest)
#include "FolderEntriesTest.moc"
