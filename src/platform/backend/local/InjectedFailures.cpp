/*
 * Throws failures that were armed beforehand and supplies a generic text for a backend code.
 * failNext stores one failure with a count, and throwIfArmed uses that count up, one per call.
 * describeBackendCode is independent of both and keeps no state.
 */
#include "InjectedFailures.h"

#include "Platform.h"
#include "device/DeviceLocale.h"

void InjectedFailures::failNext(int code, QString message, int times, QVariantMap details)
{
    m_code = code;
    m_message = std::move(message);
    m_details = std::move(details);
    // Zero or a negative count disarms. With `times` = 2, the next two calls of throwIfArmed throw
    // and the third returns.
    m_remaining = qMax(0, times);
}

void InjectedFailures::throwIfArmed()
{
    if (m_remaining <= 0)
        return;
    // Counted before the throw, since nothing after it would run and the failure would then repeat
    // without end.
    --m_remaining;
    throw BackendError(m_domain, m_code, m_message, m_details);
}

// Works without an installed Platform too: isInstalled is asked first, and when it says no,
// current is not called and the text is English.
QString describeBackendCode(BackendCode code)
{
    // In the device's language, as the hosted backend's client describes a failure it has no
    // server text for.
    const bool german = Platform::isInstalled() && Platform::current().locale().isGerman();
    // The German literals hold umlauts, so the chosen text is decoded as UTF-8; Latin-1 would
    // garble them.
    const auto text = [german](const char *de, const char *en) { return QString::fromUtf8(german ? de : en); };
    switch (code) {
    case BackendCode::Ok:
        return QStringLiteral("OK");
    case BackendCode::Cancelled:
        return text("Der Vorgang wurde abgebrochen.", "The operation was cancelled.");
    case BackendCode::Unknown:
        return text("Ein unbekannter Fehler ist aufgetreten.", "An unknown error occurred.");
    case BackendCode::InvalidArgument:
        return text("Die Anfrage war ungültig.", "The request was invalid.");
    case BackendCode::DeadlineExceeded:
        return text("Der Server hat nicht rechtzeitig geantwortet.", "The server did not answer in time.");
    case BackendCode::NotFound:
        return text("Der angeforderte Eintrag wurde nicht gefunden.", "The requested item was not found.");
    case BackendCode::AlreadyExists:
        return text("Der Eintrag existiert bereits.", "The item already exists.");
    case BackendCode::PermissionDenied:
        return text("Fehlende oder unzureichende Berechtigungen.", "Missing or insufficient permissions.");
    case BackendCode::ResourceExhausted:
        return text("Ein Kontingent oder Limit ist ausgeschöpft.", "A quota or limit was exhausted.");
    case BackendCode::FailedPrecondition:
        return text("Der Vorgang wurde im aktuellen Zustand abgelehnt.", "The operation was refused in the current state.");
    case BackendCode::Aborted:
        return text("Der Vorgang wurde unterbrochen.", "The operation was aborted.");
    case BackendCode::OutOfRange:
        return text("Ein Wert lag außerhalb des gültigen Bereichs.", "A value was out of range.");
    case BackendCode::Unimplemented:
        return text("Der Vorgang wird nicht unterstützt.", "The operation is not implemented.");
    case BackendCode::Internal:
        return text("Ein interner Fehler ist aufgetreten.", "An internal error occurred.");
    case BackendCode::Unavailable:
        return text("Der Dienst ist derzeit nicht erreichbar.", "The service is currently unavailable.");
    case BackendCode::DataLoss:
        return text("Daten sind verloren gegangen oder beschädigt.", "Data was lost or corrupted.");
    case BackendCode::Unauthenticated:
        return text("Die Anfrage ist nicht authentifiziert.", "The request is not authenticated.");
    }
    // Reached only by a value that matches no case above, for example a number cast to
    // BackendCode; it gets the same text as Unknown.
    return text("Ein unbekannter Fehler ist aufgetreten.", "An unknown error occurred.");
}
