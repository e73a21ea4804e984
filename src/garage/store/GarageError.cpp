/*
 * Builds the texts for garage failures and picks the one to show. Both exception types compose
 * their UTF-8 text once, in the constructor, because what() hands out a bare pointer that must
 * stay valid as long as the exception lives. describeGarageFailure() rethrows the stored exception
 * and lets the handlers find its type.
 */
#include "GarageError.h"

#include "backend/BackendError.h"
#include "text/FeatureText.h"

// m_code has to stay declared before m_what, since description() reads it while m_what is being
// initialised.
GarageError::GarageError(int code) : m_code(code), m_what(description().toUtf8()) {}

QString GarageError::description() const
{
    if (m_code == cannotDecodeContentData)
        return featureText(QStringLiteral("Das Bild konnte nicht gelesen werden."),
                           QStringLiteral("The picture could not be read."));
    return featureText(QStringLiteral("Keine Berechtigung für diese Datei."),
                       QStringLiteral("No permission to use this file."));
}

const char *GarageError::what() const noexcept
{
    return m_what.constData();
}

// m_cause likewise has to come before m_what.
GaragePhotoLeftBehind::GaragePhotoLeftBehind(QString cause) : m_cause(std::move(cause)), m_what(description().toUtf8()) {}

QString GaragePhotoLeftBehind::description() const
{
    return featureText(QStringLiteral("Das Fahrzeug ist gelöscht, sein Foto konnte aber nicht entfernt werden: "),
                       QStringLiteral("The vehicle is deleted, but its photo could not be removed: "))
        + m_cause;
}

const char *GaragePhotoLeftBehind::what() const noexcept
{
    return m_what.constData();
}

QString describeGarageFailure(const std::exception_ptr &failure)
{
    try {
        // The pointer must hold an exception, as rethrowing a null one is undefined.
        std::rethrow_exception(failure);
    } catch (const GarageError &error) {
        return error.description();
    } catch (const GaragePhotoLeftBehind &error) {
        return error.description();
    } catch (const BackendError &error) {
        return error.message();
    } catch (...) {
    }
    return featureText(QStringLiteral("Unbekannter Fehler."), QStringLiteral("Unknown error."));
}
