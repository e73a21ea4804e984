/*
 * Turns feed failures into text: each exception keeps its message ready as UTF-8 for what(), and
 * one function picks the text for a caught failure.
 */
#include "FeedRepositoryError.h"

#include "backend/BackendError.h"
#include "text/FeatureText.h"

// description() runs while m_what is being built and reads the other three members, so m_what must
// stay declared after them. For 75 seconds and a limit of 60 it gives "Video ist zu lang: 75s
// (Limit 60s)."
FeedRepositoryError::FeedRepositoryError(Kind kind, qint64 seconds, qint64 limit)
    : m_kind(kind), m_seconds(seconds), m_limit(limit), m_what(description().toUtf8())
{
}

QString FeedRepositoryError::description() const
{
    switch (m_kind) {
    case Kind::videoTooLong:
        return QStringLiteral("Video ist zu lang: %1s (Limit %2s).").arg(m_seconds).arg(m_limit);
    case Kind::unreadableMedia:
        break;
    }
    return QStringLiteral("Die ausgewählte Datei konnte nicht gelesen werden.");
}

const char *FeedRepositoryError::what() const noexcept
{
    return m_what.constData();
}

FeedDomainError::FeedDomainError(QString domain, int code, QString description)
    : m_domain(std::move(domain)), m_code(code), m_description(std::move(description)),
      m_what(m_description.toUtf8())
{
}

const char *FeedDomainError::what() const noexcept
{
    return m_what.constData();
}

QString describeFeedFailure(const std::exception_ptr &failure)
{
    try {
        // Throwing again lets the catch clauses choose by type. The pointer must not be null, as
        // std::rethrow_exception requires.
        std::rethrow_exception(failure);
    } catch (const FeedRepositoryError &error) {
        return error.description();
    } catch (const FeedDomainError &error) {
        return error.description();
    } catch (const BackendError &error) {
        return error.message();
    } catch (...) {
        return featureText(QStringLiteral("Unbekannter Fehler."), QStringLiteral("Unknown error."));
    }
}
