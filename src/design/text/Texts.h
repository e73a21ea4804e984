#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

// Texts for screens: `Texts.featureText("Abbrechen", "Cancel")` for a German/English pair and
// `Texts.localizedString("vehicle_category_moped")` for a string-table key. The device language is
// read at each call, so a text shows the language in force when its binding was last evaluated.
class Texts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString featureText(const QString &german, const QString &english) const;
    Q_INVOKABLE QString localizedString(const QString &key) const;
    // The form of a counted key for `count`: `Texts.localizedCount("feed_view_count", n).arg(n)`.
    Q_INVOKABLE QString localizedCount(const QString &key, qint64 count) const;
};
