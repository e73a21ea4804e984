#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

// What QuillmereAppearanceModifier applies to its content: the stored appearance choice (forcing
// light or dark, or following the device) and the stored palette text, which is the identity of the
// content: when it changes, the content is built again from scratch so every palette colour is read
// anew. Both follow the device settings as ThemeSettings writes them.
class AppearanceModifierState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The stored text of "quillmere.appearance"; "system" when nothing is stored.
    Q_PROPERTY(QString raw READ raw NOTIFY rawChanged)
    // The stored text of "quillmere.palette"; "nightfall" when nothing is stored.
    Q_PROPERTY(QString palette READ palette NOTIFY paletteChanged)
    // The colour scheme the choice forces: "light" or "dark"; empty when the device's applies (for
    // "system" and any text that is no choice, "Dark" included).
    Q_PROPERTY(QString colorScheme READ colorScheme NOTIFY rawChanged)
    // Whether the content is drawn dark now: the forced scheme, else the device's appearance.
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

public:
    explicit AppearanceModifierState(QObject *parent = nullptr);

    QString raw() const;
    QString palette() const;
    QString colorScheme() const;
    bool dark() const;

Q_SIGNALS:
    void rawChanged();
    void paletteChanged();
    void darkChanged();
};
