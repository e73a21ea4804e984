/*
 * Drives the garage view model through loading, renaming, selecting, deleting and photo upload on
 * a test platform that is rebuilt for each test. A test stores vehicles first, awaits the view
 * model's tasks one by one, and then compares the list the view model shows with the stored
 * documents and the photo storage, since the two sides may differ after a failure. Failures are
 * injected just before the call that should meet them; set earlier, they could hit the preparation
 * instead. Toast texts depend on the platform language, which is German unless a test switches it.
 */
#include "TestRunner.h"

#include "GarageFixture.h"

#include "state/GarageViewModel.h"
#include "store/GarageRepository.h"

#include "backend/local/LocalFileStorage.h"
#include "testing/FakeDeviceLocale.h"

#include <QAbstractItemModelTester>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace GarageFixture;

namespace {

// Keeps the list order, so a comparison against the result checks the sorting or the restored
// position as well as the contents.
QStringList idsOf(const QList<ScooterProfile> &scooters)
{
    QStringList ids;
    for (const ScooterProfile &scooter : scooters)
        ids.append(scooter.id);
    return ids;
}

// Reads the photo back from storage. Without a stored photo the result is the invalid default
// size, so a comparison with a real size fails instead of dereferencing an empty optional.
QSize uploadedSize(TestPlatform &p, const QString &uid, const QString &id)
{
    const std::optional<QByteArray> jpeg = p.storage->data(GarageRepository::photoPath(uid, id));
    if (!jpeg)
        return {};
    // Decoding here does not apply an orientation tag, so the size is that of the stored pixels.
    // Bytes that cannot be decoded give a null image of 0 x 0.
    return QImage::fromData(*jpeg, "JPEG").size();
}

// A JPEG whose pixels lie on their side, with the orientation tag saying "turn 90° clockwise".
QByteArray rotatedJpeg(int storedWidth, int storedHeight)
{
    const QByteArray plain = jpegOfSize(storedWidth, storedHeight);
    // APP1 Exif segment, big-endian TIFF with one IFD entry: Orientation (0x0112) = 6.
    const QByteArray tiff = QByteArray::fromHex("4d4d002a00000008000101120003000000010006000000000000");
    // The explicit length 6 keeps the two NUL bytes of the identifier; without it the text would
    // end at the first one.
    QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment = QByteArray::fromHex("ffe1");
    // The length field counts its own two bytes but not the marker. With 6 identifier bytes and 26
    // TIFF bytes this is 34, written high byte first as 00 22.
    const int length = exif.size() + 2;
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(exif);
    // The first two bytes of a JPEG are its start marker. The segment goes directly behind them
    // and the rest of the picture follows unchanged.
    return plain.left(2) + segment + plain.mid(2);
}

} // namespace

class GarageViewModelTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    // Rider signed in by init(); the garage and photo paths in the tests are built from it.
    QString uid;

private Q_SLOTS:
    // Qt Test runs this before each test function and before each data row, so rows do not see
    // each other's documents, photos or injected failures.
    void init()
    {
        p = TestPlatform::install();
        p.setLanguage("de");
        uid = signIn(p);
    }
    void cleanup() { Platform::uninstall(); }

    // Vehicle b is stored as the active one but comes second, so the checks on the active vehicle
    // cannot pass by simply taking the first entry.
    void loadingFillsVehiclesAndCatalogue()
    {
        storeVehicle(p, uid, "a", false);
        storeVehicle(p, uid, "b", true);
        awaitTask(p.database->set(DocumentPath("scooterModels", "m"), {{"brand", "Vespa"}, {"model", "Sprint 50"}}));
        GarageViewModel vm;
        // Attached before load() so that the row signals sent while the list fills are checked
        // too.
        QAbstractItemModelTester tester(vm.scooterList());
        QSignalSpy loading(&vm, &GarageViewModel::isLoadingChanged);
        awaitTask(vm.load(uid));
        QCOMPARE(idsOf(vm.scooters()), (QStringList{"a", "b"}));
        QCOMPARE(vm.models().size(), 1);
        // One change to true at the start and one back to false at the end; a third would mean the
        // state flickers.
        QCOMPARE(loading.count(), 2);
        QVERIFY(!vm.isLoading() && !vm.hasLoadError());
        QCOMPARE(vm.activeScooterData().value("id").toString(), QStringLiteral("b"));
        QCOMPARE(vm.scooterList()->data(vm.scooterList()->index(1), GarageScooterListModel::IsSelectedRole).toBool(), true);
    }

    // The catalogue is optional for the screen: when only its read fails, the vehicles still
    // appear and the error flag stays down.
    void aFailingCatalogueLeavesTheVehiclesAndNoError()
    {
        storeVehicle(p, uid, "a", true);
        p.database->injectFailure(DatabaseOperation::Read, "scooterModels", BackendCode::Unavailable);
        GarageViewModel vm;
        awaitTask(vm.load(uid));
        QCOMPARE(vm.scooters().size(), 1);
        QVERIFY(vm.models().isEmpty());
        QVERIFY(!vm.hasLoadError());
    }

    void aFailingGarageReadKeepsThePreviousVehicles()
    {
        storeVehicle(p, uid, "a", true);
        awaitTask(p.database->set(DocumentPath("scooterModels", "m"), {{"brand", "Vespa"}}));
        GarageViewModel vm;
        awaitTask(vm.load(uid));
        // Set after the first successful load, so the second one fails with vehicles already on
        // screen. These and the catalogue must survive.
        p.database->injectFailure(DatabaseOperation::Read, "users/" + uid + "/garage", BackendCode::Unavailable);
        awaitTask(vm.load(uid));
        QCOMPARE(vm.scooters().size(), 1);
        QVERIFY(vm.hasLoadError());
        QCOMPARE(vm.models().size(), 1);
        // The next load clears the error at its start.
        awaitTask(vm.load(uid));
        QVERIFY(!vm.hasLoadError());
    }

    // Each row pairs the typed text with the text expected in the view model and in the document.
    void renamingTrimsAndCutsWithoutReloading_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("surrounding spaces and a line break go") << "  Blitz \n" << "Blitz";
        QTest::newRow("50 characters keep their first 40") << QString(50, u'n') << QString(40, u'n');
        QTest::newRow("spaces only store the empty nickname") << "   " << "";
    }

    // No load() follows the rename, so the view model has to update its own copy; the stored
    // document is compared separately.
    void renamingTrimsAndCutsWithoutReloading()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        storeVehicle(p, uid, "a", true);
        GarageViewModel vm;
        awaitTask(vm.load(uid));
        awaitTask(vm.rename(vm.scooters().first(), typed, uid));
        QCOMPARE(vm.scooters().first().nickname, stored);
        QCOMPARE(storedVehicle(p, uid, "a").value("nickname").toString(), stored);
        QVERIFY(!vm.toast().size());
    }

    void renamingAMissingVehicleSaysSo()
    {
        p.setLanguage("en");
        storeVehicle(p, uid, "a", true);
        GarageViewModel vm;
        awaitTask(vm.load(uid));
        // Removes the document behind the view model's back. Its list still holds the vehicle, so
        // the rename starts normally and fails at the store.
        awaitTask(p.database->deleteDocument(DocumentPath::parse(vehiclePath(uid, "a"))));
        awaitTask(vm.rename(vm.scooters().first(), "Blitz", uid));
        QVERIFY(vm.toast().startsWith("Renaming failed: "));
        // A failed rename must not leave the new name in the list.
        QCOMPARE(vm.scooters().first().nickname, QString());
    }

    void deletingRemovesAtOnceAndAFailureBringsTheVehicleBack()
    {
        p.setLanguage("en");
        storeVehicle(p, uid, "a", true);
        storeVehicle(p, uid, "b", false);
        GarageViewModel vm;
        QAbstractItemModelTester tester(vm.scooterList());
        awaitTask(vm.load(uid));
        QList<QStringList> seen;
        // Connected after load(), so the first recorded list is the one right after the removal
        // and not one from loading.
        connect(&vm, &GarageViewModel::scootersChanged, &vm, [&] { seen.append(idsOf(vm.scooters())); });
        p.database->injectFailure(DatabaseOperation::Write, vehiclePath(uid, "a"), BackendCode::Unavailable);
        awaitTask(vm.remove(vm.scooters().first(), uid));
        QCOMPARE(seen.first(), QStringList{"b"});
        // The vehicle returns to its old place before b, not to the end of the list.
        QCOMPARE(idsOf(vm.scooters()), (QStringList{"a", "b"}));
        // One prefix in every device language.
        QVERIFY2(vm.toast().startsWith(QStringLiteral("Löschen fehlgeschlagen: ")), qPrintable(vm.toast()));
    }

    void deletingTheActiveVehicleRemovesItsPhotoAndSelectsAnother()
    {
        storeVehicle(p, uid, "a", true);
        storeVehicle(p, uid, "b", false);
        GarageViewModel vm;
        awaitTask(vm.load(uid));
        awaitTask(vm.updatePhoto("a", jpegOfSize(40, 30), uid));
        // Proves that the photo exists first; otherwise the check after the deletion would pass
        // with nothing uploaded.
        QVERIFY(p.storage->metadata(GarageRepository::photoPath(uid, "a")));
        awaitTask(vm.remove(vm.scooters().first(), uid));
        QVERIFY(!p.storage->metadata(GarageRepository::photoPath(uid, "a")));
        QCOMPARE(idsOf(vm.scooters()), QStringList{"b"});
        // Vehicle b was stored as not selected, so the deletion of the active vehicle must have
        // moved the selection to it.
        QVERIFY(vm.scooters().first().isSelected);
        QVERIFY(vm.toast().isEmpty());
    }

    void aPhotoLeftBehindIsReportedWhileTheVehicleStaysDeleted()
    {
        storeVehicle(p, uid, "a", true);
        GarageViewModel vm;
        awaitTask(vm.load(uid));
        awaitTask(vm.updatePhoto("a", jpegOfSize(40, 30), uid));
        // Set after the upload, so the failure meets the removal of the photo. The vehicle
        // document is already gone by then and does not come back.
        p.storage->failNext(BackendCode::Unavailable);
        awaitTask(vm.remove(vm.scooters().first(), uid));
        QVERIFY(vm.scooters().isEmpty());
        QVERIFY2(vm.toast().startsWith(QStringLiteral("Löschen fehlgeschlagen: Das Fahrzeug ist gelöscht, sein Foto")),
                 qPrintable(vm.toast()));
    }

    void selectingFlipsAtOnceAndAFailureKeepsTheFlip()
    {
        storeVehicle(p, uid, "a", true);
        storeVehicle(p, uid, "b", false);
        GarageViewModel vm;
        awaitTask(vm.load(uid));
        awaitTask(vm.select(vm.scooters().at(1), uid));
        QCOMPARE(selectionOf(p, uid), (QMap<QString, bool>{{"a", false}, {"b", true}}));
        QVERIFY(vm.toast().isEmpty());

        p.setLanguage("en");
        p.database->injectFailure(DatabaseOperation::Write, vehiclePath(uid, "a"), BackendCode::Unavailable);
        awaitTask(vm.select(vm.scooters().at(0), uid));
        QVERIFY(vm.scooters().at(0).isSelected && !vm.scooters().at(1).isSelected);
        QVERIFY2(vm.toast().startsWith(QStringLiteral("Auswahl fehlgeschlagen: ")), qPrintable(vm.toast()));
        // The store keeps the earlier selection for both vehicles although only the write to a
        // fails: b is not switched off either. The list on screen and the store differ from here
        // on.
        QCOMPARE(selectionOf(p, uid), (QMap<QString, bool>{{"a", false}, {"b", true}}));
    }

    void addingWithATooLargePictureKeepsTheVehicleWithoutPhoto()
    {
        p.setLanguage("en");
        GarageViewModel vm;
        ScooterProfile scooter;
        scooter.ownerUid = uid;
        scooter.brand = "Simson";
        scooter.model = "S51";
        // 40 MiB is above the 30 MiB limit, and the bytes are no picture either. The vehicle is
        // kept, and only the photo is reported as failed.
        awaitTask(vm.add(scooter, QByteArray(40 * 1024 * 1024, 'x'), uid));
        QCOMPARE(vm.scooters().size(), 1);
        QVERIFY(!vm.scooters().first().photoUrl);
        QVERIFY(vm.scooters().first().isSelected);
        QCOMPARE(vm.toast(), QStringLiteral("Saving failed: The picture could not be read."));
    }

    void aPictureThatIsNoImageShowsOnlyTheDescription()
    {
        storeVehicle(p, uid, "a", true);
        GarageViewModel vm;
        awaitTask(vm.load(uid));
        awaitTask(vm.updatePhoto("a", "no picture at all", uid));
        // The whole toast is compared: here the description stands without the prefix that saving
        // a new vehicle puts before it.
        QCOMPARE(vm.toast(), QStringLiteral("Das Bild konnte nicht gelesen werden."));
        QVERIFY(!p.storage->metadata(GarageRepository::photoPath(uid, "a")));
    }

    void picturesAreShrunkToSixteenHundredPixels_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("uploaded");
        // The longer side sets the factor: 1600 / 4000 = 0.4, and 3000 * 0.4 = 1200. The second
        // row stays below the limit and must not be enlarged.
        QTest::newRow("4000 x 3000 becomes 1600 x 1200") << QSize(4000, 3000) << QSize(1600, 1200);
        QTest::newRow("1200 x 900 keeps its size") << QSize(1200, 900) << QSize(1200, 900);
    }

    void picturesAreShrunkToSixteenHundredPixels()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, uploaded);
        storeVehicle(p, uid, "a", true);
        GarageViewModel vm;
        awaitTask(vm.updatePhoto("a", jpegOfSize(picture.width(), picture.height()), uid));
        QCOMPARE(uploadedSize(p, uid, "a"), uploaded);
        // The upload must also write the photo's address into the vehicle document, not only the
        // file into storage.
        QVERIFY(storedVehicle(p, uid, "a").value("photoUrl").toString().startsWith("https://"));
    }

    void aRotatedPictureIsUploadedUpright()
    {
        storeVehicle(p, uid, "a", true);
        GarageViewModel vm;
        const QByteArray sideways = rotatedJpeg(300, 200);
        // Shows that plain decoding ignores the tag and reports 300 x 200. The uploaded 200 x 300
        // can therefore only come from turning the pixels.
        QCOMPARE(QImage::fromData(sideways).size(), QSize(300, 200));
        awaitTask(vm.updatePhoto("a", sideways, uid));
        QCOMPARE(uploadedSize(p, uid, "a"), QSize(200, 300));
    }

    void theInputLimitIsThirtyMebibytes_data()
    {
        QTest::addColumn<int>("extra");
        QTest::addColumn<bool>("passesTheSizeCheck");
        // 30 * 1024 * 1024 = 31,457,280, and the limit itself still passes.
        QTest::newRow("31,457,280 bytes pass") << 0 << true;
        QTest::newRow("31,457,281 bytes fail") << 1 << false;
    }

    void theInputLimitIsThirtyMebibytes()
    {
        QFETCH(int, extra);
        QFETCH(bool, passesTheSizeCheck);
        storeVehicle(p, uid, "a", true);
        // A real picture padded after its end: the decoder reads the picture and ignores the rest.
        QByteArray data = jpegOfSize(64, 48);
        // Fills up to exactly the limit plus extra: a picture of n bytes gets maxPictureBytes +
        // extra - n zero bytes.
        data.append(QByteArray(GarageViewModel::maxPictureBytes + extra - data.size(), '\0'));
        GarageViewModel vm;
        awaitTask(vm.updatePhoto("a", data, uid));
        QCOMPARE(p.storage->metadata(GarageRepository::photoPath(uid, "a")).has_value(), passesTheSizeCheck);
        QCOMPARE(vm.toast().isEmpty(), passesTheSizeCheck);
    }

    void aPickedFileIsReadNoFurtherThanOneBytePastTheLimit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("big.jpg");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.resize(GarageViewModel::maxPictureBytes + 1000);
        file.close();
        // The file is 1000 bytes over the limit, but one byte too many is enough for the size
        // check to refuse it, so a huge file is not read into memory whole.
        QCOMPARE(GarageViewModel::readPickedPhoto(QUrl::fromLocalFile(path))->size(), GarageViewModel::maxPictureBytes + 1);
        QVERIFY(!GarageViewModel::readPickedPhoto(QUrl::fromLocalFile(dir.filePath("missing.jpg"))));
        // Only local files are read; a web address gives no value, just like a missing file.
        QVERIFY(!GarageViewModel::readPickedPhoto(QUrl("https://example.org/a.jpg")));
    }
};

QUILLMERE_TEST_MAIN(GarageViewModelTest)
#include "GarageViewModelTest.moc"
