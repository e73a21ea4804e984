#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Opens an entry's source for the card: only an https address with a host reaches the system.
class RepairLinks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit RepairLinks(QObject *parent = nullptr);

    // Hands `address` to the system; false (and nothing opened) for anything but https with a host.
    Q_INVOKABLE static bool openSource(const QString &address);
};
