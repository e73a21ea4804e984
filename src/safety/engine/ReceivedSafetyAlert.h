#pragma once

#include "core/Clock.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <qcorotask.h>

class SafetyViewModel;

// One alert received as an emergency contact, as its sheet shows it: polls "getReceivedSafetyAlert"
// every 5 s while it exists, and sends the contact's "I'm on it". Created by the sheet with its
// incident id; polling starts once the sheet has set it up and stops when the object goes.
class ReceivedSafetyAlert : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The incident shown; set once, before polling starts.
    Q_PROPERTY(QString incidentId READ incidentId WRITE setIncidentId NOTIFY incidentIdChanged REQUIRED)
    // The contact has the alert before their eyes (its sheet is on screen, nothing over it). Only the
    // polls made while it holds tell the server that the contact opened the position, which the
    // rider in distress reads on the hub; a sheet that comes into sight polls at once.
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)
    // The last answer; empty before the first one and after a failed poll.
    Q_PROPERTY(QVariantMap state READ state NOTIFY stateChanged)
    // An answer is in and not empty.
    Q_PROPERTY(bool hasAnswer READ hasAnswer NOTIFY stateChanged)
    // The last poll failed; polling stays stopped until retry().
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    // The name of the person in distress; empty when the answer has none.
    Q_PROPERTY(QString displayName READ displayName NOTIFY stateChanged)
    // The countdown still runs, so no position is shared yet.
    Q_PROPERTY(bool pending READ pending NOTIFY stateChanged)
    // The https address of the latest position on a map; empty when there is no usable position.
    Q_PROPERTY(QUrl mapLink READ mapLink NOTIFY stateChanged)
    // This contact has already answered "I'm on it".
    Q_PROPERTY(bool iAmCaring READ iAmCaring NOTIFY stateChanged)
    // The names of the contacts taking care, in the server's order; empty when nobody does yet.
    Q_PROPERTY(QStringList caretakers READ caretakers NOTIFY stateChanged)
    // The acknowledgement is on its way; the button waits.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    static constexpr qint64 pollIntervalMs = 5000;

    explicit ReceivedSafetyAlert(QObject *parent = nullptr);
    ~ReceivedSafetyAlert() override;

    QString incidentId() const { return m_incidentId; }
    void setIncidentId(const QString &incidentId);
    bool onScreen() const { return m_onScreen; }
    void setOnScreen(bool onScreen);
    QVariantMap state() const { return m_state; }
    bool failed() const { return m_failed; }
    bool hasAnswer() const { return !m_state.isEmpty(); }
    QString displayName() const;
    bool pending() const;
    QUrl mapLink() const;
    bool iAmCaring() const;
    QStringList caretakers() const;
    bool busy() const;

    // Starts polling (again) at once: the sheet's "Try again", and what the sheet does when it
    // appears. Any poll still in flight is dropped.
    Q_INVOKABLE void retry();
    // "I'm on it": acknowledges the alert, then polls at once to read the answer back. A second tap
    // while the first is on its way is dropped; a failure leaves the button in place.
    Q_INVOKABLE void acknowledge();
    // Opens the map link in the system's maps, only as an https address.
    Q_INVOKABLE bool openMap() const;

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void incidentIdChanged();
    void onScreenChanged();
    void stateChanged();
    void busyChanged();

private:
    using Self = QPointer<ReceivedSafetyAlert>;

    void pollNow();
    static QCoro::Task<> fetch(Self self, quint64 generation, QVariantMap request, QString rider);
    static QCoro::Task<> acknowledgeOn(Self self, QString incidentId);
    void setAnswer(QVariantMap state, bool failed);

    QString m_incidentId;
    bool m_onScreen = false;
    bool m_complete = false;
    QVariantMap m_state;
    bool m_failed = false;
    // Raised at every (re)start; a poll of an older generation is void.
    quint64 m_generation = 0;
    TimerHandle m_nextPoll;
    SafetyViewModel *m_api;
};
