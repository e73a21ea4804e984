#pragma once

#include "engine/RideRecognition.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The lines of the live detection check, read from the ride monitor's published check (the
// dictionary of RideCheck::toVariantMap()). Pure functions; texts and numbers follow the device
// language (a decimal comma in German, as beside the thresholds "3,5 g").
class RideCheckTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // `value` written with the C format `pattern` (one conversion of a double): rounded as the C
    // library rounds, with the language's decimal separator.
    static QString cFormat(const char *pattern, double value);

    // The detector's values of a published check; defaults for what is missing.
    static RideRecognition::Diagnostics diagnosticsOf(const QVariantMap &check);
    // Stillness counts up to this many seconds.
    static constexpr double stillnessGoal = RideRecognition::stillness;
    static bool stillnessMet(const RideRecognition::Diagnostics &d);
    // Turned over far enough, or hit hard enough that orientation does not matter.
    static bool orientationMet(const RideRecognition::Diagnostics &d);
    // " · 42°" when an orientation change was measured; empty otherwise.
    static QString orientationSuffix(const RideRecognition::Diagnostics &d);

    // The GPS part of the ride line: "23 km/h · ±5 m", "no speed", ...
    Q_INVOKABLE static QString gpsText(const QVariantMap &check);
    // An impact is under examination and not reported yet.
    Q_INVOKABLE static bool checking(const QVariantMap &check);
    // The ride line {"text", "met"}.
    Q_INVOKABLE static QVariantMap rideLine(const QVariantMap &check);
    // "All clear – … Peak so far 1.4 g".
    Q_INVOKABLE static QString allClearText(const QVariantMap &check);
    // The four lines of a fall under examination, each {"text", "met"}.
    Q_INVOKABLE static QVariantList checkLines(const QVariantMap &check);
    // Why fall detection is off for this ride.
    Q_INVOKABLE static QString reasonText(const QVariantMap &check);
};
