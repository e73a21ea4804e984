#pragma once

#include <QString>
#include <QVariantMap>

// A phone's system keeps every push it showed in its list of delivered notifications, where the
// rider taps it later. The desktop has no such system: the app puts the pushes it lets through into
// the device's notification centre itself, with a text of its own (the desktop reads no alert text
// from a push). Pushes about one incident share one entry, so the alert replaces its countdown.

// Adds the push to the delivered notifications.
void showPushInDeviceList(const QVariantMap &userInfo);
// Takes the entry of `incidentId` out of the list: the alert is over.
void withdrawIncidentNotice(const QString &incidentId);
// Whether tapping the entry keeps it in the list: an alert's entry stays until the alert ends, so
// that a contact who closed it without answering can open it again.
bool noticeStaysAfterTap(const QVariantMap &userInfo);
