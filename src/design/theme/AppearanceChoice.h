#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

// The rider's appearance choice for screens (the settings menu): `AppearanceSetting.current`,
// `AppearanceSetting.choose("dark")`, `AppearanceSetting.label("dark")`.
class AppearanceChoice : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AppearanceSetting)
    QML_SINGLETON

    // The raw value of the stored choice; "system" when nothing or no raw value is stored.
    Q_PROPERTY(QString current READ current NOTIFY currentChanged)
    // "system", "light", "dark", in the menu's order.
    Q_PROPERTY(QStringList allCases READ allCases CONSTANT)

public:
    explicit AppearanceChoice(QObject *parent = nullptr);

    QString current() const;
    static QStringList allCases();

    // Stores the choice named `rawValue`; false (and nothing stored) for any other text.
    Q_INVOKABLE bool choose(const QString &rawValue);
    // The name the menu shows for the choice, in the device language; empty for an unknown one.
    Q_INVOKABLE QString label(const QString &rawValue) const;

Q_SIGNALS:
    void currentChanged();
};
