/*
 * Stores a rider's vehicles as documents under users/<uid>/garage and their photos in the file
 * store. Which vehicle is active is a flag on each document, so choosing one rewrites the flag on
 * all of them, and adding a first vehicle or deleting the active one adjusts it too. The
 * operations are coroutines that fetch the backend from Platform and hold no state of their own.
 * They take their arguments by value, so these outlast the waits.
 */
#include "GarageRepository.h"

#include "GarageError.h"

#include "Platform.h"
#include "backend/Auth.h"
#include "backend/DocumentDatabase.h"
#include "backend/FileStorage.h"
#include "text/Graphemes.h"

namespace {

constexpr int garageNicknameLimit = 40;

CollectionPath garageOf(const QString &ownerUid)
{
    return DocumentPath(QStringLiteral("users"), ownerUid).collection(QStringLiteral("garage"));
}

DocumentDatabase &garageDatabase()
{
    return *Platform::current().backend().database;
}

QVariantMap selectionFlag(bool selected)
{
    return {{QStringLiteral("isSelected"), selected}};
}

QVariantMap nicknameField(const QString &nickname)
{
    return {{QStringLiteral("nickname"), nickname}};
}

QVariantMap photoUrlField(const QString &address)
{
    return {{QStringLiteral("photoUrl"), address}};
}

} // namespace

QString GarageRepository::photoPath(const QString &uid, const QString &vehicleId)
{
    // Upload, download address and deletion all use this path, so deleteScooter() finds the photo
    // without reading "photoUrl". Changing it would cut existing photos off from their vehicles.
    return QStringLiteral("garageImages/") + uid + QLatin1Char('/') + vehicleId + QStringLiteral(".jpg");
}

QCoro::Task<QList<ScooterProfile>> GarageRepository::getScooters(QString ownerUid) const
{
    const QuerySnapshot snapshot = co_await garageDatabase().getDocuments(Query(garageOf(ownerUid)));
    QList<ScooterProfile> scooters;
    scooters.reserve(snapshot.documents.size());
    for (const DocumentSnapshot &document : snapshot.documents)
        scooters.append(ScooterProfile::fromDocument(document.id, document.data));
    co_return scooters;
}

QCoro::Task<QString> GarageRepository::addScooter(ScooterProfile scooter) const
{
    const CollectionPath garage = garageOf(scooter.ownerUid);
    // Counting and writing are two steps: two first vehicles added at once may both be selected,
    // which the active-vehicle rule reads as the first of them.
    const QuerySnapshot existing = co_await garageDatabase().getDocuments(Query(garage));
    const DocumentPath path = garage.newDocument();
    // The id is fixed before the write, so the profile already carries it when its data is built.
    scooter.id = path.id();
    // Only a vehicle added to an empty garage is forced to be active; a later one keeps the flag
    // it came with.
    if (existing.isEmpty())
        scooter.isSelected = true;
    co_await garageDatabase().set(path, scooter.asFirestoreData());
    co_return path.id();
}

QCoro::Task<> GarageRepository::renameScooter(QString ownerUid, QString scooterId, QString nickname) const
{
    // A longer nickname is cut to the limit of 40, not refused.
    co_await garageDatabase().update(garageOf(ownerUid).document(scooterId),
                                     nicknameField(Graphemes::left(nickname, garageNicknameLimit)));
}

QCoro::Task<> GarageRepository::selectScooter(QString ownerUid, QString scooterId) const
{
    const QuerySnapshot all = co_await garageDatabase().getDocuments(Query(garageOf(ownerUid)));
    // One commit carries the flags of all vehicles: with a, b and c stored and b chosen, it writes
    // false, true, false. An id that matches none would leave the garage without an active
    // vehicle.
    WriteBatch batch;
    for (const DocumentSnapshot &document : all.documents)
        batch.update(garageOf(ownerUid).document(document.id), selectionFlag(document.id == scooterId));
    co_await garageDatabase().commit(std::move(batch));
}

QCoro::Task<> GarageRepository::deleteScooter(QString ownerUid, QString scooterId) const
{
    const DocumentPath path = garageOf(ownerUid).document(scooterId);
    // Read before the delete, since afterwards nothing tells whether the active vehicle was the
    // one removed.
    const DocumentSnapshot stored = co_await garageDatabase().getDocument(path);
    const QVariant flag = stored.data.value(QStringLiteral("isSelected"));
    const bool wasSelected = stored.exists && flag.typeId() == QMetaType::Bool && flag.toBool();
    co_await garageDatabase().deleteDocument(path);

    // The rider was promised that the photo goes with the vehicle. The vehicle stays deleted when the
    // file store fails; the failure is reported once the garage has its active vehicle again.
    std::optional<QString> photoFailure;
    try {
        co_await Platform::current().backend().storage->deleteObject(photoPath(ownerUid, scooterId));
    } catch (const BackendError &error) {
        // A vehicle that never had a photo answers NotFound, which counts as success here.
        if (error.code() != int(BackendCode::NotFound))
            photoFailure = error.message();
    }

    if (wasSelected) {
        // Read after the delete, so the removed vehicle cannot be picked. The first remaining one
        // in the query's order becomes active; an emptied garage needs none.
        const QuerySnapshot remaining = co_await garageDatabase().getDocuments(Query(garageOf(ownerUid)));
        if (!remaining.isEmpty())
            co_await selectScooter(ownerUid, remaining.documents.first().id);
    }
    if (photoFailure)
        throw GaragePhotoLeftBehind(*photoFailure);
}

QCoro::Task<> GarageRepository::updatePhoto(QString vehicleId, QByteArray jpeg) const
{
    const BackendClients &backend = Platform::current().backend();
    const std::optional<AuthAccount> account = backend.auth->currentAccount();
    if (!account)
        throw GarageError::noPermission();
    const QString uid = account->uid;
    // A picture of exactly maxPhotoBytes still passes. The check comes before the first request,
    // so an oversized one costs no traffic.
    if (jpeg.size() > maxPhotoBytes)
        throw GarageError::noPermission();
    const DocumentPath path = garageOf(uid).document(vehicleId);
    // The vehicle is looked up before the upload, so an unknown id leaves no photo behind in the
    // file store.
    const DocumentSnapshot stored = co_await garageDatabase().getDocument(path);
    if (!stored.exists)
        throw GarageError::noPermission();
    FileStorage &storage = *Platform::current().backend().storage;
    // The order matters: the address is asked for once the picture is stored, and the document is
    // changed last, so a failed upload leaves the old "photoUrl" in place.
    co_await storage.putData(photoPath(uid, vehicleId), jpeg, QStringLiteral("image/jpeg"));
    const QUrl address = co_await storage.downloadUrl(photoPath(uid, vehicleId));
    co_await garageDatabase().update(path, photoUrlField(address.toString(QUrl::FullyEncoded)));
}
