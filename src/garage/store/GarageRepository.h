#pragma once

#include "records/ScooterProfile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <qcorotask.h>

// The one reader and writer of a rider's garage: the vehicle documents "users/{uid}/garage/{id}" and
// their photos "garageImages/{uid}/{vehicleId}.jpg" in the file store. It holds nothing: every call
// reads or writes the installed platform's backend, and any failure of a backend client reaches the
// caller unchanged. The garage keeps its active vehicle marked: the first vehicle of an empty garage
// is stored selected, selecting rewrites every vehicle's flag in one batch, and deleting the
// selected vehicle selects the first that remains.
class GarageRepository
{
public:
    // The largest photo the store accepts, in bytes.
    static constexpr qint64 maxPhotoBytes = 5'242'880;

    GarageRepository() = default;

    // Every vehicle of the garage, in the order the database returns them.
    QCoro::Task<QList<ScooterProfile>> getScooters(QString ownerUid) const;
    // Stores a new vehicle in the garage of its `ownerUid` and returns its new id; the record's own id
    // is ignored.
    QCoro::Task<QString> addScooter(ScooterProfile scooter) const;
    // Sets the nickname to its first 40 characters (as a reader counts them); fails with NotFound
    // when the vehicle does not exist.
    QCoro::Task<> renameScooter(QString ownerUid, QString scooterId, QString nickname) const;
    // Marks `scooterId` selected and every other vehicle not; an unknown id leaves none selected.
    QCoro::Task<> selectScooter(QString ownerUid, QString scooterId) const;
    // Deletes the vehicle and its photo (a photo that is not there counts as removed). When the
    // photo cannot be removed the vehicle stays deleted and GaragePhotoLeftBehind is thrown at the
    // end. Deleting an id that does not exist succeeds.
    QCoro::Task<> deleteScooter(QString ownerUid, QString scooterId) const;
    // Replaces the photo of the signed-in rider's vehicle and stores its download address. Throws
    // GarageError::noPermission(), before anything is uploaded, when nobody is signed in, the JPEG
    // is longer than maxPhotoBytes, or the vehicle does not exist.
    QCoro::Task<> updatePhoto(QString vehicleId, QByteArray jpeg) const;

    // Where the photo of a vehicle lives in the file store.
    static QString photoPath(const QString &uid, const QString &vehicleId);
};
