#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QString>

// The process-wide router of alerts received as an emergency contact: which incident the contact
// wants to look at, and which incidents must not sound their countdown alarm again. Reached through
// Platform::current().shared<ReceivedSafetyRouter>(); main thread only.
class ReceivedSafetyRouter : public QObject
{
    Q_OBJECT
    // The incident whose sheet should be shown; empty when none. Cleared by the root view when the
    // sheet closes.
    Q_PROPERTY(QString incidentId READ incidentId RESET clearIncident NOTIFY incidentIdChanged)

public:
    // An incident id must be this long and hold only ASCII letters and digits; anything else that a
    // notification carries is dropped.
    static constexpr int minimumIdLength = 10;
    static constexpr int maximumIdLength = 40;
    // Past this many, the memory of ended incidents starts over with the newest one.
    static constexpr int endedLimit = 200;
    // A countdown push starts the alarm only when its dispatch time lies this far ahead at most.
    static constexpr double countdownWindowSeconds = 65;

    // Follows the authentication client of the installed platform: an alert opened for a rider
    // closes when that rider signs out or another account signs in.
    ReceivedSafetyRouter();

    static bool isValidIncidentId(const QString &id);

    QString incidentId() const { return m_incidentId; }
    Q_INVOKABLE void clearIncident();

    // A tap on a notification of an incident: silences its alarm and asks for its sheet, also when
    // the incident has ended (the contact may still want to see how it went). The sheet belongs to
    // the rider signed in now and closes with their session; one opened while nobody is signed in
    // waits for the next rider. Invalid ids are ignored.
    Q_INVOKABLE void open(const QString &incidentId);
    // The incident was called off or is being looked at: its alarm stops and must not sound again.
    // Invalid ids are ignored.
    Q_INVOKABLE void stop(const QString &incidentId);

    const QSet<QString> &ended() const { return m_ended; }
    bool isEnded(const QString &incidentId) const { return m_ended.contains(incidentId); }

    // A countdown push that arrived in the foreground: sounds the incident's alarm until the
    // dispatch time (`dispatchAtMs`, milliseconds since 1970 written as decimal text, as the push
    // carries it) when that lies more than 0 and at most 65 s ahead, the id is valid and the
    // incident has not ended. Returns whether the alarm started. Received alarms never share a key
    // with the rider's own countdown.
    bool soundCountdown(const QString &incidentId, const QString &dispatchAtMs);

Q_SIGNALS:
    void incidentIdChanged();

private:
    void onAccountChanged();

    QString m_incidentId;
    // The rider signed in when m_incidentId was opened; empty when nobody was.
    QString m_openedFor;
    QSet<QString> m_ended;
};

// QML's singleton ReceivedSafetyRouter is the platform's shared one; without this wrapper
// Qt 6.4 would build a second one with the default constructor.
struct ReceivedSafetyRouterSingleton
{
    Q_GADGET
    QML_FOREIGN(ReceivedSafetyRouter)
    QML_NAMED_ELEMENT(ReceivedSafetyRouter)
    QML_SINGLETON

public:
    // The shared instance, owned by the platform (not by the QML engine).
    static ReceivedSafetyRouter *create(QQmlEngine *, QJSEngine *);
};
