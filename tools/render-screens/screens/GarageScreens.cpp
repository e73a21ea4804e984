/*
 * Registers the pictures of the garage, the sheet for adding a vehicle, a single vehicle card and
 * the stations page. The garage pictures sign Lena in, store vehicles below her user document and
 * seed the scooter catalogue, as far as the shown state needs them. The sheet and the cards work
 * without an account, because their data is passed in as properties. The stations page combines
 * the sign-in with a preset location and station functions that answer locally.
 */
#include "../ScreenRegistry.h"

#include "HeldReads.h"

#include "localserver/LocalStationFunctions.h"
#include "localserver/ScooterCatalogueSeed.h"
#include "records/ScooterProfile.h"

#include "imagecache/QMImageCache.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFileStorage.h"
#include "backend/local/LocalFunctions.h"
#include "places/StationDirectory.h"
#include "testing/FakeLocationService.h"
#include "../FixtureWait.h"
#include "testing/TestPlatform.h"
#include "testing/WrappedDatabase.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {
namespace SCREENS_FILE {

const QUrl garageView(QStringLiteral("qrc:/qt/qml/Quillmere/Garage/screens/qml/GarageView.qml"));
const QUrl addSheet(QStringLiteral("qrc:/qt/qml/Quillmere/Garage/screens/qml/AddScooterSheet.qml"));
const QUrl vehicleCard(QStringLiteral("qrc:/qt/qml/Quillmere/Garage/screens/qml/GarageVehicleCard.qml"));
const QUrl stationsPage(QStringLiteral("qrc:/qt/qml/Quillmere/Garage/stations/qml/MobilityMapPage.qml"));

// Lena, signed in and verified, riding e-scooters and a Simson.
QString signInLena(TestPlatform &platform)
{
    // The uid names the user document and the garage collection below it, so callers sign in first
    // and pass it on.
    const QString uid = awaitFixture(platform.auth->createAccount(QStringLiteral("lena@example.com"),
                                                                  QStringLiteral("secret-123")))
                            .uid;
    platform.auth->markEmailVerified(uid);
    // Reads the account again after the mark, so that the signed-in user counts as verified.
    awaitFixture(platform.auth->reload());
    awaitFixture(platform.database->set(DocumentPath(QStringLiteral("users"), uid),
                                        {{QStringLiteral("username"), QStringLiteral("lena")},
                                         {QStringLiteral("email"), QStringLiteral("lena@example.com")},
                                         {QStringLiteral("vehicleCategories"), QVariantList{QStringLiteral("SIMSON")}}}));
    return uid;
}

// A picture of a vehicle in the evening: a sky, a road and a dark shape, in the file store.
QString storeGaragePhoto(TestPlatform &platform, const QString &uid, const QString &vehicleId)
{
    QImage image(400, 500, QImage::Format_RGB32);
    QPainter painter(&image);
    // The shapes below are laid out on 800 by 1000 points and drawn at half size to fit the image:
    // the wheel at (250, 760) with radius 90 lands at (125, 380) with radius 45.
    painter.scale(0.5, 0.5);
    // The fade ends at 700, exactly where the road begins, so the horizon has the full evening
    // colour.
    QLinearGradient sky(0, 0, 0, 700);
    sky.setColorAt(0, QColor(0x2b, 0x4a, 0x7a));
    sky.setColorAt(1, QColor(0xf0, 0xa0, 0x60));
    painter.fillRect(QRect(0, 0, 800, 1000), sky);
    painter.fillRect(0, 700, 800, 300, QColor(0x3a, 0x3a, 0x40));
    painter.setBrush(QColor(0x15, 0x15, 0x18));
    // Without this the default pen would draw an outline around the wheels and the body.
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(250, 760), 90, 90);
    painter.drawEllipse(QPoint(560, 760), 90, 90);
    painter.drawRoundedRect(260, 560, 300, 140, 40, 40);
    // Painting has to be finished before the image is encoded below.
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    // Both places are filled in one call, so a percent sign in the uid would not be taken for the
    // second place.
    const QString path = QStringLiteral("garageImages/%1/%2.jpg").arg(uid, vehicleId);
    awaitFixture(platform.storage->putData(path, jpeg, QStringLiteral("image/jpeg")));
    // Asked for after the upload has finished, as the address belongs to the stored file.
    const QUrl address = awaitFixture(platform.storage->downloadUrl(path));
    // In memory before the screen is drawn, as a picture seen before would be.
    awaitFixture(QMImageCache::shared().image(address, {}));
    return address.toString();
}

// Writes the vehicle through ScooterProfile, so the document has the fields that the record itself
// produces. Nothing here clears an earlier selection: the caller passes `selected` as true for one
// vehicle at most.
void storeGarageVehicle(TestPlatform &platform, const QString &uid, const QString &id, VehicleCategory category,
                        const QString &brand, const QString &model, const QString &nickname, bool selected,
                        const QString &photoUrl = {})
{
    ScooterProfile scooter;
    scooter.id = id;
    scooter.ownerUid = uid;
    scooter.vehicleCategory = category;
    scooter.brand = brand;
    scooter.model = model;
    scooter.nickname = nickname;
    scooter.isSelected = selected;
    // An empty address leaves the profile's photo at its default.
    if (!photoUrl.isEmpty())
        scooter.photoUrl = photoUrl;
    awaitFixture(platform.database->set(DocumentPath(QStringLiteral("users"), uid).collection(QStringLiteral("garage")).document(id),
                                        scooter.asFirestoreData()));
}

// Stores the catalogue that ships with the app, the same one that catalogueRows hands to the
// sheet.
void seedCatalogue(TestPlatform &platform)
{
    awaitFixture(seedScooterCatalogue(*platform.database, shippedScooterCatalogue()));
}

// Three vehicles; the active one has a photo when `withPhoto`.
void fillGarage(TestPlatform &platform, bool withPhoto)
{
    const QString uid = signInLena(platform);
    seedCatalogue(platform);
    // The photo comes before its vehicle because its address is part of the vehicle's document.
    // The id v1 in its path is that of the Simson stored next.
    const QString photo = withPhoto ? storeGaragePhoto(platform, uid, QStringLiteral("v1")) : QString();
    storeGarageVehicle(platform, uid, QStringLiteral("v1"), VehicleCategory::simson, QStringLiteral("Simson"),
                       QStringLiteral("S51"), QStringLiteral("Blitz"), true, photo);
    // The three vehicles differ in how they are named: v1 has a short nickname, v2 has none, and
    // v3 has a long one.
    storeGarageVehicle(platform, uid, QStringLiteral("v2"), VehicleCategory::eScooter, QStringLiteral("Segway-Ninebot"),
                       QStringLiteral("Max G30D"), QString(), false);
    storeGarageVehicle(platform, uid, QStringLiteral("v3"), VehicleCategory::eBike, QStringLiteral("Riese & Müller"),
                       QStringLiteral("Load 75"), QStringLiteral("Lastenrad für den Wochenmarkt"), false);
}

// The catalogue is seeded although the garage has no vehicles, so this picture shows a finished
// load and not the waiting one.
const ScreenRegistration empty({
    QStringLiteral("garage-empty"),
    garageView,
    [](RenderContext &context) {
        signInLena(context.platform);
        seedCatalogue(context.platform);
        return QVariantMap{};
    },
});

// The first load still runs: the catalogue's read waits, with nothing in the garage yet.
const ScreenRegistration loading({
    QStringLiteral("garage-loading"),
    garageView,
    [](RenderContext &context) {
        // Keeps a way to the wrapper after its ownership has moved into the platform. The callback
        // writes to this local variable, so it has to run during the install.
        HeldReads *held = nullptr;
        context.platform = installTestPlatform([&held](std::unique_ptr<DocumentDatabase> local) {
            auto reads = std::make_unique<HeldReads>(std::move(local), QSet<QString>{QStringLiteral("scooterModels")});
            held = reads.get();
            return std::unique_ptr<DocumentDatabase>(std::move(reads));
        });
        // Comes after the install, so that the pointer is kept by the platform which owns the
        // reads, not by the one replaced.
        Platform::current().shared<HeldReadsRelease>().reads = held;
        // The fresh platform knows nothing of the requested variant, so language and appearance
        // are applied once more.
        context.platform.setLanguage(context.language);
        context.platform.setDark(context.dark);
        // Has to follow the install, or the account would belong to the replaced platform. It
        // works on `users`, not on the held `scooterModels`, and therefore does not get stuck.
        signInLena(context.platform);
        return QVariantMap{};
    },
});

const ScreenRegistration loadError({
    QStringLiteral("garage-error"),
    garageView,
    [](RenderContext &context) {
        const QString uid = signInLena(context.platform);
        // The failing path contains the uid, so it can be named only after the sign-in. It is the
        // collection that storeGarageVehicle writes to.
        context.platform.database->injectFailure(DatabaseOperation::Read, QStringLiteral("users/%1/garage").arg(uid),
                                                 BackendCode::Unavailable, 10);
        return QVariantMap{};
    },
});

const ScreenRegistration withVehicles({
    QStringLiteral("garage-vehicles"),
    garageView,
    [](RenderContext &context) {
        fillGarage(context.platform, true);
        return QVariantMap{};
    },
});

// The same three vehicles as with the photo, so the two pictures differ only in the active one's
// image.
const ScreenRegistration withoutPhoto({
    QStringLiteral("garage-vehicles-no-photo"),
    garageView,
    [](RenderContext &context) {
        fillGarage(context.platform, false);
        return QVariantMap{};
    },
});

// Turns the shipped catalogue into plain maps for the sheet's `models` property; the category is
// passed as its raw text. No database is involved, so the sheet's pictures need neither a seed nor
// a sign-in.
QVariantList catalogueRows()
{
    QVariantList rows;
    for (const ScooterModel &model : shippedScooterCatalogue()) {
        rows.append(QVariantMap{{QStringLiteral("vehicleCategory"), model.vehicleCategory.rawValue()},
                                {QStringLiteral("brand"), model.brand},
                                {QStringLiteral("model"), model.model}});
    }
    return rows;
}

const ScreenRegistration sheetBrands({
    QStringLiteral("garage-add-sheet"),
    addSheet,
    [](RenderContext &) {
        return QVariantMap{{QStringLiteral("models"), catalogueRows()}, {QStringLiteral("defaultCategory"), QStringLiteral("MOPED")}};
    },
});

// Unlike the picture before, a brand is given at the start, so the sheet is already past the
// choice of brand. The brand has to be one that the catalogue rows contain.
const ScreenRegistration sheetModels({
    QStringLiteral("garage-add-sheet-models"),
    addSheet,
    [](RenderContext &) {
        return QVariantMap{{QStringLiteral("models"), catalogueRows()},
                           {QStringLiteral("defaultCategory"), QStringLiteral("SIMSON")},
                           {QStringLiteral("initialBrand"), QStringLiteral("Simson")}};
    },
});

// Called while the statics of this file are initialised, so the card's address has to be defined
// above the registrations that use it.
ScreenEntry cardEntry(const QString &name, const QVariantMap &properties)
{
    // The properties are captured by value, because the function runs long after the argument is
    // gone.
    ScreenEntry entry{name, vehicleCard, [properties](RenderContext &) { return properties; }};
    // The card's own height (its 52-point photo and the padding around it) inside the 20-point frame.
    entry.size = QSize(390, 52 + 2 * 12 + 2 * 20);
    // The same 20 that is counted twice in the height: 52 + 24 + 40 = 116. If one changes, the
    // other has to follow.
    entry.padding = 20;
    return entry;
}

const ScreenRegistration cardActive(cardEntry(QStringLiteral("garage-vehicle-card"),
                                              {{QStringLiteral("scooterId"), QStringLiteral("v1")},
                                               {QStringLiteral("displayName"), QStringLiteral("Blitz")},
                                               {QStringLiteral("subtitle"), QStringLiteral("Simson · Simson S51")},
                                               {QStringLiteral("category"), QStringLiteral("SIMSON")},
                                               {QStringLiteral("photoUrl"), QString()},
                                               {QStringLiteral("isSelected"), true}}));

// The counterpart of the active card: not selected, and with a name long enough to show how the
// card treats one.
const ScreenRegistration cardOther(cardEntry(QStringLiteral("garage-vehicle-card-unselected"),
                                             {{QStringLiteral("scooterId"), QStringLiteral("v2")},
                                              {QStringLiteral("displayName"), QStringLiteral("Segway-Ninebot Max G30D mit langem Namen")},
                                              {QStringLiteral("subtitle"), QStringLiteral("E-Scooter · Segway-Ninebot Max G30D")},
                                              {QStringLiteral("category"), QStringLiteral("E_SCOOTER")},
                                              {QStringLiteral("photoUrl"), QString()},
                                              {QStringLiteral("isSelected"), false}}));

// A search near Leipzig: the place search and the embedded backend both answer from the station file.
QVariantMap prepareStations(RenderContext &context, bool withVehicle)
{
    TestPlatform &platform = context.platform;
    const QString uid = signInLena(platform);
    // The vehicle decides which kind of station the page shows: fuel with the selected Simson,
    // charging without any vehicle.
    if (withVehicle) {
        storeGarageVehicle(platform, uid, QStringLiteral("v1"), VehicleCategory::simson, QStringLiteral("Simson"),
                           QStringLiteral("S51"), QString(), true);
    }
    registerLocalStationFunctions(*platform.functions, *platform.database, StationDirectory::shipped());
    // Permission and position are both set in advance, so the page gets its location without a
    // dialog or a real device.
    platform.location->presetAuthorization(LocationService::Authorization::AuthorizedWhenInUse);
    platform.location->setRequestAnswer(LocationOutcome(platform.location->fixNow(51.3397, 12.3731, 30, -1)));
    // Makes the page search as soon as it is shown; without it, it waits for the rider.
    return {{QStringLiteral("searchesOnShow"), true}};
}

const ScreenRegistration stationsCharging({
    QStringLiteral("garage-stations-charging"),
    stationsPage,
    [](RenderContext &context) { return prepareStations(context, false); },
});

const ScreenRegistration stationsFuel({
    QStringLiteral("garage-stations-fuel"),
    stationsPage,
    [](RenderContext &context) { return prepareStations(context, true); },
});

// Prepared like the fuel picture, but the returned properties are dropped and an empty map is
// passed on, so no search starts and the page stays in its first state.
const ScreenRegistration stationsBefore({
    QStringLiteral("garage-stations-start"),
    stationsPage,
    [](RenderContext &context) {
        prepareStations(context, true);
        return QVariantMap{};
    },
});

} // namespace SCREENS_FILE
} // namespace
