#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <qcorotask.h>

#include <memory>
#include <optional>
#include <random>

class LocalFunctions;
class TestClock;

// What becomes of one server call.
struct CallFate
{
    enum class Kind {
        normal,    // processed, answered after a short delay
        delayed,   // processed, answered up to 70 s later
        refused,   // refused with an error code, nothing processed
        lost,      // processed, but the answer never arrives: a transport error instead
        malformed, // processed, answered with a broken dictionary
        outage,    // the server cannot be reached: nothing processed
    };

    Kind kind = Kind::normal;
    qint64 processAfterMs = 0; // when the server acts, from the call's start
    qint64 answerAfterMs = 0;  // when the caller hears back
    int code = 0;              // the refusal's code
    int variant = 0;           // which broken dictionary
};

// The safety server functions of one rider, as the engine calls them, with a fault schedule drawn
// from a seed: every call answered normally, delayed up to 70 s, refused with one of eight codes,
// answered with a broken dictionary, or processed with its answer lost; outages of up to 300 s;
// a server clock that differs from the device's. It keeps the rider's incidents as the hosted
// backend would: at most one active, a second trigger refused while one runs, stops idempotent.
class SoakServer
{
public:
    struct Incident
    {
        QString id;
        qint64 dispatchAtMs = 0; // server clock
        qint64 endsAtMs = 0;     // server clock
        bool stopped = false;
        qint64 stoppedAtMs = 0; // server clock
    };

    SoakServer(TestClock &clock, quint64 seed);

    // Registers the handlers on `functions`; the server must outlive every call.
    void install(LocalFunctions &functions, const std::shared_ptr<SoakServer> &self);

    // Calls whose fates are forced to normal (by their number in order of arrival), to shrink a trace.
    void forceNormal(const QSet<int> &calls) { m_forcedNormal = calls; }
    // Makes every later call normal and ends the outages: the network has healed.
    void heal() { m_healed = true; }

    qint64 serverNowMs() const;
    bool reachable() const;
    // The incident that runs now (server clock), if any.
    std::optional<Incident> active() const;
    // Whether an incident ran out on the server: its end passed before anybody stopped it.
    bool anyRanOut() const;
    // Calls on their way now, and when the last one ended (device uptime).
    int callsInFlight() const { return m_inFlight; }
    qint64 lastCallEndedMs() const { return m_lastCallEndedMs; }
    // Numbers of the calls that met a fault.
    const QList<int> &faultyCalls() const { return m_faulty; }
    QStringList takeEvents() { return std::exchange(m_events, {}); }

private:
    static QCoro::Task<QVariant> serve(std::shared_ptr<SoakServer> self, QString name, QVariantMap request);
    CallFate drawFate(int number);
    QVariant process(const QString &name, const QVariantMap &request);
    QVariant malformed(const QString &name, const QVariant &answer, int variant) const;
    QVariantMap statusAnswer() const;
    Incident *activeIncident();

    TestClock &m_clock;
    std::mt19937_64 m_random;
    qint64 m_skewMs = 0;
    qint64 m_lifetimeMs = 0;
    struct Outage
    {
        qint64 fromMs;
        qint64 untilMs;
    };
    QList<Outage> m_outages;
    QList<Incident> m_incidents;
    int m_calls = 0;
    int m_inFlight = 0;
    qint64 m_lastCallEndedMs = 0;
    bool m_healed = false;
    QSet<int> m_forcedNormal;
    QList<int> m_faulty;
    QStringList m_events;
};
