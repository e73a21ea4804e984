#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Where the garage takes the views of other parts of the app that it hosts. A part that brings such
// a view names its QML file here once, when its library loads; until then the slot shows nothing.
// - "scooterConnection": the scooter Bluetooth inspector, pushed from the last row of the vehicle
//   list; it receives nothing and emits `closeRequested()` when the rider goes back.
class GarageViewSlots : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Fills the slot `name` with the view at `qml`, for the life of the process.
    static void provide(const QString &name, const QUrl &qml);

    // The view of the slot; empty while nothing provides it.
    Q_INVOKABLE QUrl view(const QString &name) const;

private:
    static QHash<QString, QUrl> &views();
};
