#pragma once

#include "FallTestSession.h"

#include "core/Clock.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

class MotionUpdates;
struct AccelerometerSample;
struct DeviceMotionSample;

// The fall test card's state: the current or last run, fed by the phone's motion sensors (device
// motion, else the accelerometer, at 50 Hz) and ticked every 0.25 s on the platform clock while it
// runs. Nothing is sent or stored, and the ride monitor's detector is never touched. Main thread.
class FallTest : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A run exists (running or finished); false before the first start and after stop().
    Q_PROPERTY(bool hasRun READ hasRun NOTIFY changed)
    // The run has not ended yet.
    Q_PROPERTY(bool running READ running NOTIFY changed)
    // The run ended with a fall that would have started the 30 s countdown.
    Q_PROPERTY(bool alarmWouldTrigger READ alarmWouldTrigger NOTIFY changed)
    // The live values "1.0 g", "3.8 g" and "12 s"; empty without a run.
    Q_PROPERTY(QString currentText READ currentText NOTIFY changed)
    Q_PROPERTY(QString peakText READ peakText NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    // The five criteria of a fall, each {"text", "met"}; empty without a run.
    Q_PROPERTY(QVariantList criteria READ criteria NOTIFY changed)
    // The result line; empty without a run.
    Q_PROPERTY(QString resultText READ resultText NOTIFY changed)

public:
    static constexpr qint64 tickMs = 250;
    static constexpr qint64 sampleIntervalMs = 20;

    explicit FallTest(QObject *parent = nullptr);
    ~FallTest() override;

    bool hasRun() const { return m_session.has_value(); }
    bool running() const { return m_session && m_session->running(); }
    bool alarmWouldTrigger() const { return m_session && m_session->alarmWouldTrigger; }
    QString currentText() const;
    QString peakText() const;
    QString timeText() const;
    QVariantList criteria() const;
    QString resultText() const;
    const std::optional<FallTestSession> &session() const { return m_session; }

    // Starts a new run, replacing a finished one.
    Q_INVOKABLE void start();
    // Ends the run and forgets it (also when the card goes away).
    Q_INVOKABLE void stop();

Q_SIGNALS:
    void changed();

private:
    void onTick();
    void onDeviceMotion(const DeviceMotionSample &sample);
    void onAccelerometer(const AccelerometerSample &sample);
    void feed(double at, double x, double y, double z);
    void stopSensors();
    double uptimeSeconds() const;

    std::optional<FallTestSession> m_session;
    double m_now = 0;
    std::unique_ptr<MotionUpdates> m_motion;
    TimerHandle m_timer;
};
