#include "ScooterConnectionView.h"

QUrl scooterConnectionView()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Garage/Bluetooth/qml/ScooterConnectionView.qml"));
}
