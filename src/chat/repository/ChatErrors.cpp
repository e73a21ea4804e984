/*
 * Turns failed chat operations into the sentence a rider reads. The two exception classes carry
 * just a kind and derive their text from it, while the describe functions take a captured
 * exception, rethrow it and let the matching handler choose the words. The functions for answers
 * and group creation first look for the one failure that has its own wording, then fall back on
 * describeChatFailure. They all need a non-null exception pointer, because rethrowing a null one
 * is undefined.
 */
#include "ChatErrors.h"

#include "RiderBlocks.h"

#include "backend/BackendError.h"
#include "text/FeatureText.h"

// The initializer calls description(), which reads m_kind, so m_kind must stay declared before
// m_what in the class; swapped, the text would be chosen from an uninitialized value. what() keeps
// the wording of the moment of construction, while description() builds it anew at each call.
ChatError::ChatError(Kind kind) : m_kind(kind), m_what(description().toUtf8())
{
}

QString ChatError::description() const
{
    switch (m_kind) {
    case Kind::notSignedIn:
        return QStringLiteral("Nicht angemeldet.");
    case Kind::selfChat:
        return QStringLiteral("Du kannst dir nicht selbst schreiben.");
    case Kind::empty:
        return QStringLiteral("Bitte gib eine Nachricht ein.");
    case Kind::tooLong:
        // The limit is filled in from the constant, giving "max. 2000 Zeichen", so the text
        // follows when the limit changes.
        return QStringLiteral("Die Nachricht ist zu lang (max. %1 Zeichen).").arg(maxTextLength);
    case Kind::requestStillPending:
        return QStringLiteral("Deine Chat-Anfrage ist noch offen. Du kannst weiterschreiben, sobald sie angenommen wurde.");
    case Kind::requestDeclined:
        return QStringLiteral("Diese Person hat deine Chat-Anfrage abgelehnt.");
    case Kind::profileMissing:
        return QStringLiteral("Dieses Profil gibt es nicht mehr.");
    case Kind::blocked:
        return QStringLiteral("Nachricht konnte nicht gesendet werden. Möglicherweise hat dich diese Person blockiert.");
    case Kind::positionToBlocked:
        return featureText(QStringLiteral("Du hast diese Person blockiert. Solange die Blockierung besteht, sendest du ihr keinen Standort."),
                           QStringLiteral("You blocked this person. While the block stands, you send them no location."));
    case Kind::notAddressee:
        return QStringLiteral("Nur die angefragte Person kann die Chat-Anfrage beantworten.");
    }
    // Reached only with a value outside the enumeration. Without a default label in the switch, a
    // compiler can warn when a new kind has no text.
    return {};
}

// Depends on the same member order as ChatError: the kind first, then the text made from it.
ChatGroupError::ChatGroupError(Kind kind) : m_kind(kind), m_what(description().toUtf8())
{
}

QString ChatGroupError::description() const
{
    switch (m_kind) {
    case Kind::notSignedIn:
        return QStringLiteral("Nicht angemeldet.");
    case Kind::emptyName:
        return QStringLiteral("Bitte einen Gruppennamen eingeben.");
    case Kind::nameTooLong:
        return QStringLiteral("Der Gruppenname ist zu lang (max. %1 Zeichen).").arg(maxNameLength);
    case Kind::noMembers:
        return QStringLiteral("Bitte mindestens eine Person auswählen.");
    case Kind::tooManyMembers:
        return QStringLiteral("Höchstens %1 Personen pro Gruppe.").arg(maxInvited);
    case Kind::notInvited:
        return QStringLiteral("Du bist nicht (mehr) eingeladen.");
    case Kind::profileMissing:
        return QStringLiteral("Dieses Profil gibt es nicht mehr.");
    case Kind::creationFailed:
        return QStringLiteral("Gruppe konnte nicht erstellt werden.");
    case Kind::joinBlocked:
        return featureText(QStringLiteral("Du konntest der Gruppe nicht beitreten. Möglicherweise hat dich jemand aus der "
                                          "Gruppe blockiert."),
                           QStringLiteral("You could not join the group. Someone in the group may have blocked you."));
    }
    return {};
}

QString describeChatFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ChatError &error) {
        return error.description();
    } catch (const ChatGroupError &error) {
        return error.description();
    } catch (const BackendError &error) {
        return error.message();
    } catch (...) {
        // Whatever is neither a chat refusal nor a backend error ends here, so its technical text
        // is not shown to the rider.
        return featureText(QStringLiteral("Unbekannter Fehler."), QStringLiteral("Unknown error."));
    }
}

QString describeAnswerFailure(bool accept, const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ChatGroupError &error) {
        // Other group refusals leave the handler without returning and get the prefix below:
        // accepting with notInvited gives "Annehmen fehlgeschlagen: Du bist nicht (mehr)
        // eingeladen."
        if (error.kind() == ChatGroupError::Kind::joinBlocked)
            return error.description();
    } catch (...) {
    }
    // The exception pointer still holds the failure after the rethrow above, so
    // describeChatFailure can rethrow it a second time.
    return (accept ? QStringLiteral("Annehmen fehlgeschlagen: ") : QStringLiteral("Ablehnen fehlgeschlagen: "))
        + describeChatFailure(failure);
}

QString describeGroupCreationFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendError &error) {
        // A backend error that is no such refusal falls through to the general description, as
        // does any other exception.
        if (RiderBlocks::isRefusal(error))
            return featureText(QStringLiteral("Die Gruppe wurde nicht erstellt. Möglicherweise hat dich eine der "
                                              "eingeladenen Personen blockiert."),
                               QStringLiteral("The group was not created. One of the people you invited may have "
                                              "blocked you."));
    } catch (...) {
    }
    return describeChatFailure(failure);
}
