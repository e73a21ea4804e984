/*
 * Runs a trial of the fall detection and words its progress for the screen. Sensor samples pass
 * through feed() into the session's detector without announcing anything; the repeating tick moves
 * m_now and the session forward and emits changed(), so the texts follow the tick, not the sample
 * rate. The text getters judge the detector's state as of m_now. A finished session stays in place
 * with its sensors released, so its result can be read until stop() or the next start().
 */
#include "FallTest.h"

#include "RideCheckTexts.h"

#include "Platform.h"
#include "sensors/MotionSample.h"
#include "sensors/MotionService.h"
#include "text/FeatureText.h"

#include <algorithm>

namespace {

QVariantMap criterion(const QString &text, bool met)
{
    return QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("met"), met}};
}

// `text` with its spaces kept from breaking the line.
QString unbroken(QString text)
{
    return text.replace(QLatin1Char(' '), QChar::Nbsp);
}

} // namespace

FallTest::FallTest(QObject *parent) : QObject(parent), m_now(uptimeSeconds())
{
}

// Defaulted here because the header only forward-declares MotionUpdates, and destroying the
// unique_ptr needs the complete type.
FallTest::~FallTest() = default;

// In seconds, the unit of the samples' uptimeSeconds, since the detector receives both times:
// 12340 ms becomes 12.34.
double FallTest::uptimeSeconds() const
{
    return double(Platform::current().clock().uptimeMs()) / 1000.0;
}

void FallTest::start()
{
    // The branches below replace m_motion only if a sensor is available, so an earlier
    // subscription must be dropped first.
    stopSensors();
    m_now = uptimeSeconds();
    m_session.emplace(m_now);
    MotionService &motion = Platform::current().motion();
    if (motion.isDeviceMotionAvailable()) {
        m_motion = motion.startDeviceMotionUpdates(sampleIntervalMs);
        connect(m_motion.get(), &MotionUpdates::deviceMotionSampled, this, &FallTest::onDeviceMotion);
    } else if (motion.isAccelerometerAvailable()) {
        m_motion = motion.startAccelerometerUpdates(sampleIntervalMs);
        connect(m_motion.get(), &MotionUpdates::accelerometerSampled, this, &FallTest::onAccelerometer);
    }
    // Starts even when neither sensor is available: the session still advances, just without
    // samples.
    m_timer = Platform::current().clock().repeat(tickMs, [this] { onTick(); });
    Q_EMIT changed();
}

void FallTest::stop()
{
    stopSensors();
    m_timer.stop();
    // Without a session nothing visible changes, so a repeated stop() emits no signal.
    if (!m_session)
        return;
    m_session.reset();
    Q_EMIT changed();
}

void FallTest::stopSensors()
{
    m_motion.reset();
}

void FallTest::onTick()
{
    if (!m_session)
        return;
    m_now = uptimeSeconds();
    m_session->tick(m_now);
    // The tick itself can end the run. The session is kept, and the signal below then publishes
    // its result.
    if (!m_session->running()) {
        stopSensors();
        m_timer.stop();
    }
    Q_EMIT changed();
}

void FallTest::onDeviceMotion(const DeviceMotionSample &sample)
{
    const Acceleration total = sample.total();
    feed(sample.uptimeSeconds, total.x, total.y, total.z);
}

void FallTest::onAccelerometer(const AccelerometerSample &sample)
{
    feed(sample.uptimeSeconds, sample.acceleration.x, sample.acceleration.y, sample.acceleration.z);
}

void FallTest::feed(double at, double x, double y, double z)
{
    const double g = Acceleration{x, y, z}.magnitude();
    // Written as a negation so that NaN is refused along with zero, which would break the
    // divisions below. Samples arriving after the run ended are dropped too.
    if (!(g > 0) || !m_session || !m_session->running())
        return;
    // The detector takes strength and unit direction separately: (0, 0, -2) becomes 2 g along (0,
    // 0, -1).
    m_session->detector.motion(at, g, x / g, y / g, z / g);
}

QString FallTest::currentText() const
{
    return m_session ? RideCheckTexts::cFormat("%.1f g", m_session->detector.diagnostics(m_now).currentG) : QString();
}

QString FallTest::peakText() const
{
    return m_session ? RideCheckTexts::cFormat("%.1f g", m_session->detector.diagnostics(m_now).sessionPeakG) : QString();
}

QString FallTest::timeText() const
{
    if (!m_session)
        return QString();
    // A finished run keeps its end time, so the display freezes. The cast drops fractions: a start
    // at 100.0 and an end at 112.9 show "12 s".
    const double end = m_session->finishedAt.value_or(m_now);
    return QStringLiteral("%1 s").arg(qint64(std::max(end - m_session->startedAt, 0.0)));
}

QVariantList FallTest::criteria() const
{
    if (!m_session)
        return {};
    // One snapshot serves all rows, so each text agrees with its mark. The first row is always met
    // because the ride is only simulated, and the stillness seconds are capped at their goal.
    const RideRecognition::Diagnostics d = m_session->detector.diagnostics(m_now);
    return {
        criterion(featureText(QStringLiteral("Fahrt vor dem Aufprall (simuliert)"), QStringLiteral("Ride before impact (simulated)")),
                  true),
        // Too long for one line of a phone in German: it breaks only before the bracket, which
        // keeps the measured peak with it, so neither a threshold nor the peak is torn apart.
        criterion(unbroken(featureText(QStringLiteral("Aufprall ≥ 3,5 g"), QStringLiteral("Impact ≥ 3.5 g"))) + QLatin1Char(' ')
                      + unbroken(featureText(QStringLiteral("(oder ≥ 3 g nach freiem Fall)"), QStringLiteral("(or ≥ 3 g after free fall)"))
                                 + (d.impactDetected ? RideCheckTexts::cFormat(" · %.1f g", d.impactPeakG) : QString())),
                  d.impactDetected),
        criterion(featureText(QStringLiteral("Stillstand nach dem Aufprall"), QStringLiteral("Stop after impact")),
                  d.stoppedAfterImpact),
        criterion(featureText(QStringLiteral("Ruhe "), QStringLiteral("Stillness "))
                      + RideCheckTexts::cFormat("%.0f", std::min(d.stillSeconds, RideCheckTexts::stillnessGoal))
                      + RideCheckTexts::cFormat(" / %.0f s", RideCheckTexts::stillnessGoal),
                  RideCheckTexts::stillnessMet(d)),
        criterion(featureText(QStringLiteral("Lage geändert ≥ 30° oder Aufprall ≥ 6 g"),
                              QStringLiteral("Orientation changed ≥ 30° or impact ≥ 6 g"))
                      + RideCheckTexts::orientationSuffix(d),
                  RideCheckTexts::orientationMet(d)),
    };
}

QString FallTest::resultText() const
{
    if (!m_session)
        return QString();
    // Checked before running(), so a triggered alarm is reported whether or not the session has
    // ended.
    if (m_session->alarmWouldTrigger)
        return featureText(QStringLiteral("Ergebnis: Ein Sturzalarm wäre ausgelöst worden (30-Sekunden-Countdown). Im "
                                          "Test wurde nichts gesendet."),
                           QStringLiteral("Result: a fall alert would have been triggered (30-second countdown). "
                                          "Nothing was sent in the test."));
    if (!m_session->running())
        return featureText(QStringLiteral("Ergebnis: Kein Sturzalarm."), QStringLiteral("Result: no fall alert."));
    return featureText(QStringLiteral("Messung läuft …"), QStringLiteral("Measuring …"));
}

#include "moc_FallTest.cpp"
