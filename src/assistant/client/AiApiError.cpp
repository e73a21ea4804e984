/*
 * Carries a failure reported by the server and turns it into text for the screen. The constructor
 * fixes the reason, the description and the what() bytes once. userMessage() picks a text by
 * reason, and aiMessage() applies it to a caught failure of unknown type, with one shared text for
 * whatever is not an AiApiError.
 */
#include "AiApiError.h"

#include "text/FeatureText.h"

// Members are initialised in the order the class declares them, so m_what must stay declared after
// m_reason and m_text, which it reads. It uses the members because the parameters have been moved
// from by then. An empty reason with the text "x" gives "ERROR: x".
AiApiError::AiApiError(QString reason, QString text, std::optional<double> resetAt)
    : m_reason(reason.isEmpty() ? QStringLiteral("ERROR") : std::move(reason)),
      m_text(std::move(text)),
      m_resetAt(resetAt),
      m_what((m_reason + QStringLiteral(": ") + m_text).toUtf8())
{
}

QString AiApiError::userMessage() const
{
    // Compared exactly: a reason in other letter case is unknown and shows the server's text.
    if (m_reason == QLatin1String("AI_UNAVAILABLE"))
        return featureText(QStringLiteral("Die KI ist noch nicht verfügbar. Bitte später wieder versuchen."),
                           QStringLiteral("The AI is not available yet. Please try again later."));
    if (m_reason == QLatin1String("ai-incomplete"))
        return featureText(QStringLiteral("Die Antwort konnte nicht abgeschlossen werden. Bitte stelle eine kürzere Frage."),
                           QStringLiteral("The answer could not be completed. Please ask a shorter question."));
    if (m_reason == QLatin1String("IMAGES"))
        return featureText(QStringLiteral("Deine drei Bilder sind für die nächsten Stunden verbraucht."),
                           QStringLiteral("Your three images are used up for the next few hours."));
    if (m_reason == QLatin1String("DAILY"))
        return featureText(QStringLiteral("Dein Tageslimit ist erreicht. Morgen geht es weiter."),
                           QStringLiteral("You have reached today's limit. You can continue tomorrow."));
    if (m_reason == QLatin1String("RATE"))
        return featureText(QStringLiteral("Bitte einen Moment warten."), QStringLiteral("Please wait a moment."));
    if (m_reason == QLatin1String("CHAT_FULL"))
        return featureText(QStringLiteral("Dieser Chat ist voll. Setze ihn in einem neuen Chat fort."),
                           QStringLiteral("This chat is full. Continue it in a new chat."));
    if (m_reason == QLatin1String("WEEK_USED"))
        return featureText(QStringLiteral("Diese Woche hast du deinen Versuch schon genutzt."),
                           QStringLiteral("You have already used this week's attempt."));
    if (m_reason == QLatin1String("TOO_SHORT"))
        return featureText(QStringLiteral("Bitte beschreibe es etwas genauer."),
                           QStringLiteral("Please describe it in a bit more detail."));
    // Reached only for reasons not matched above, including the substitute "ERROR". The server's
    // text comes first, and the general sentence covers an empty one.
    if (!m_text.isEmpty())
        return m_text;
    return featureText(QStringLiteral("Das hat nicht geklappt. Bitte versuche es erneut."),
                       QStringLiteral("That did not work. Please try again."));
}

const char *AiApiError::what() const noexcept
{
    // The pointer refers to bytes this object owns, so it is valid only as long as the exception
    // lives. Building them in the constructor leaves nothing to allocate here, where throwing is
    // not allowed.
    return m_what.constData();
}

QString aiMessage(const std::exception_ptr &failure)
{
    try {
        // Rethrowing is the way to get at the type behind an exception_ptr. The pointer must hold
        // an exception, as rethrowing a null one is undefined.
        std::rethrow_exception(failure);
    } catch (const AiApiError &error) {
        return error.userMessage();
    } catch (...) {
        return featureText(QStringLiteral("Keine Verbindung. Bitte versuche es erneut."),
                           QStringLiteral("No connection. Please try again."));
    }
}
