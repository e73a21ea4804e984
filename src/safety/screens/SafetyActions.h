#pragma once

#include "engine/SafetyViewModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <qcorotask.h>

// The rider's actions of the safety screens that go beyond one call of the status model: each runs
// through the model's guard (one action at a time, failures become its message) and reloads the
// status where the screens need it. The model is the hub's, shared by the screens it opens.
// Main thread only.
class SafetyActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The status model the actions run on; null does nothing.
    Q_PROPERTY(SafetyViewModel *vm READ vm WRITE setVm NOTIFY vmChanged)

public:
    explicit SafetyActions(QObject *parent = nullptr);

    SafetyViewModel *vm() const { return m_vm; }
    void setVm(SafetyViewModel *vm);

    // The offline relay could send an SOS for the rider signed in now.
    Q_INVOKABLE bool canStartOffline() const;
    // The SOS card's start: true when the alert started at once (consent on record or the relay
    // ready), false when the rider must consent first.
    Q_INVOKABLE bool startSos();
    // "Consent and start SOS": records the consent, reloads the status, then starts the alert; a
    // failure of the first two starts nothing.
    Q_INVOKABLE void consentAndStartSos();
    // "I am safe · Stop sharing": ends the own alert at once, then stops the incident the status
    // still lists and reloads.
    Q_INVOKABLE void cancelSos();

    // The emergency pass.
    Q_INVOKABLE void saveName(const QString &first, const QString &last);
    Q_INVOKABLE void requestGuardianConsent(const QString &email);
    // Ends with inviteFinished(); `succeeded` false when the model reported a failure.
    Q_INVOKABLE void inviteContact(const QString &email);
    Q_INVOKABLE void setAudibleAlerts(bool enabled);

    // The ride screen's "Finish ride": the monitor finishes, then the status reloads.
    Q_INVOKABLE void finishRide();
    // The learning-rides switch.
    Q_INVOKABLE void setLearningRides(bool enabled);

    // The runs behind the calls above, for callers that wait.
    QCoro::Task<> consentAndStart();
    QCoro::Task<> cancel();
    QCoro::Task<> invite(QString email);

Q_SIGNALS:
    void vmChanged();
    void inviteFinished(bool succeeded);

private:
    using Self = QPointer<SafetyActions>;
    using Model = QPointer<SafetyViewModel>;

    static QCoro::Task<> consentAndStartOn(Model vm);
    static QCoro::Task<> cancelOn(Model vm);
    static QCoro::Task<> callThenRefresh(Model vm, QString name, QVariantMap payload);
    static QCoro::Task<> inviteOn(Self self, Model vm, QString email);
    static QCoro::Task<> finishRideOn(Model vm);
    void run(QString name, QVariantMap payload, bool refresh);

    QPointer<SafetyViewModel> m_vm;
};
