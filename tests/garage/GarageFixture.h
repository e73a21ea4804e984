/*
 * Prepares and inspects stored garage data for tests, going straight to the test platform's
 * database instead of through the garage store. signIn comes first, because its uid is part of the
 * path under which vehicles are written and read. The vehicle helpers wait for their database
 * task, so a test can use the result in its next statement. The JPEG helper stands apart and needs
 * no platform.
 */
#pragma once

#include "records/ScooterProfile.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include <QBuffer>
#include <QImage>
#include <QMap>
#include <QList>

// Small helpers of the garage tests: a signed-in rider and vehicles stored behind the client's back.
namespace GarageFixture {

// Creating the account also signs the rider in; a test that needs nobody signed in has to call
// signOut afterwards.
inline QString signIn(TestPlatform &p, const QString &email = QStringLiteral("rider@example.com"))
{
    return awaitTask(p.auth->createAccount(email, QStringLiteral("secret-123"))).uid;
}

// The parts are joined as they are, so a slash in either one would change the depth of the path.
inline QString vehiclePath(const QString &uid, const QString &id)
{
    return QStringLiteral("users/") + uid + QStringLiteral("/garage/") + id;
}

// The flag is written as given and other vehicles are not touched, so a test can set up a garage
// with two selected vehicles or none.
inline void storeVehicle(TestPlatform &p, const QString &uid, const QString &id, bool selected,
                         const QString &brand = QStringLiteral("Vespa"), const QString &category = QStringLiteral("MOPED"))
{
    ScooterProfile scooter;
    scooter.id = id;
    scooter.ownerUid = uid;
    scooter.brand = brand;
    scooter.model = QStringLiteral("Sprint 50");
    scooter.vehicleCategory = VehicleCategory::fromRawValue(category).value_or(VehicleCategory::eScooter);
    scooter.isSelected = selected;
    awaitTask(p.database->set(DocumentPath::parse(vehiclePath(uid, id)), scooter.asFirestoreData()));
}

inline QVariantMap storedVehicle(TestPlatform &p, const QString &uid, const QString &id)
{
    return awaitTask(p.database->getDocument(DocumentPath::parse(vehiclePath(uid, id)))).data;
}

// The stored selection flags by vehicle id.
inline QMap<QString, bool> selectionOf(TestPlatform &p, const QString &uid)
{
    const QuerySnapshot garage = awaitTask(p.database->getDocuments(
        Query(DocumentPath(QStringLiteral("users"), uid).collection(QStringLiteral("garage")))));
    // The map orders by id, so comparisons do not depend on the order in which the query returns
    // the documents.
    QMap<QString, bool> flags;
    for (const DocumentSnapshot &document : garage.documents)
        flags.insert(document.id, document.data.value(QStringLiteral("isSelected")).toBool());
    return flags;
}

// A JPEG of the given size (a gradient, so it does not compress to nothing).
inline QByteArray jpegOfSize(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Each channel wraps at 256: the pixel at x 300, y 10 gets red 44, green 10 and blue 54.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

} // namespace GarageFixture
