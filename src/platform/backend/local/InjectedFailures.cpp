#include "InjectedFailures.h"

void InjectedFailures::failNext(int code, QString message, int times, QVariantMap details)
{
    m_code = code;
    m_message = std::move(message);
    m_details = std::move(details);
    m_remaining = qMax(0, times);
}

void InjectedFailures::throwIfArmed()
{
    if (m_remaining <= 0)
        return;
    --m_remaining;
    throw BackendError(m_domain, m_code, m_message, m_details);
}

QString describeBackendCode(BackendCode code)
{
    switch (code) {
    case BackendCode::Ok:
        return QStringLiteral("OK");
    case BackendCode::Cancelled:
        return QStringLiteral("The operation was cancelled.");
    case BackendCode::Unknown:
        return QStringLiteral("An unknown error occurred.");
    case BackendCode::InvalidArgument:
        return QStringLiteral("The request was invalid.");
    case BackendCode::DeadlineExceeded:
        return QStringLiteral("The server did not answer in time.");
    case BackendCode::NotFound:
        return QStringLiteral("The requested item was not found.");
    case BackendCode::AlreadyExists:
        return QStringLiteral("The item already exists.");
    case BackendCode::PermissionDenied:
        return QStringLiteral("Missing or insufficient permissions.");
    case BackendCode::ResourceExhausted:
        return QStringLiteral("A quota or limit was exhausted.");
    case BackendCode::FailedPrecondition:
        return QStringLiteral("The operation was refused in the current state.");
    case BackendCode::Aborted:
        return QStringLiteral("The operation was aborted.");
    case BackendCode::OutOfRange:
        return QStringLiteral("A value was out of range.");
    case BackendCode::Unimplemented:
        return QStringLiteral("The operation is not implemented.");
    case BackendCode::Internal:
        return QStringLiteral("An internal error occurred.");
    case BackendCode::Unavailable:
        return QStringLiteral("The service is currently unavailable.");
    case BackendCode::DataLoss:
        return QStringLiteral("Data was lost or corrupted.");
    case BackendCode::Unauthenticated:
        return QStringLiteral("The request is not authenticated.");
    }
    return QStringLiteral("An unknown error occurred.");
}
