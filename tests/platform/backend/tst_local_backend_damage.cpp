/*
 * Writes a sound data folder with one backend, alters the bytes of its JSON files, and checks that
 * the next start refuses them, names the file and keeps a copy. Damage is tried both with the
 * checksum line left in place and with it removed, since the two are caught by different checks.
 * The remaining tests cover the other side: sound files, files without a checksum and odd but
 * legal values must load, and a later write must keep their content. Each test builds its own
 * folder through the same helpers, so none depends on another.
 */
#include "../TestFiles.h"
#include "backend/Auth.h"
#include "backend/FileStorage.h"
#include "backend/local/JsonFile.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalBackend.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "TestRunner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The options keep the address of the clock, so the caller's clock must outlive the backend made
// from them.
LocalBackendOptions optionsFor(const QString &folder, TestClock &clock)
{
    LocalBackendOptions options;
    options.clock = &clock;
    options.dataFolder = folder;
    options.passwordIterations = 1000;
    return options;
}

// Two accounts with passwords, the second disabled, and the first signed in.
void makeAccounts(const QString &folder, TestClock &clock)
{
    // The backend is local to this function: when it returns, just the files are left, ready to be
    // altered and opened by another backend.
    LocalBackend backend = makeLocalBackend(optionsFor(folder, clock));
    const AuthAccount second = awaitTask(backend.auth->createAccount(QStringLiteral("second@example.com"),
                                                                     QStringLiteral("secret-2")));
    backend.auth->setDisabled(second.uid, true);
    // Creating an account also signs it in. Signing out here and creating the first account last
    // leaves that one as the current account in the file.
    backend.auth->signOut();
    awaitTask(backend.auth->createAccount(QStringLiteral("first@example.com"), QStringLiteral("secret-1")));
    awaitTask(backend.clients.storage->putData(QStringLiteral("users/u1/avatar.jpg"), "jpeg",
                                               QStringLiteral("image/jpeg")));
}

// The file as it was written before files carried their checksum: without its last line.
QByteArray withoutChecksumLine(const QByteArray &contents)
{
    // The search starts at the last but one byte, to step over the newline that ends the file. For
    // "{}\nsha256:ab\n", 13 bytes long, it starts at 11, finds the newline at 2 and gives 3 as the
    // line's start, so "{}\n" is kept. Without an earlier newline the result is -1 + 1 = 0, and
    // the whole content counts as the last line.
    const qsizetype lineStart = contents.lastIndexOf('\n', contents.size() - 2) + 1;
    // Contents whose last line is no checksum come back unchanged. The tests compare the result
    // with the input to learn whether there was a checksum line.
    return contents.mid(lineStart).startsWith("sha256:") ? contents.left(lineStart) : contents;
}

} // namespace

class LocalBackendDamageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each damage of the accounts once loaded quietly: no accounts, a disabled account enabled
    // again, a password gone. The rows without a checksum are files written before files carried
    // one, where the strict reading alone must find the damage; the rows with one are changes that
    // read as valid JSON of the right shape, which only the checksum tells.
    void aDamagedFileStopsTheBackendAndIsKept_data()
    {
        // A row replaces the first occurrence of "from" in the file by "to". The last column tells
        // whether the old checksum line stays in place, where it no longer fits the content.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<bool>("checksummed");
        const QString accounts = QStringLiteral("accounts.json");
        QTest::newRow("checksum: an e-mail address") << accounts << QByteArray("first@example.com")
                                                     << QByteArray("first@exampld.com") << true;
        QTest::newRow("checksum: a disabled account enabled") << accounts << QByteArray("\"disabled\": true")
                                                              << QByteArray("\"disabled\": false") << true;
        QTest::newRow("checksum: a file's content type")
            << QStringLiteral("files/index.json") << QByteArray("image/jpeg") << QByteArray("image/jpef") << true;
        QTest::newRow("the list of accounts misspelt") << accounts << QByteArray("\"accounts\"")
                                                       << QByteArray("\"acfounts\"") << false;
        // The entry then has no disabled flag at all. A missing flag must be refused and not taken
        // as false.
        QTest::newRow("the disabled flag misspelt") << accounts << QByteArray("\"disabled\": true")
                                                    << QByteArray("\"disablfd\": true") << false;
        QTest::newRow("the disabled flag turned into text") << accounts << QByteArray("\"disabled\": true")
                                                            << QByteArray("\"disabled\": \"t\"") << false;
        QTest::newRow("a password entry misspelt") << accounts << QByteArray("\"password\"")
                                                   << QByteArray("\"passwnrd\"") << false;
        // Turns "uid": "abc" into "uid": 7, "x": "abc". The old text moves to an unknown key, so
        // the file remains valid JSON and the type of the uid is what is wrong.
        QTest::newRow("a uid turned into a number") << accounts << QByteArray("\"uid\": \"")
                                                    << QByteArray("\"uid\": 7, \"x\": \"") << false;
        // The digits that follow are kept: 123 becomes 0.5123, still a JSON number but not a whole
        // count of milliseconds.
        QTest::newRow("a time with a fraction") << accounts << QByteArray("\"createdAtMs\": ")
                                                << QByteArray("\"createdAtMs\": 0.5") << false;
        QTest::newRow("the version as text") << accounts << QByteArray("\"version\": 1")
                                             << QByteArray("\"version\": \"1\"") << false;
        // A percent sign is not in the base64 alphabet. A lenient decoder would skip it and return
        // the old salt, so the decoding has to be strict.
        QTest::newRow("a salt no longer base64") << accounts << QByteArray("\"salt\": \"")
                                                 << QByteArray("\"salt\": \"%") << false;
        // Puts an x in front of the stored uid, which then matches none of the accounts in the
        // file.
        QTest::newRow("the signed-in account unknown") << accounts << QByteArray("\"currentUid\": \"")
                                                       << QByteArray("\"currentUid\": \"x") << false;
        QTest::newRow("the file index's objects misspelt")
            << QStringLiteral("files/index.json") << QByteArray("\"objects\"") << QByteArray("\"objfcts\"") << false;
    }

    void aDamagedFileStopsTheBackendAndIsKept()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(bool, checksummed);
        QTemporaryDir folder;
        TestClock clock;
        makeAccounts(folder.path(), clock);
        const QString path = folder.filePath(file);
        QByteArray damaged = readFile(path);
        if (!checksummed) {
            damaged = withoutChecksumLine(damaged);
            // Makes sure that a line was really removed. Otherwise the row would be caught by the
            // checksum and say nothing about the strict reading.
            QVERIFY(damaged != readFile(path));
        }
        // If the text were not in the file, indexOf would give -1 and the row would not make the
        // damage it names.
        QVERIFY2(damaged.contains(from), damaged.constData());
        damaged.replace(damaged.indexOf(from), from.size(), to);
        QVERIFY(writeFile(path, damaged));

        // The first start makes the copy. The second meets the same damaged file with the copy
        // already beside it and must fail in the same way.
        for (int start = 0; start < 2; ++start) {
            try {
                makeLocalBackend(optionsFor(folder.path(), clock));
                // Reached if nothing was thrown; QFAIL then leaves the test function.
                QFAIL("the backend started over a damaged file");
            } catch (const LocalBackendDamaged &error) {
                QVERIFY2(QString::fromUtf8(error.what()).contains(path), error.what());
                QVERIFY2(QString::fromUtf8(error.what()).contains(path + QStringLiteral(".damaged")), error.what());
                // An implication: rows with a checksum must be refused because of it, while rows
                // without one may give another reason.
                QVERIFY2(!checksummed || QString::fromUtf8(error.what()).contains(QStringLiteral("checksum")),
                         error.what());
            }
        }
        // The refusal leaves the file itself byte for byte as it was, and the copy equals it.
        QCOMPARE(readFile(path), damaged);
        QCOMPARE(readFile(path + QStringLiteral(".damaged")), damaged);
        // The second start found its copy already there and made no other.
        QVERIFY(!QFile::exists(path + QStringLiteral(".damaged-2")));
    }

    void everyFlippedBitIsFound_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("accounts") << QStringLiteral("accounts.json");
        QTest::newRow("file index") << QStringLiteral("files/index.json");
    }

    // A changed byte of a password hash, an e-mail address, a blob name or a token still reads as
    // valid JSON of the right shape: only the checksum tells. Each byte is flipped in one of its bits.
    // A file is taken without its checksum line only as written before files carried one: a lost or
    // an added byte anywhere (in the line too) leaves no file that reads as one without its line.
    void everyFlippedBitIsFound()
    {
        QFETCH(QString, file);
        QTemporaryDir folder;
        TestClock clock;
        makeAccounts(folder.path(), clock);
        const QString path = folder.filePath(file);
        const QByteArray written = readFile(path);
        QString error;
        // The untouched file has to be readable first, or the refusals in the loop would prove
        // nothing.
        QVERIFY2(readChecksummedJsonObject(path, &error), qPrintable(error));
        for (qsizetype at = 0; at < written.size(); ++at) {
            QByteArray flipped = written;
            // The position picks the bit: byte 0 has bit 0 flipped, byte 10 has bit 2, a mask of
            // 4. The mask is never zero, so the byte always changes.
            flipped[at] = char(flipped.at(at) ^ (1 << (at % 8)));
            // remove() and insert() change the array they are called on, so each works on a fresh
            // copy of the written bytes.
            const std::pair<const char *, QByteArray> damages[] = {
                {"flipped", flipped}, {"lost", QByteArray(written).remove(at, 1)}, {"added", QByteArray(written).insert(at, ' ')}};
            for (const auto &[damage, damaged] : damages) {
                QVERIFY(writeFile(path, damaged));
                // Cleared so that the message checked below comes from this read and not from the
                // one before.
                error.clear();
                QVERIFY2(!readChecksummedJsonObject(path, &error), qPrintable(QStringLiteral("byte %1 %2").arg(at).arg(damage)));
                QVERIFY(error.contains(path));
            }
        }
    }

    // Data folders written before files carried their checksum still open; the next write adds it.
    void aFileWithoutAChecksumOpensAndGetsOneWhenWritten()
    {
        QTemporaryDir folder;
        TestClock clock;
        makeAccounts(folder.path(), clock);
        for (const QString &file : {QStringLiteral("accounts.json"), QStringLiteral("files/index.json")}) {
            const QString path = folder.filePath(file);
            QVERIFY(writeFile(path, withoutChecksumLine(readFile(path))));
            // Confirms the starting point: neither file has a checksum left when the backend opens
            // them.
            QVERIFY(!readFile(path).contains("sha256:"));
        }
        LocalBackend backend = makeLocalBackend(optionsFor(folder.path(), clock));
        QCOMPARE(backend.auth->currentAccount()->email, QStringLiteral("first@example.com"));
        // Signing out and in again changes the current account, which makes the backend write
        // accounts.json. The file stored next, under a new path, does the same for the index.
        backend.auth->signOut();
        awaitTask(backend.auth->signInWithPassword(QStringLiteral("first@example.com"), QStringLiteral("secret-1")));
        awaitTask(backend.clients.storage->putData(QStringLiteral("users/u1/cover.jpg"), "jpeg",
                                                   QStringLiteral("image/jpeg")));
        for (const QString &file : {QStringLiteral("accounts.json"), QStringLiteral("files/index.json")}) {
            const QByteArray written = readFile(folder.filePath(file));
            // A difference means that a checksum line is there again. The read below then shows
            // that it fits the content.
            QVERIFY2(withoutChecksumLine(written) != written, qPrintable(file));
            QString error;
            QVERIFY2(readChecksummedJsonObject(folder.filePath(file), &error), qPrintable(error));
        }
    }

    void aSoundFileLoadsAsItWasWritten()
    {
        QTemporaryDir folder;
        TestClock clock;
        makeAccounts(folder.path(), clock);
        LocalBackend backend = makeLocalBackend(optionsFor(folder.path(), clock));
        QCOMPARE(backend.auth->currentAccount()->email, QStringLiteral("first@example.com"));
        backend.auth->signOut();
        // The password is the right one, so this error can come only from the disabled flag, which
        // must have survived the reload.
        QCOMPARE(backendErrorCode(backend.auth->signInWithPassword(QStringLiteral("second@example.com"),
                                                                   QStringLiteral("secret-2"))),
                 static_cast<int>(AuthErrorCode::UserDisabled));
        awaitTask(backend.auth->signInWithPassword(QStringLiteral("first@example.com"), QStringLiteral("secret-1")));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("accounts.json.damaged"))));
    }

    // A photo address that does not parse as one is still what the file held: writing the file
    // again keeps it.
    void aPhotoAddressIsWrittenBackAsItWasRead()
    {
        QTemporaryDir folder;
        TestClock clock;
        makeAccounts(folder.path(), clock);
        const QString path = folder.filePath(QStringLiteral("accounts.json"));
        // The checksum line has to go, because it would not fit the content edited below and the
        // backend would refuse to start.
        QByteArray content = withoutChecksumLine(readFile(path));
        const QByteArray odd = "http://[not an address";
        // Makes sure that QUrl really rejects this text. With a valid address the test would not
        // cover the case.
        QVERIFY(!QUrl(QString::fromLatin1(odd)).isValid());
        // Replaces each occurrence, so both accounts get the odd address.
        content.replace("\"photoUrl\": \"\"", "\"photoUrl\": \"" + odd + "\"");
        QVERIFY(writeFile(path, content));

        LocalBackend backend = makeLocalBackend(optionsFor(folder.path(), clock));
        // Changes the current account twice, so that the file is written again from what was
        // loaded.
        backend.auth->signOut();
        awaitTask(backend.auth->signInWithPassword(QStringLiteral("first@example.com"), QStringLiteral("secret-1")));
        // One for each of the two accounts: the address is kept for the disabled one too, which
        // did not sign in here.
        QCOMPARE(readFile(path).count(odd), 2);
    }

private:
    // Awaits a task that is expected to fail and gives the code of its error. A task that succeeds
    // gives -1, so comparing with an expected code then fails.
    template<typename T>
    static int backendErrorCode(QCoro::Task<T> task)
    {
        try {
            awaitTask(std::move(task));
        } catch (const BackendError &error) {
            return error.code();
        }
        return -1;
    }
};

QUILLMERE_TEST_GUILESS_MAIN(LocalBackendDamageTest)
#include "tst_local_backend_damage.moc"
