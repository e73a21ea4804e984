#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

// The palette picker's view of the device setting "quillmere.palette": the stored text itself,
// which may name no palette (then no cell is selected while nightfall is in force).
class PalettePickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // The stored text; "nightfall" when nothing (or no text) is stored.
    Q_PROPERTY(QString raw READ raw NOTIFY rawChanged)

public:
    explicit PalettePickerModel(QObject *parent = nullptr);

    QString raw() const;
    // Stores the palette named `rawValue` for the whole app; an unknown name stores nothing.
    Q_INVOKABLE void choose(const QString &rawValue);

Q_SIGNALS:
    void rawChanged();
};
