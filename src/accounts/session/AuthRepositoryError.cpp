/*
 * Turns the failures of account operations into the text a rider reads. Each kind has a German and
 * an English wording, and description() passes both to featureText for the choice. describeFailure
 * does the same for a caught exception of unknown type. A new kind needs a case in both switches.
 */
#include "AuthRepositoryError.h"

#include "backend/BackendError.h"
#include "text/FeatureText.h"

// The age matters to tooYoung alone, whose two texts insert it; the texts of the other kinds
// ignore it.
AuthRepositoryError::AuthRepositoryError(Kind kind, int minimumAge) : m_kind(kind), m_minimumAge(minimumAge)
{
}

QString AuthRepositoryError::germanDescription() const
{
    // Without a default branch, compilers that warn about unhandled enum values can point at a
    // kind that has no text yet. A value without a case leaves the switch and gives an empty
    // string.
    switch (m_kind) {
    case Kind::tooYoung:
        // With a minimum age of 16 this reads "Registrierung erst ab 16 Jahren möglich."
        return QStringLiteral("Registrierung erst ab %1 Jahren möglich.").arg(m_minimumAge);
    case Kind::profileNotFound:
        return QStringLiteral("Nutzerprofil nicht gefunden.");
    case Kind::invalidServerResponse:
        return QStringLiteral("Ungültige Serverantwort. Bitte versuche es erneut.");
    case Kind::accountBanned:
        return QStringLiteral("Dieses Konto wurde gesperrt.");
    case Kind::usernameTaken:
        return QStringLiteral("Dieser Nutzername ist bereits vergeben. Bitte wähle einen anderen.");
    case Kind::invalidUsername:
        // The limits 3 and 24, like the 14 days below, are plain words in the text. If the rule
        // changes, both languages have to be edited by hand.
        return QStringLiteral("3–24 Zeichen: Buchstaben, Zahlen, Punkt oder Unterstrich.");
    case Kind::usernameChangeTooSoon:
        return QStringLiteral("Der Benutzername lässt sich nur alle 14 Tage ändern.");
    case Kind::notSignedIn:
        return QStringLiteral("Nicht angemeldet.");
    case Kind::reauthenticationRequired:
        return QStringLiteral("Aus Sicherheitsgründen musst du dich zum Löschen kurz neu anmelden. Bitte melde dich "
                              "ab, logge dich wieder ein und lösche das Konto dann direkt erneut.");
    case Kind::safetyAlertRunning:
        return QStringLiteral("Dein SOS-Alarm läuft noch, deshalb kann dein Konto jetzt nicht gelöscht werden. "
                              "Beende den Alarm zuerst mit „Mir geht’s gut“ und lösche das Konto dann erneut.");
    case Kind::safetyAlertClosing:
        return QStringLiteral("Dein SOS-Alarm wird gerade beendet. Versuche in einer Minute noch einmal, dein Konto "
                              "zu löschen.");
    case Kind::deletionFailed:
        return QStringLiteral("Dein Konto konnte nicht gelöscht werden. Bitte versuche es erneut.");
    case Kind::deletionOutcomeUnknown:
        return QStringLiteral("Wir konnten nicht klären, ob dein Konto gelöscht wurde. Prüfe deine Verbindung und "
                              "öffne die App dann erneut.");
    }
    return {};
}

QString AuthRepositoryError::englishDescription() const
{
    // Follows the order of the German switch, so the two can be compared case by case.
    switch (m_kind) {
    case Kind::tooYoung:
        return QStringLiteral("You must be at least %1 years old to register.").arg(m_minimumAge);
    case Kind::profileNotFound:
        return QStringLiteral("User profile not found.");
    case Kind::invalidServerResponse:
        return QStringLiteral("Invalid server response. Please try again.");
    case Kind::accountBanned:
        return QStringLiteral("This account has been banned.");
    case Kind::usernameTaken:
        return QStringLiteral("This username is already taken. Please choose another one.");
    case Kind::invalidUsername:
        return QStringLiteral("3–24 characters: letters, numbers, dot or underscore.");
    case Kind::usernameChangeTooSoon:
        return QStringLiteral("You can change your username once every 14 days.");
    case Kind::notSignedIn:
        return QStringLiteral("Not signed in.");
    case Kind::reauthenticationRequired:
        return QStringLiteral("For your security, please sign in again before deleting. Sign out, sign back in "
                              "and then delete the account right away.");
    case Kind::safetyAlertRunning:
        return QStringLiteral("Your SOS alert is still running, so your account cannot be deleted now. End the "
                              "alert first with “I am safe”, then delete the account again.");
    case Kind::safetyAlertClosing:
        return QStringLiteral("Your SOS alert is being closed. Please try deleting your account again in a minute.");
    case Kind::deletionFailed:
        return QStringLiteral("Your account could not be deleted. Please try again.");
    case Kind::deletionOutcomeUnknown:
        return QStringLiteral("We could not find out whether your account was deleted. Check your connection, then "
                              "open the app again.");
    }
    return {};
}

QString AuthRepositoryError::description() const
{
    return featureText(germanDescription(), englishDescription());
}

const char *AuthRepositoryError::what() const noexcept
{
    // The result has to stay valid after the call and must not throw, so it is a fixed literal.
    // The text for the rider is a QString and comes from description().
    return "AuthRepositoryError";
}

// Needs a non-null pointer, as rethrowing a null one is undefined. A backend client's message is
// shown in the client's own words, while any other exception, std::bad_alloc for example, ends in
// the generic text and its what() is not shown.
QString describeFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AuthRepositoryError &error) {
        return error.description();
    } catch (const BackendError &error) {
        return error.message();
    } catch (...) {
        return featureText(QStringLiteral("Unbekannter Fehler."), QStringLiteral("Unknown error."));
    }
}
