/*
 * Turns times, state codes and status dictionaries into the numbers and sentences of the SOS
 * views. The overlay takes its total once and then feeds it back for each ring value, while the
 * incident line works out its own remaining time from server figures. State codes are compared
 * exactly, and the functions keep nothing between calls.
 */
#include "SosTexts.h"

#include "engine/SafetyAnswerReaders.h"
#include "text/DictionaryReaders.h"
#include "text/FeatureText.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

double SosTexts::totalSeconds(qint64 endsAtMs, qint64 nowMs)
{
    // The minimum keeps the later division meaningful: with 400 ms left the total is 1 s and the
    // ring starts at 0.4, and an end already past still gives 1.
    return std::max(double(endsAtMs - nowMs) / 1000.0, 1.0);
}

int SosTexts::secondsLeft(qint64 endsAtMs, qint64 nowMs)
{
    const double left = std::max(double(endsAtMs - nowMs) / 1000.0, 0.0);
    // Rounding up means 2.1 s shows as 3, and 0 appears only once the end is reached.
    return int(std::ceil(left));
}

double SosTexts::ringFraction(qint64 endsAtMs, qint64 nowMs, double totalSeconds)
{
    // Written as a negated comparison so that a NaN total, for which every comparison is false,
    // also ends here instead of reaching the division.
    if (!(totalSeconds > 0))
        return 0;
    const double left = std::max(double(endsAtMs - nowMs) / 1000.0, 0.0);
    // With 2500 ms left of a total of 10 s the ring is at 0.25. The cap holds it at 1 when more
    // time is left than the total, for example after the end was moved back.
    return std::min(left / totalSeconds, 1.0);
}

QString SosTexts::countdownTitle(bool isFall)
{
    return isFall ? featureText(QStringLiteral("Möglicher Sturz erkannt"), QStringLiteral("Possible fall detected"))
                  : featureText(QStringLiteral("SOS ausgelöst"), QStringLiteral("SOS triggered"));
}

QVariantMap SosTexts::deliveryLine(const QString &delivery)
{
    QString text;
    QString tone;
    if (delivery == QLatin1String("CONFIRMED")) {
        text = featureText(QStringLiteral("Beim Server registriert – Kontakte werden nach dem Countdown benachrichtigt."),
                           QStringLiteral("Registered on the server – contacts are notified after the countdown."));
        tone = QStringLiteral("confirmed");
    } else if (delivery == QLatin1String("RETRYING")) {
        text = featureText(QStringLiteral("Keine Verbindung – SOS ist noch NICHT beim Server. Wiederholung läuft. Bei "
                                          "Gefahr 112 rufen."),
                           QStringLiteral("No connection – SOS is NOT on the server yet. Retrying. Call emergency "
                                          "services if in danger."));
        tone = QStringLiteral("retrying");
    } else if (delivery == QLatin1String("PENDING")) {
        text = featureText(QStringLiteral("Wird an den Server übermittelt …"), QStringLiteral("Submitting to the server …"));
        tone = QStringLiteral("pending");
    }
    // Both keys are present in every case; an unlisted state leaves text and tone empty.
    return QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("tone"), tone}};
}

QVariantMap SosTexts::incidentLine(const QVariantMap &incident, double serverNow, qint64 elapsedMs)
{
    // Both times come from the server in milliseconds, so a wrong clock on the phone does not
    // shift the countdown. If dispatch lies 10000 ms after the server's time and 2500 ms have
    // passed since, 7.5 s are left and the line reads "SOS: 8 s".
    const double base = (featureNumber(incident, QStringLiteral("dispatchAt")) - serverNow) / 1000.0;
    const double left = std::max(base - double(elapsedMs) / 1000.0, 0.0);
    QString text;
    const bool counting = left > 0;
    const std::optional<QString> delivery = str(incident, QStringLiteral("deliveryState"));
    // The order sets the priority: a running countdown hides everything else, and an opened
    // location outranks the mail state because it says more than a delivery report. A missing or
    // unknown state falls through to the preparing text.
    if (counting)
        text = QStringLiteral("SOS: %1 s").arg(qint64(std::ceil(left)));
    else if (featureNumber(incident, QStringLiteral("viewerOpenedAt")) > 0)
        text = featureText(QStringLiteral("Ein Kontakt hat den geschützten Standort geöffnet."),
                           QStringLiteral("A contact opened the protected location."));
    else if (delivery == QStringLiteral("ACCEPTED_BY_MAIL_PROVIDER"))
        text = featureText(
            QStringLiteral("E-Mail vom Versanddienst angenommen. Zustellung und Lesen sind nicht bestätigt."),
            QStringLiteral("Email accepted by the mail provider. Delivery and reading are not confirmed."));
    else if (delivery == QStringLiteral("RETRY_PENDING"))
        text = featureText(
            QStringLiteral("E-Mail-Versand wird erneut versucht. Bitte Kontakt direkt erreichen, wenn nötig."),
            QStringLiteral("Email submission will be retried. Contact the person directly if needed."));
    else
        text = featureText(QStringLiteral("E-Mail-Versand wird vorbereitet."), QStringLiteral("Preparing email submission."));
    return QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("counting"), counting}};
}

QString SosTexts::alertStopLine(const QString &alertStop)
{
    if (alertStop == QLatin1String("ENDING"))
        return featureText(QStringLiteral("Sicherheitsmeldung wird beendet …"), QStringLiteral("Ending safety alert …"));
    if (alertStop == QLatin1String("ENDED"))
        return featureText(QStringLiteral("Sicherheitsmeldung beendet."), QStringLiteral("Safety alert ended."));
    return QString();
}

QString SosTexts::caretakerLine(const QVariantMap &incident)
{
    const QVariant value = incident.value(QStringLiteral("caretakers"));
    // A value of another type counts as no caretakers rather than being converted.
    if (value.typeId() != QMetaType::QVariantList)
        return QString();
    QStringList names;
    const QVariantList entries = value.toList();
    for (const QVariant &entry : entries) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        // Entries without a readable label are left out, so the line names only those it can name.
        if (const std::optional<QString> label = str(entry.toMap(), QStringLiteral("label")))
            names.append(*label);
    }
    // Checked after filtering, since a list whose entries were all dropped would otherwise leave
    // the bare prefix.
    if (names.isEmpty())
        return QString();
    return featureText(QStringLiteral("Kümmert sich: "), QStringLiteral("Taking care: ")) + names.join(QStringLiteral(", "));
}

#include "moc_SosTexts.cpp"
