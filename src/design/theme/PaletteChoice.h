#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

// The palette choice for screens (the palette picker): `QMPalette.current`, `QMPalette.choose(name)`.
class PaletteChoice : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(QMPalette)
    QML_SINGLETON

    // The raw value of the palette in force; "nightfall" when none or an unknown one is stored.
    Q_PROPERTY(QString current READ current NOTIFY currentChanged)
    // The raw values of the four palettes, in the picker's order.
    Q_PROPERTY(QStringList allCases READ allCases CONSTANT)

public:
    explicit PaletteChoice(QObject *parent = nullptr);

    QString current() const;
    static QStringList allCases();

    // Stores the palette named `rawValue` for the whole app; false (and nothing stored) for a name
    // that is not one of allCases.
    Q_INVOKABLE bool choose(const QString &rawValue);
    // The three colours that stand for the palette in the picker; empty for an unknown name.
    Q_INVOKABLE QVariantList swatches(const QString &rawValue) const;

Q_SIGNALS:
    void currentChanged();
};
