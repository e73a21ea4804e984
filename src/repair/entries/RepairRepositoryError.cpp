/*
 * Holds the fixed text of the repair error and turns a stored exception into a sentence for the
 * screen.
 */
#include "RepairRepositoryError.h"

#include "backend/BackendError.h"
#include "text/FeatureText.h"

QString RepairRepositoryError::description() const
{
    return QStringLiteral("Ungültige Antwort der Fehlercode-Suche.");
}

const char *RepairRepositoryError::what() const noexcept
{
    return "Ungültige Antwort der Fehlercode-Suche.";
}

QString describeRepairFailure(const std::exception_ptr &failure)
{
    try {
        // Rethrowing lets the catch clauses sort the failure by type; it must not be null. A
        // BackendError with an empty message falls through to the general text.
        std::rethrow_exception(failure);
    } catch (const BackendError &error) {
        if (!error.message().isEmpty())
            return error.message();
    } catch (const RepairRepositoryError &error) {
        return error.description();
    } catch (...) {
    }
    return featureText(QStringLiteral("Das hat nicht geklappt. Bitte versuche es erneut."),
                       QStringLiteral("That did not work. Please try again."));
}
