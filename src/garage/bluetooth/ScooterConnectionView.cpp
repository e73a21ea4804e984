#include "ScooterConnectionView.h"

#include "GarageViewSlots.h"

#include <QCoreApplication>

QUrl scooterConnectionView()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Garage/Bluetooth/qml/ScooterConnectionView.qml"));
}

namespace {

// The garage's last vehicle row opens the connection screen once this library is loaded.
void provideScooterConnectionView()
{
    GarageViewSlots::provide(QStringLiteral("scooterConnection"), scooterConnectionView());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(provideScooterConnectionView)
