/*
 * Checks what opening the data folder guarantees to the parts that write into it: nobody but the
 * owner gets access, leftovers of interrupted writes are removed, and one holder at a time has the
 * folder. The object that open() returns stands for that hold and is kept in a variable while the
 * folder is in use. The tests prepare a folder on disk, open it, and then look at permissions, at
 * the files that remain or at the error's text. The process-wide umask is shared by them and is
 * set back after each test.
 */
#include "../TestFiles.h"
#include "backend/FileStorage.h"
#include "backend/local/DataFolder.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalBackend.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "device/QSettingsStore.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "TestRunner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Every path under `folder` (the folder itself included) that others than its owner may read,
// write or enter.
QStringList openToOthers(const QString &folder)
{
    QStringList open;
    // The iterator gives just the entries below the folder, so the folder itself is put in first.
    QStringList paths{folder};
    // Hidden and System add dot files and special files such as sockets, which a plain listing
    // leaves out.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    for (const QString &path : paths) {
        // lstat looks at a link itself and not at its target. Mode 0644 has 044 left for group and
        // others and is listed as "(644)"; 0600 has nothing left and passes. A path that cannot be
        // examined is listed as well, with mode 0 from the zeroed struct, so that it fails the
        // test instead of being overlooked.
        struct stat info{};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
            open.append(QStringLiteral("%1 (%2)").arg(path).arg(info.st_mode & 0777, 0, 8));
    }
    return open;
}

} // namespace

class LocalDataFolderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function. The umask belongs to the whole process, so a
    // change made during one test would otherwise carry over to the next.
    void cleanup() { ::umask(S_IWGRP | S_IWOTH); }

    // Account hashes, mails with their codes and every document: nothing of it for other users.
    void everythingInTheDataFolderIsTheOwnersAlone()
    {
        ::umask(S_IWGRP | S_IWOTH); // as on most desktops: new files readable by everyone
        QTemporaryDir parent;
        const QString data = parent.filePath(QStringLiteral("data"));
        // Left open by an older version: tightened at the start.
        QVERIFY(QDir().mkpath(data + QStringLiteral("/mail")));
        QVERIFY(writeFile(data + QStringLiteral("/mail/verify-rider-1.txt"), "code 123456"));
        // Gives the folder mode 0705, so that others can list and enter it before it is opened.
        QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                        | QFileDevice::ReadOther | QFileDevice::ExeOther);

        // Opened before the backend exists, so that the rules for new files already hold when it
        // writes its first one. The variable keeps the folder held until the test ends.
        const auto folder = DataFolder::open(data, false);
        TestClock clock;
        {
            LocalBackendOptions options;
            options.clock = &clock;
            options.dataFolder = data + QStringLiteral("/backend");
            options.passwordIterations = 1000;
            // The backend gets its database from the options. Its files lie inside the data folder
            // and fall under the same check.
            options.database = LocalDocumentDatabase::openLevelDb(clock, data + QStringLiteral("/backend/documents"));
            LocalBackend backend = makeLocalBackend(std::move(options));
            awaitTask(backend.auth->createAccount(QStringLiteral("rider@example.com"), QStringLiteral("secret-1")));
            awaitTask(backend.clients.storage->putData(QStringLiteral("users/u1/avatar.jpg"), "jpeg",
                                                       QStringLiteral("image/jpeg")));
            awaitTask(backend.clients.database->set(DocumentPath(QStringLiteral("users"), QStringLiteral("u1")),
                                                    {{QStringLiteral("name"), QStringLiteral("Rider")}}));
            QSettingsStore settings(data + QStringLiteral("/settings.ini"));
            QVERIFY(settings.setValue(QStringLiteral("quillmere.palette"), QStringLiteral("ocean")));
            QVERIFY(writeFile(data + QStringLiteral("/mail/verify-rider-2.txt"), "code 654321"));
        }
        // These two show that accounts and documents were really written. An empty folder would
        // pass the permission check without proving anything.
        QVERIFY(QFile::exists(data + QStringLiteral("/backend/accounts.json")));
        QVERIFY(QFile::exists(data + QStringLiteral("/backend/documents/CURRENT")));
        const QStringList open = openToOthers(data);
        QVERIFY2(open.isEmpty(), qPrintable(open.join(QStringLiteral(", "))));
    }

    // A write cut off by a kill leaves its temporary twin, which holds the whole file.
    void leftoverTwinsOfAtomicWritesAreSwept()
    {
        QTemporaryDir parent;
        const QString data = parent.filePath(QStringLiteral("data"));
        // Each is the name of a data file followed by a dot and six letters or digits.
        const QStringList twins{QStringLiteral("/backend/accounts.json.Ab12Cd"),
                                QStringLiteral("/backend/files/index.json.x9Y8z7"),
                                QStringLiteral("/backend/files/objects/ABCDEFGHIJKLMNOPQRSTUVWXYZ012345.qQ1wW2"),
                                QStringLiteral("/settings.ini.zzzzzz")};
        // The ending alone must not decide: notes.json.Ab12Cd has the same form but does not
        // belong to a file the sweep knows. The finished files themselves have to stay too.
        const QStringList kept{QStringLiteral("/backend/accounts.json"), QStringLiteral("/mail/verify-a-1.txt"),
                               QStringLiteral("/backend/files/objects/ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"),
                               QStringLiteral("/backend/notes.json.Ab12Cd"), QStringLiteral("/backend/documents/LOG.old")};
        for (const QString &path : twins + kept) {
            // Creates the missing parent folders; mkpath also succeeds when they are already
            // there.
            QVERIFY(QDir().mkpath(QFileInfo(data + path).absolutePath()));
            QVERIFY(writeFile(data + path, "x"));
        }
        // The sweep is part of opening, so the results can be checked directly afterwards.
        const auto folder = DataFolder::open(data, false);
        for (const QString &path : twins)
            QVERIFY2(!QFile::exists(data + path), qPrintable(path));
        for (const QString &path : kept)
            QVERIFY2(QFile::exists(data + path), qPrintable(path));
    }

    void aSecondAppOnTheSameFolderIsToldWhoHasIt_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("says");
        // The placeholders are filled in by the test, with the process id for %1 and the folder
        // for %2.
        QTest::newRow("de") << true << QStringLiteral("Ein anderes Quillmere (Prozess %1) hat den Datenordner %2 schon "
                                                      "geöffnet. Beende es zuerst, oder wähle mit --data-dir einen "
                                                      "anderen Ordner.");
        QTest::newRow("en") << false << QStringLiteral("Another Quillmere (process %1) already has the data folder %2 "
                                                       "open. Quit it first, or choose another folder with --data-dir.");
    }

    void aSecondAppOnTheSameFolderIsToldWhoHasIt()
    {
        QFETCH(bool, german);
        QFETCH(QString, says);
        QTemporaryDir parent;
        const QString data = QDir(parent.path()).absoluteFilePath(QStringLiteral("data"));
        // Must stay in a variable: the folder is held for as long as this object lives.
        auto first = DataFolder::open(data, german);
        try {
            DataFolder::open(data, german);
            QFAIL("a second open of the same data folder succeeded");
        } catch (const DataFolderError &error) {
            // Both opens come from this process, so the holder named in the message is the test's
            // own process id. It also shows that the hold works within one process and not just
            // between two.
            QCOMPARE(QString::fromUtf8(error.what()),
                     says.arg(QCoreApplication::applicationPid()).arg(QDir::toNativeSeparators(data)));
        }
        // Free again once the first app has gone.
        first.reset();
        // The new hold is a temporary and ends with this statement.
        QVERIFY(DataFolder::open(data, german));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(LocalDataFolderTest)
#include "tst_local_data_folder.moc"
