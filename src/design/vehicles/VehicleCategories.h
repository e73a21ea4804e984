#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

// The vehicle categories for screens, by raw value: `VehicleCategories.allCases`,
// `VehicleCategories.label("MOPED")`, `VehicleCategories.toggled(selection, "MOPED")`.
class VehicleCategories : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The raw values of the six categories in their fixed order.
    Q_PROPERTY(QStringList allCases READ allCases CONSTANT)

public:
    using QObject::QObject;

    static QStringList allCases();

    // The label of the category in the device language; empty for a text that is no raw value.
    Q_INVOKABLE QString label(const QString &rawValue) const;
    // `selection` with `rawValue` removed when it was there and added otherwise, in the fixed
    // order; texts that are no raw value are dropped.
    Q_INVOKABLE QStringList toggled(const QStringList &selection, const QString &rawValue) const;
};
