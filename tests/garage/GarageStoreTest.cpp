/*
 * Runs the garage store and the model catalogue against the test platform and checks what ends up
 * in the database and the file storage. A typical test signs a rider in, stores vehicles through
 * the fixture, awaits a store operation and reads the flags, fields or files back. Expected
 * failures go through a TaskProbe, which holds the exception instead of letting it end the test.
 * init installs a fresh platform before each test and cleanup removes it, so accounts, documents
 * and files are set up anew in the test that needs them.
 */
#include "TestRunner.h"

#include "GarageFixture.h"

#include "store/GarageError.h"
#include "store/GarageRepository.h"
#include "store/ScooterModelRepository.h"

#include "backend/local/LocalFileStorage.h"

#include <QTest>

using namespace GarageFixture;

namespace {

// The id is set to a text the store must not keep: addScooter chooses its own id, returns it and
// writes it into the document.
ScooterProfile newVehicle(const QString &uid, bool selected)
{
    ScooterProfile scooter;
    scooter.id = QStringLiteral("ignored");
    scooter.ownerUid = uid;
    scooter.brand = QStringLiteral("Simson");
    scooter.model = QStringLiteral("S51");
    scooter.isSelected = selected;
    return scooter;
}

// The code of the GarageError the task threw; 0 when it threw something else or nothing.
template<typename T>
int garageCode(QCoro::Task<T> task)
{
    TaskProbe<T> probe(std::move(task));
    // 0 also means success here, so a caller that expects 0 needs a second check to rule out a
    // failure of another kind.
    if (!probe.waitDone() || !probe.failed())
        return 0;
    try {
        // An exception_ptr reveals its type only by being thrown again, hence the throw and catch
        // within one function.
        std::rethrow_exception(probe.error());
    } catch (const GarageError &error) {
        return error.code();
    } catch (...) {
    }
    return 0;
}

} // namespace

class GarageStoreTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    // Built once with the test object, before init has installed the first platform, and then used
    // across tests that each have a platform of their own.
    GarageRepository garage;

private Q_SLOTS:
    void init() { p = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void theFirstVehicleIsStoredSelectedAndLaterOnesAsGiven()
    {
        const QString uid = signIn(p);
        // The record says unselected, but the garage is empty, so the store turns the flag on; the
        // second vehicle below keeps its false.
        const QString first = awaitTask(garage.addScooter(newVehicle(uid, false)));
        QVERIFY(first != QStringLiteral("ignored"));
        QCOMPARE(storedVehicle(p, uid, first).value("id").toString(), first);
        QCOMPARE(storedVehicle(p, uid, first).value("isSelected").toBool(), true);

        const QString second = awaitTask(garage.addScooter(newVehicle(uid, false)));
        QCOMPARE(storedVehicle(p, uid, second).value("isSelected").toBool(), false);
        // A record that says selected is stored so, without clearing the other.
        const QString third = awaitTask(garage.addScooter(newVehicle(uid, true)));
        QCOMPARE(selectionOf(p, uid), (QMap<QString, bool>{{first, true}, {second, false}, {third, true}}));
        QCOMPARE(awaitTask(garage.getScooters(uid)).size(), 3);
    }

    void aFailedReadStoresNothing()
    {
        const QString uid = signIn(p);
        // addScooter has to read the garage to learn whether the vehicle is the first. When that
        // read fails the flag cannot be decided, so the call fails before it writes.
        p.database->injectFailure(DatabaseOperation::Read, "users/" + uid + "/garage", BackendCode::Unavailable);
        TaskProbe<QString> probe(garage.addScooter(newVehicle(uid, false)));
        QVERIFY(probe.waitDone() && probe.failed());
        QVERIFY(selectionOf(p, uid).isEmpty());
    }

    void selectingRewritesEveryFlag()
    {
        const QString uid = signIn(p);
        storeVehicle(p, uid, "a", true);
        storeVehicle(p, uid, "b", false);
        // Two vehicles start out selected, so the test shows that selecting b clears both a and c
        // and not just one earlier choice.
        storeVehicle(p, uid, "c", true);
        awaitTask(garage.selectScooter(uid, "b"));
        QCOMPARE(selectionOf(p, uid), (QMap<QString, bool>{{"a", false}, {"b", true}, {"c", false}}));
        // Only the flag is written.
        QCOMPARE(storedVehicle(p, uid, "a").value("brand").toString(), QStringLiteral("Vespa"));

        // No id matches, so each flag becomes false and the call still succeeds. activeScooter
        // would then fall back to the first vehicle.
        awaitTask(garage.selectScooter(uid, "unknown"));
        QCOMPARE(selectionOf(p, uid), (QMap<QString, bool>{{"a", false}, {"b", false}, {"c", false}}));
    }

    void deletingTheSelectedVehicleSelectsTheFirstRemaining()
    {
        const QString uid = signIn(p);
        storeVehicle(p, uid, "a", false);
        storeVehicle(p, uid, "b", true);
        storeVehicle(p, uid, "c", false);
        // b was the selected one, so the flag moves to a, the first that remains. Deleting the
        // unselected c below moves nothing.
        awaitTask(garage.deleteScooter(uid, "b"));
        QCOMPARE(selectionOf(p, uid), (QMap<QString, bool>{{"a", true}, {"c", false}}));

        awaitTask(garage.deleteScooter(uid, "c"));
        QCOMPARE(selectionOf(p, uid), (QMap<QString, bool>{{"a", true}}));
        // Deleting an id without a document is no error and leaves the selection as it was.
        awaitTask(garage.deleteScooter(uid, "missing"));
        QCOMPARE(selectionOf(p, uid), (QMap<QString, bool>{{"a", true}}));
        awaitTask(garage.deleteScooter(uid, "a"));
        QVERIFY(selectionOf(p, uid).isEmpty());
    }

    void renamingKeepsFortyCharactersAsAReaderCountsThem()
    {
        const QString uid = signIn(p);
        storeVehicle(p, uid, "a", true);
        awaitTask(garage.renameScooter(uid, "a", QString(45, u'x')));
        QCOMPARE(storedVehicle(p, uid, "a").value("nickname").toString(), QString(40, u'x'));

        // The 40th character is a letter with a combining accent: it stays whole.
        const QString accented = QString(39, u'y') + QStringLiteral("e\u0301") + QStringLiteral("zz");
        // The text has 43 UTF-16 units but 42 characters, as e and its accent count as one.
        // Keeping 40 characters keeps 41 units; a cut after 40 units would leave a bare e.
        awaitTask(garage.renameScooter(uid, "a", accented));
        QCOMPARE(storedVehicle(p, uid, "a").value("nickname").toString(), QString(39, u'y') + QStringLiteral("e\u0301"));

        // Renaming needs an existing document and fails without one, unlike deleting.
        TaskProbe<void> missing(garage.renameScooter(uid, "nothing", "x"));
        QVERIFY(missing.waitDone() && missing.failed());
    }

    void photoLimitAndRefusals_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("vehicleExists");
        QTest::addColumn<int>("code");
        // 5 x 1024 x 1024 is 5,242,880 bytes, and the limit itself is still accepted.
        QTest::newRow("exactly 5 MiB is uploaded") << qint64(5'242'880) << true << true << 0;
        QTest::newRow("one byte more is refused") << qint64(5'242'881) << true << true << GarageError::noPermissionsToReadFile;
        // The three refusals share one code, so a caller cannot tell from the code which condition
        // failed.
        QTest::newRow("nobody signed in is refused") << qint64(10) << false << true << GarageError::noPermissionsToReadFile;
        QTest::newRow("a vehicle without document is refused") << qint64(10) << true << false << GarageError::noPermissionsToReadFile;
    }

    void photoLimitAndRefusals()
    {
        QFETCH(qint64, bytes);
        QFETCH(bool, signedIn);
        QFETCH(bool, vehicleExists);
        QFETCH(int, code);
        const QString uid = signIn(p);
        if (vehicleExists)
            storeVehicle(p, uid, "a", true);
        // Signing out comes after the vehicle is stored, since the path needs the uid; the missing
        // sign-in is then the sole reason for the refusal.
        if (!signedIn)
            p.auth->signOut();
        // updatePhoto is given no uid, so the rider has to come from the current sign-in.
        QCOMPARE(garageCode(garage.updatePhoto("a", QByteArray(bytes, 'x'))), code);
        const std::optional<StorageMetadata> file = p.storage->metadata(GarageRepository::photoPath(uid, "a"));
        // This closes the gap left by garageCode: a code of 0 from some other failure would show
        // here as a missing file.
        QCOMPARE(file.has_value(), code == 0);
        if (file) {
            QCOMPARE(file->contentType, QStringLiteral("image/jpeg"));
            QCOMPARE(file->size, bytes);
        } else if (vehicleExists) {
            // A refused upload must leave the document alone too: photoUrl is still the null that
            // storeVehicle wrote.
            QVERIFY(storedVehicle(p, uid, "a").value("photoUrl").isNull());
        }
    }

    void aSecondPhotoReplacesTheFileAndItsAddress()
    {
        const QString uid = signIn(p);
        storeVehicle(p, uid, "a", true);
        awaitTask(garage.updatePhoto("a", "first"));
        const QString firstAddress = storedVehicle(p, uid, "a").value("photoUrl").toString();
        awaitTask(garage.updatePhoto("a", "second"));
        const QString secondAddress = storedVehicle(p, uid, "a").value("photoUrl").toString();
        // The file keeps its path, but the address in the document changes, so whatever remembers
        // a picture by its address does not go on showing the old one.
        QVERIFY(!firstAddress.isEmpty() && firstAddress != secondAddress);
        // The path is spelled out here instead of taken from photoPath, which pins where the files
        // lie.
        QCOMPARE(p.storage->data(QStringLiteral("garageImages/%1/a.jpg").arg(uid)), QByteArray("second"));
        QCOMPARE(p.storage->dataForAddress(QUrl(secondAddress)), QByteArray("second"));
    }

    void deletingAVehicleRemovesItsPhoto()
    {
        const QString uid = signIn(p);
        storeVehicle(p, uid, "a", true);
        storeVehicle(p, uid, "b", false);
        awaitTask(garage.updatePhoto("a", "picture"));
        awaitTask(garage.deleteScooter(uid, "a"));
        QVERIFY(!p.storage->metadata(GarageRepository::photoPath(uid, "a")));
        // A vehicle without photo deletes as well: a missing file counts as removed.
        awaitTask(garage.deleteScooter(uid, "b"));
        QVERIFY(selectionOf(p, uid).isEmpty());
    }

    void aPhotoThatCannotBeRemovedIsReportedAfterTheDeletion()
    {
        const QString uid = signIn(p);
        storeVehicle(p, uid, "a", true);
        storeVehicle(p, uid, "b", false);
        awaitTask(garage.updatePhoto("a", "picture"));
        // Set after the upload, so the upload succeeds and the failure meets the removal of the
        // file during the deletion.
        p.storage->failNext(BackendCode::Unavailable);
        TaskProbe<void> probe(garage.deleteScooter(uid, "a"));
        QVERIFY(probe.waitDone() && probe.failed());
        try {
            // The empty handler is the passing case. The order of handlers matters: the specific
            // type has to be caught before the general one reports a failure.
            std::rethrow_exception(probe.error());
        } catch (const GaragePhotoLeftBehind &) {
        } catch (...) {
            QFAIL("the failure must say that the photo stayed");
        }
        // The vehicle is gone all the same, and the garage kept an active vehicle.
        QCOMPARE(selectionOf(p, uid), (QMap<QString, bool>{{"b", true}}));
    }

    void theCatalogueSortsByLowerCasedBrandThenModelStably()
    {
        // The rows hold no category; the catalogue reader fills in its default, which plays no
        // part in the order.
        const auto row = [this](const QString &id, const QString &brand, const QString &model) {
            awaitTask(p.database->set(DocumentPath("scooterModels", id), {{"brand", brand}, {"model", model}}));
        };
        row("1", "zeta", "a");
        row("2", "beta", "x2");
        row("3", "Alpha", "b");
        row("4", "beta", "X1");
        row("5", "BETA", "x1");
        QStringList order;
        for (const ScooterModel &model : awaitTask(ScooterModelRepository().getModels()))
            order.append(model.id);
        // Ignoring case, rows 2, 4 and 5 share the brand beta, so the model decides: x2 comes last
        // of the three, and 4 stays ahead of 5, whose model differs in case alone. Comparing
        // brands with case would have put BETA before beta and Alpha.
        QCOMPARE(order, (QStringList{"3", "4", "5", "2", "1"}));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(GarageStoreTest)
#include "GarageStoreTest.moc"
