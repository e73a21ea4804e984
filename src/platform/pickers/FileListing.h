#pragma once

#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

// What the file picker's list says about folders and files: where it starts, whether a folder can be
// read, its path and its parent, and the second line of a row ("1,5 MB · 16. Dez. 2026, 15:40") in
// the device's language. QML's singleton FileListing; any thread may call the static functions.
class FileListing : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // A size in decimal units as a phone's file list writes them (1 KB is 1000 bytes): whole bytes
    // below 1 KB, one decimal place below 10 of a unit, whole units above; empty for a negative size.
    static QString sizeText(qint64 bytes);
    // The day and time of `modified` as it stands (no time zone is applied).
    static QString dateText(const QDateTime &modified);

    // `wanted` when one is given, otherwise the folder the app was started from.
    Q_INVOKABLE QUrl startFolder(const QUrl &wanted) const;
    // The folder exists and its entries can be listed.
    Q_INVOKABLE bool readable(const QUrl &folder) const;
    // The folder's path as the system writes it.
    Q_INVOKABLE QString path(const QUrl &folder) const;
    // The folder holding `folder`; empty at the top of the file system.
    Q_INVOKABLE QUrl parentFolder(const QUrl &folder) const;
    // A row's second line: the size and the date of a file, the date alone of a folder.
    Q_INVOKABLE QString detail(double bytes, const QDateTime &modified, bool folder) const;
};
