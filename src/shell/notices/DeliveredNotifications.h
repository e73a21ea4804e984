#pragma once

#include "routing/AppDelegate.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

// The device's delivered notifications as the desktop's notification list shows them, and the tap
// on one: it reaches the application delegate as a tap in the phone's list would, and opens what
// the notification is about (the received alert, the own alert's hub, a video, a post, a chat or
// a profile). A tapped notification leaves the list, as on a phone, except a received alert's:
// that one stays until the alert ends. The list is the signed-in rider's own, kept across sign-outs
// and restarts (see Notifications). Main thread only.
class DeliveredNotifications : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Newest first, each a map of "identifier", "title", "body" and "safety" (an SOS of the rider's
    // or of someone the rider is a contact of); empty when nothing was delivered.
    Q_PROPERTY(QVariantList notifications READ notifications NOTIFY notificationsChanged)
    Q_PROPERTY(int count READ count NOTIFY notificationsChanged)

public:
    explicit DeliveredNotifications(QObject *parent = nullptr);

    QVariantList notifications() const;
    int count() const;

    // The rider tapped the notification `identifier`; one no longer delivered does nothing.
    Q_INVOKABLE void open(const QString &identifier);

Q_SIGNALS:
    void notificationsChanged();

private:
    // Keeps no state: any delegate routes a tap as the app's own one does.
    AppDelegate m_delegate;
};
