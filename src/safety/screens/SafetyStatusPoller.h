#pragma once

#include "engine/SafetyViewModel.h"

#include "core/Clock.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

// Keeps the hub's status fresh while the hub's root screen is shown: one fetch when it becomes
// active, then one every 5 s for as long as the status lists an incident or an own alert runs on
// this phone (whose incident the status may not show yet), and one as soon as the alert's countdown
// is over or the server has ended an alert the rider ended here, so that the rider reads at once
// what became of it. The emergency pass also follows its
// open invitations: a contact confirms by mail, outside the app. A round while the model is busy is
// skipped, not queued. Runs on the platform clock; main thread only.
class SafetyStatusPoller : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The model to refresh; null polls nothing.
    Q_PROPERTY(SafetyViewModel *vm READ vm WRITE setVm NOTIFY vmChanged)
    // The hub's root screen is on screen; false stops polling.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // Also poll while a contact's invitation is open (status "INVITED").
    Q_PROPERTY(bool followsInvitations MEMBER m_followsInvitations NOTIFY followsInvitationsChanged)

public:
    static constexpr qint64 intervalMs = 5000;

    explicit SafetyStatusPoller(QObject *parent = nullptr);

    SafetyViewModel *vm() const { return m_vm; }
    void setVm(SafetyViewModel *vm);
    bool active() const { return m_active; }
    void setActive(bool active);

Q_SIGNALS:
    void vmChanged();
    void activeChanged();
    void followsInvitationsChanged();

private:
    void restart();
    void round();

    QPointer<SafetyViewModel> m_vm;
    bool m_active = false;
    bool m_followsInvitations = false;
    TimerHandle m_timer;
};
