/*
 * Carries a failure in both languages, picks the text when it is read, and reduces a caught
 * exception to the one text a screen shows.
 */
#include "PartnersError.h"

#include "backend/BackendError.h"
#include "text/FeatureText.h"

// Members initialise in declaration order, so m_german and m_english are filled before
// description() reads them for m_what.
PartnersError::PartnersError(QString german, QString english)
    : m_german(std::move(german)), m_english(std::move(english)), m_what(description().toUtf8())
{
}

QString PartnersError::description() const
{
    return featureText(m_german, m_english);
}

PartnersError PartnersError::unreadablePicture()
{
    return {QStringLiteral("Bild konnte nicht geladen werden."), QStringLiteral("Could not load image.")};
}

PartnersError PartnersError::malformedAnswer()
{
    return {QStringLiteral("Die Antwort des Servers war unvollständig. Bitte erneut versuchen."),
            QStringLiteral("The server's answer was incomplete. Please try again.")};
}

// The pointer must hold an exception, because rethrowing a null one is undefined.
QString describePartnersFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendError &error) {
        return error.message();
    } catch (const PartnersError &error) {
        return error.description();
    } catch (...) {
        return featureText(QStringLiteral("Unbekannter Fehler."), QStringLiteral("Unknown error."));
    }
}
