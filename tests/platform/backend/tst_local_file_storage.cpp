/*
 * Exercises the local object store, in memory and in a folder: which paths it takes, how metadata
 * and download addresses follow an object, and what survives a reopen. A test builds its own
 * store, uploads through putData, asks downloadUrl for an address and resolves it with
 * dataForAddress, so these three must agree on path and token. awaitTask yields the value of a
 * task, backendErrorOf the error it failed with. Tests that plant an index file write it before
 * constructing the store, since they read loadError straight after construction.
 */
#include "../TestFiles.h"
#include "BackendErrorOf.h"
#include "backend/local/LocalFileStorage.h"
#include "testing/TaskProbe.h"
#include "TestRunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

const QString avatarPath = QStringLiteral("users/u1/avatar.jpg");
// The explicit length keeps the bytes after the zero. Built from the pointer alone, the array
// would end after 15 bytes, and a store that cut data at a zero would go unnoticed.
const QByteArray jpeg("\xff\xd8\xff\xe0 fake jpeg \x00 with a zero byte", 32);

} // namespace

class LocalFileStorageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedPathsStoreNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << QString();
        QTest::newRow("leading slash") << QStringLiteral("/users/u1/avatar.jpg");
        QTest::newRow("trailing slash") << QStringLiteral("users/u1/");
        QTest::newRow("empty segment") << QStringLiteral("users//avatar.jpg");
        QTest::newRow("dot") << QStringLiteral("users/./avatar.jpg");
        // Joined to the folder unchecked, this path would climb out: the first dot dot cancels
        // users, the second leaves the folder.
        QTest::newRow("dot dot") << QStringLiteral("users/../../etc/passwd");
        QTest::newRow("only dot dot") << QStringLiteral("..");
        QTest::newRow("backslash") << QStringLiteral("users\\u1/avatar.jpg");
        QTest::newRow("control character") << QStringLiteral("users/u1\n/avatar.jpg");
        // 6 characters plus 1020 make 1026 bytes, just over the limit that longestPathIsAccepted
        // approaches from below.
        QTest::newRow("too long") << QStringLiteral("users/") + QString(1020, QLatin1Char('a'));
    }

    // Upload, address and deletion must all refuse such a path with InvalidArgument and not
    // NotFound, so that a malformed path can be told from an object that does not exist.
    void refusedPathsStoreNothing()
    {
        QFETCH(QString, path);
        QTemporaryDir folder;
        LocalFileStorage storage(folder.path());

        const auto error = backendErrorOf(storage.putData(path, jpeg, QStringLiteral("image/jpeg")));
        // A failing QVERIFY returns from the test, which keeps the next line from dereferencing an
        // empty result.
        QVERIFY(error);
        QVERIFY(error->is(ErrorDomain::storage, BackendCode::InvalidArgument));
        QVERIFY(!storage.metadata(path));
        // The folder must stay as bare as it was created, with neither an index nor an objects
        // folder.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(backendErrorOf(storage.downloadUrl(path))->is(ErrorDomain::storage, BackendCode::InvalidArgument));
        QVERIFY(backendErrorOf(storage.deleteObject(path))->is(ErrorDomain::storage, BackendCode::InvalidArgument));
    }

    void longestPathIsAccepted()
    {
        LocalFileStorage storage;
        // The prefix takes 6 bytes and each letter one, so the path comes to exactly maxPathBytes.
        const QString path = QStringLiteral("users/") + QString(LocalFileStorage::maxPathBytes - 6, QLatin1Char('a'));
        // An upload without a content type is filed under the generic binary one.
        QCOMPARE(awaitTask(storage.putData(path, jpeg, {})).contentType, QStringLiteral("application/octet-stream"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<bool>("inFolder");
        QTest::newRow("memory") << false;
        QTest::newRow("folder") << true;
    }

    // Takes one object through upload, replacement and deletion; both kinds of store must answer
    // alike at each step.
    void roundTrip()
    {
        QFETCH(bool, inFolder);
        QTemporaryDir folder;
        // An empty folder path selects the store in memory.
        LocalFileStorage storage(inFolder ? folder.path() : QString());

        const StorageMetadata stored = awaitTask(storage.putData(avatarPath, jpeg, QStringLiteral("image/jpeg")));
        QCOMPARE(stored.path, avatarPath);
        QCOMPARE(stored.contentType, QStringLiteral("image/jpeg"));
        QCOMPARE(stored.size, jpeg.size());
        QCOMPARE(storage.data(avatarPath), std::optional<QByteArray>(jpeg));

        const QUrl address = awaitTask(storage.downloadUrl(avatarPath));
        QCOMPARE(address.scheme(), QStringLiteral("https"));
        QCOMPARE(address.host(), QStringLiteral("storage.local.invalid"));
        QVERIFY(!QUrlQuery(address).queryItemValue(QStringLiteral("token")).isEmpty());
        QCOMPARE(storage.dataForAddress(address), std::optional<QByteArray>(jpeg));
        // The token belongs to the upload and not to the request, so asking twice gives the same
        // address.
        QCOMPARE(awaitTask(storage.downloadUrl(avatarPath)), address);

        // A new picture gets a new address; the old one no longer resolves.
        const QByteArray newer("second picture");
        awaitTask(storage.putData(avatarPath, newer, QStringLiteral("image/jpeg")));
        const QUrl newAddress = awaitTask(storage.downloadUrl(avatarPath));
        QVERIFY(newAddress != address);
        QVERIFY(!storage.dataForAddress(address));
        QCOMPARE(storage.dataForAddress(newAddress), std::optional<QByteArray>(newer));

        awaitTask(storage.deleteObject(avatarPath));
        QVERIFY(!storage.dataForAddress(newAddress));
        // The path is well formed, so the missing object gives NotFound where a refused path gives
        // InvalidArgument.
        QVERIFY(backendErrorOf(storage.downloadUrl(avatarPath))->is(ErrorDomain::storage, BackendCode::NotFound));
        QVERIFY(backendErrorOf(storage.deleteObject(avatarPath))->is(ErrorDomain::storage, BackendCode::NotFound));
        // Two uploads went to this path, so an empty folder shows that the replaced content was
        // removed as well as the deleted one.
        if (inFolder)
            QCOMPARE(QDir(folder.filePath(QStringLiteral("objects"))).entryList(QDir::Files), QStringList());
    }

    void addressesOfUnusualPathsResolve_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("space and umlaut") << QStringLiteral("garageImages/ü 1/Straße.jpg");
        // If the percent sign were not encoded itself, decoding would turn this into
        // posts/a/b/image.jpg, a different path.
        QTest::newRow("encoded slash in a name") << QStringLiteral("posts/a%2Fb/image.jpg");
        // Left unescaped, the question mark would end the URL path at posts/a, with the rest read
        // as query and fragment.
        QTest::newRow("query and fragment marks") << QStringLiteral("posts/a?b=c#d/image.jpg");
    }

    void addressesOfUnusualPathsResolve()
    {
        QFETCH(QString, path);
        LocalFileStorage storage;
        awaitTask(storage.putData(path, jpeg, QStringLiteral("image/jpeg")));
        // A neighbour with other bytes: a lookup that ends at the wrong object then fails the
        // comparison.
        awaitTask(storage.putData(QStringLiteral("posts/a/image.jpg"), "other", QStringLiteral("image/jpeg")));
        const QUrl address = awaitTask(storage.downloadUrl(path));
        QVERIFY(address.isValid());
        // The address goes to encoded text and back, as when it is kept as a string, so the
        // escaping has to survive a second parse.
        QCOMPARE(storage.dataForAddress(QUrl(address.toString(QUrl::FullyEncoded))), std::optional<QByteArray>(jpeg));
    }

    // Scheme, host and token must all match: each copy below alters one of them in an address that
    // otherwise belongs to a stored object.
    void addressesOfOtherOriginsDoNotResolve()
    {
        LocalFileStorage storage;
        awaitTask(storage.putData(avatarPath, jpeg, QStringLiteral("image/jpeg")));
        const QUrl address = awaitTask(storage.downloadUrl(avatarPath));

        QUrl otherHost = address;
        otherHost.setHost(QStringLiteral("example.com"));
        QUrl plainHttp = address;
        plainHttp.setScheme(QStringLiteral("http"));
        QUrl noToken = address;
        noToken.setQuery(QString());
        for (const QUrl &url : {otherHost, plainHttp, noToken})
            QVERIFY2(!storage.dataForAddress(url), qPrintable(url.toString()));
    }

    void aFolderStoreKeepsItsObjectsAcrossARestart()
    {
        QTemporaryDir folder;
        QUrl address;
        {
            // This store is destroyed at the end of the scope, before the second one opens the
            // folder, so what the second knows comes from disk.
            LocalFileStorage storage(folder.path());
            awaitTask(storage.putData(avatarPath, jpeg, QStringLiteral("image/jpeg")));
            awaitTask(storage.putData(QStringLiteral("posts/p1/image.jpg"), "x", QStringLiteral("image/jpeg")));
            address = awaitTask(storage.downloadUrl(avatarPath));
        }
        LocalFileStorage reopened(folder.path());
        QCOMPARE(reopened.loadError(), QString());
        // The first store issued this address, so the token must have been saved along with the
        // object.
        QCOMPARE(reopened.dataForAddress(address), std::optional<QByteArray>(jpeg));
        QCOMPARE(reopened.metadata(avatarPath)->contentType, QStringLiteral("image/jpeg"));
        QCOMPARE(reopened.metadata(QStringLiteral("posts/p1/image.jpg"))->size, 1);
    }

    // The store remembers whose client uploaded each object, across a restart; the server's own
    // files, and an index written before uploaders were recorded, name nobody.
    void anObjectKeepsItsUploader()
    {
        QTemporaryDir folder;
        const QString older = QStringLiteral("posts/p0/image.jpg");
        {
            // The entry has no uploaderUid key. The file closes with this scope, which flushes the
            // text before the store reads it.
            QFile file(folder.filePath(QStringLiteral("index.json")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(R"({"version": 1, "objects": {"posts/p0/image.jpg":
                   {"contentType": "image/jpeg", "size": 3, "token": "t", "blob": "abc"}}})");
        }
        {
            LocalFileStorage storage(folder.path());
            // No file exists for the blob named in the index, and loading still succeeds.
            QCOMPARE(storage.loadError(), QString());
            awaitTask(storage.putDataFrom(QStringLiteral("u1"), avatarPath, jpeg, QStringLiteral("image/jpeg")));
            awaitTask(storage.putData(QStringLiteral("stories/u1/s.jpg"), "x", QStringLiteral("image/jpeg")));
        }
        LocalFileStorage reopened(folder.path());
        QCOMPARE(reopened.loadError(), QString());
        QCOMPARE(reopened.uploaderOf(avatarPath), std::optional<QString>(QStringLiteral("u1")));
        // An object without an uploader gives an empty string, a path without an object gives
        // nullopt. Code that asks can tell the two apart.
        QCOMPARE(reopened.uploaderOf(QStringLiteral("stories/u1/s.jpg")), std::optional<QString>(QString()));
        QCOMPARE(reopened.uploaderOf(older), std::optional<QString>(QString()));
        QCOMPARE(reopened.uploaderOf(QStringLiteral("users/u2/avatar.jpg")), std::nullopt);
        // Replaced by the server: the file is no longer the rider's upload.
        awaitTask(reopened.putData(avatarPath, jpeg, QStringLiteral("image/jpeg")));
        QCOMPARE(reopened.uploaderOf(avatarPath), std::optional<QString>(QString()));
    }

    void aDamagedIndexIsLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("index");
        QTest::newRow("not JSON") << QByteArray("{\"objects\": ");
        // Having no uploader is expressed by leaving the key out, as in anObjectKeepsItsUploader;
        // an empty value counts as damage.
        QTest::newRow("empty uploader")
            << QByteArray(R"({"version": 1, "objects": {"users/u1/a.jpg":
                   {"contentType": "image/jpeg", "size": 3, "token": "t", "blob": "abc", "uploaderUid": ""}}})");
        QTest::newRow("uploader not text")
            << QByteArray(R"({"version": 1, "objects": {"users/u1/a.jpg":
                   {"contentType": "image/jpeg", "size": 3, "token": "t", "blob": "abc", "uploaderUid": 7}}})");
        // Followed from the objects folder, this blob name would lead outside the store.
        QTest::newRow("object file outside the folder")
            << QByteArray(R"({"version": 1, "objects": {"users/u1/a.jpg":
                   {"contentType": "image/jpeg", "size": 3, "token": "t", "blob": "../../secret"}}})");
        // Paths read from the index must obey the same rules as paths given to putData.
        QTest::newRow("refused path")
            << QByteArray(R"({"version": 1, "objects": {"users/../a.jpg":
                   {"contentType": "image/jpeg", "size": 3, "token": "t", "blob": "abc"}}})");
    }

    // A store that rejects its index reports it through loadError, holds no object from it and
    // refuses uploads with Internal. An accepted upload would have to rewrite the index and so
    // destroy the old content, hence the byte comparison at the end.
    void aDamagedIndexIsLeftAlone()
    {
        QFETCH(QByteArray, index);
        QTemporaryDir folder;
        const QString indexPath = folder.filePath(QStringLiteral("index.json"));
        {
            QFile file(indexPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(index);
        }
        LocalFileStorage storage(folder.path());
        QVERIFY(!storage.loadError().isEmpty());
        QVERIFY(!storage.metadata(QStringLiteral("users/u1/a.jpg")));
        const auto error = backendErrorOf(storage.putData(avatarPath, jpeg, QStringLiteral("image/jpeg")));
        QVERIFY(error);
        QVERIFY(error->is(ErrorDomain::storage, BackendCode::Internal));
        QCOMPARE(readFile(indexPath), index);
    }

    void injectedFailuresStoreNothing()
    {
        LocalFileStorage storage;
        // One call uses the failure up, so the same upload succeeds further down.
        storage.failNext(BackendCode::Unavailable);
        QVERIFY(backendErrorOf(storage.putData(avatarPath, jpeg, QStringLiteral("image/jpeg")))
                    ->is(ErrorDomain::storage, BackendCode::Unavailable));
        QVERIFY(!storage.metadata(avatarPath));
        awaitTask(storage.putData(avatarPath, jpeg, QStringLiteral("image/jpeg")));
        QVERIFY(storage.metadata(avatarPath));
    }
};

// The class has Q_OBJECT inside a .cpp file, so its generated moc code must be included after it,
// or the program does not link.
QUILLMERE_TEST_GUILESS_MAIN(LocalFileStorageTest)
#include "tst_local_file_storage.moc"
