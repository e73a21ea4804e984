/*
 * Turns the published check map into display strings and text/met pairs. The detector's values are
 * read through diagnosticsOf(), and measured numbers pass through cFormat() so that their decimal
 * separator fits the language. Missing entries fall back to defaults, so an empty map still yields
 * texts. Nothing is kept between calls.
 */
#include "RideCheckTexts.h"

#include "Platform.h"
#include "device/DeviceLocale.h"
#include "text/FeatureText.h"

#include <algorithm>
#include <cstdio>

namespace {

QVariantMap line(const QString &text, bool met)
{
    return QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("met"), met}};
}

// The fallback covers a missing key or a type that has no conversion to double. canConvert()
// judges the type only, so a string that holds no number still passes and gives 0.
double number(const QVariantMap &map, const QString &key, double fallback = 0)
{
    const QVariant value = map.value(key);
    return value.canConvert<double>() && value.isValid() ? value.toDouble() : fallback;
}

// Only a real bool counts: a number 1 or a string "true" reads as false.
bool isTrue(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

} // namespace

QString RideCheckTexts::cFormat(const char *pattern, double value)
{
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, pattern, value);
    // A negative result is an encoding failure and gives an empty text.
    if (length < 0)
        return QString();
    // snprintf returns the length the whole text would have had, not what fitted. The minimum
    // keeps the read inside the buffer, so a longer text is cut to 63 bytes.
    QString text = QString::fromUtf8(buffer, std::min<int>(length, int(sizeof buffer) - 1));
    // Only a point between two digits is the number's own: "1.0 g" becomes "1,0 g" in German.
    if (Platform::current().locale().isGerman()) {
        // Starting at 1 and stopping before the last character keeps both neighbours in range;
        // texts shorter than three characters skip the loop.
        for (qsizetype i = 1; i + 1 < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('.') && text.at(i - 1).isDigit() && text.at(i + 1).isDigit())
                text[i] = QLatin1Char(',');
        }
    }
    return text;
}

RideRecognition::Diagnostics RideCheckTexts::diagnosticsOf(const QVariantMap &check)
{
    const QVariantMap map = check.value(QStringLiteral("diagnostics")).toMap();
    RideRecognition::Diagnostics d;
    // A missing current value reads as 1 g, the load on a device at rest; the other plain numbers
    // fall back to 0.
    d.currentG = number(map, QStringLiteral("currentG"), 1.0);
    d.sessionPeakG = number(map, QStringLiteral("sessionPeakG"));
    d.impactDetected = isTrue(map, QStringLiteral("impactDetected"));
    d.impactPeakG = number(map, QStringLiteral("impactPeakG"));
    d.stoppedAfterImpact = isTrue(map, QStringLiteral("stoppedAfterImpact"));
    d.stillSeconds = number(map, QStringLiteral("stillSeconds"));
    // Assigned only when the key exists, so that a change nobody measured is not shown as 0° by
    // orientationSuffix().
    if (map.contains(QStringLiteral("orientationChangeDegrees")))
        d.orientationChangeDegrees = number(map, QStringLiteral("orientationChangeDegrees"));
    d.alreadyReported = isTrue(map, QStringLiteral("alreadyReported"));
    return d;
}

bool RideCheckTexts::stillnessMet(const RideRecognition::Diagnostics &d)
{
    return d.stillSeconds >= stillnessGoal;
}

// A hard impact suffices alone, also when no orientation change was measured; the optional is
// tested before it is read.
bool RideCheckTexts::orientationMet(const RideRecognition::Diagnostics &d)
{
    return d.impactPeakG >= RideRecognition::hardImpactG
           || (d.orientationChangeDegrees && *d.orientationChangeDegrees >= RideRecognition::orientationChange);
}

QString RideCheckTexts::orientationSuffix(const RideRecognition::Diagnostics &d)
{
    return d.orientationChangeDegrees ? cFormat(" · %.0f°", *d.orientationChangeDegrees) : QString();
}

// A speed of 23.4 and an accuracy of 4.6 give "23 km/h · ±5 m". The two parts are independent, so
// a check without speed can still show its accuracy.
QString RideCheckTexts::gpsText(const QVariantMap &check)
{
    QString text = check.contains(QStringLiteral("speedKmh"))
                       ? cFormat("%.0f km/h", number(check, QStringLiteral("speedKmh")))
                       : featureText(QStringLiteral("keine Geschwindigkeit"), QStringLiteral("no speed"));
    if (check.contains(QStringLiteral("accuracyMeters")))
        text += cFormat(" · ±%.0f m", number(check, QStringLiteral("accuracyMeters")));
    return text;
}

bool RideCheckTexts::checking(const QVariantMap &check)
{
    const RideRecognition::Diagnostics d = diagnosticsOf(check);
    return d.impactDetected && !d.alreadyReported;
}

// An impact under examination keeps this line met even when travelReady is false.
QVariantMap RideCheckTexts::rideLine(const QVariantMap &check)
{
    return line(featureText(QStringLiteral("Fahrt erkannt (GPS "), QStringLiteral("Ride detected (GPS ")) + gpsText(check)
                    + QLatin1Char(')'),
                isTrue(check, QStringLiteral("travelReady")) || checking(check));
}

QString RideCheckTexts::allClearText(const QVariantMap &check)
{
    return featureText(QStringLiteral("Alles unauffällig – die Fahrt wird überwacht."),
                       QStringLiteral("All clear – the ride is being monitored."))
           + QLatin1Char(' ') + featureText(QStringLiteral("Spitze bisher "), QStringLiteral("Peak so far "))
           + cFormat("%.1f g", diagnosticsOf(check).sessionPeakG);
}

// The order is impact, stop, stillness, orientation. The impact line is met without a test, so the
// list fits only a check for which checking() holds. The 30° and 6 g in the last text are written
// out, while orientationMet() compares with the constants of RideRecognition: change them
// together.
QVariantList RideCheckTexts::checkLines(const QVariantMap &check)
{
    const RideRecognition::Diagnostics d = diagnosticsOf(check);
    return {
        line(featureText(QStringLiteral("Aufprall"), QStringLiteral("Impact")) + cFormat(" · %.1f g", d.impactPeakG),
             true),
        line(featureText(QStringLiteral("Stillstand nach dem Aufprall"), QStringLiteral("Stop after impact")),
             d.stoppedAfterImpact),
        line(featureText(QStringLiteral("Ruhe "), QStringLiteral("Stillness "))
                 + cFormat("%.0f", std::min(d.stillSeconds, stillnessGoal)) + QStringLiteral(" / %1 s").arg(int(stillnessGoal)),
             stillnessMet(d)),
        line(featureText(QStringLiteral("Lage ≥ 30° oder Aufprall ≥ 6 g"), QStringLiteral("Orientation ≥ 30° or impact ≥ 6 g"))
                 + orientationSuffix(d),
             orientationMet(d)),
    };
}

// Two reasons are matched by name; any other value, a missing one included, gets the text about
// SOS administration.
QString RideCheckTexts::reasonText(const QVariantMap &check)
{
    const QString reason = check.value(QStringLiteral("reason")).toString();
    if (reason == QLatin1String("noSensor"))
        return featureText(QStringLiteral("Sturzerkennung bei dieser Fahrt aus: kein Bewegungssensor."),
                           QStringLiteral("Fall detection off for this ride: no motion sensor."));
    if (reason == QLatin1String("optInOff"))
        return featureText(
            QStringLiteral("Sturzerkennung bei dieser Fahrt aus: Schalter „Sturzerkennung erlauben“ ist aus."),
            QStringLiteral("Fall detection off for this ride: “Allow fall detection” is off."));
    return featureText(QStringLiteral("Sturzerkennung bei dieser Fahrt aus: Die automatische Erkennung ist in der "
                                      "SOS-Verwaltung noch nicht freigeschaltet."),
                       QStringLiteral("Fall detection off for this ride: automatic detection is not yet enabled in SOS "
                                      "administration."));
}

#include "moc_RideCheckTexts.cpp"
