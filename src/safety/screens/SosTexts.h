#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

// What the countdown overlay, the incident line and the caretaker line show at a given moment.
// Pure functions of their arguments (texts follow the device language); the views pass the
// times, so a test sets any moment it likes.
class SosTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The overlay's length as it first appears: the seconds until `endsAtMs`, at least 1.
    Q_INVOKABLE static double totalSeconds(qint64 endsAtMs, qint64 nowMs);
    // The whole seconds the overlay shows: ceil of what is left, never below 0.
    Q_INVOKABLE static int secondsLeft(qint64 endsAtMs, qint64 nowMs);
    // How full the ring is, 0 to 1: what is left of `totalSeconds`; 0 while `totalSeconds` is 0.
    Q_INVOKABLE static double ringFraction(qint64 endsAtMs, qint64 nowMs, double totalSeconds);
    // The overlay's title for a fall or a manual SOS.
    Q_INVOKABLE static QString countdownTitle(bool isFall);
    // The delivery line: {"text", "tone"} with tone "confirmed", "retrying" or "pending"; an empty
    // text for any other delivery state.
    Q_INVOKABLE static QVariantMap deliveryLine(const QString &delivery);

    // The incident's line on the SOS card, `elapsedMs` after the status (made at the server's
    // `serverNow`) arrived: {"text", "counting"}; counting while the contacts are not alerted yet.
    Q_INVOKABLE static QVariantMap incidentLine(const QVariantMap &incident, double serverNow, qint64 elapsedMs);
    // The SOS card's line after the rider ended the own alert here, for the monitor's `alertStop`:
    // ending, or ended; empty otherwise (a failed stop brings the incident back with its own words).
    Q_INVOKABLE static QString alertStopLine(const QString &alertStop);
    // "Taking care: Anna, Ben"; empty when nobody takes care.
    Q_INVOKABLE static QString caretakerLine(const QVariantMap &incident);
};
