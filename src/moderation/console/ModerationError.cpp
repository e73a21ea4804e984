/*
 * Turns failures of the moderation tools into text for display: it words its own error type in
 * German and picks the message for a caught exception of other types.
 */
#include "ModerationError.h"

#include "backend/BackendError.h"

// m_what is filled by calling description(), which reads the other three members, so it must stay
// declared after them in the class.
ModerationError::ModerationError(Kind kind, int failed, int total)
    : m_kind(kind), m_failed(failed), m_total(total), m_what(description().toUtf8())
{
}

QString ModerationError::description() const
{
    switch (m_kind) {
    case Kind::itemsUnreadable:
        return QStringLiteral("Die Beiträge des Nutzers konnten nicht gelesen werden. Bitte erneut versuchen.");
    case Kind::fanOutIncomplete:
        break;
    }
    return QStringLiteral("%1 von %2 Beiträgen wurden nicht aktualisiert. Bitte erneut versuchen.")
        .arg(m_failed)
        .arg(m_total);
}

const char *ModerationError::what() const noexcept
{
    return m_what.constData();
}

QString describeModerationFailure(const std::exception_ptr &failure)
{
    try {
        // Rethrowing recovers the concrete type for the handlers below; failure must hold an
        // exception.
        std::rethrow_exception(failure);
    } catch (const BackendError &error) {
        return error.message();
    } catch (const ModerationError &error) {
        return error.description();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler.");
    }
}
