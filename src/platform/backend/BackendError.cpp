#include "BackendError.h"

// m_what is converted from m_message, not from the moved-from parameter, which relies on m_message
// being declared first.
BackendError::BackendError(QString domain, int code, QString message, QVariantMap details)
    : m_domain(std::move(domain)), m_code(code), m_message(std::move(message)), m_details(std::move(details)),
      m_what(m_message.toUtf8())
{
}

BackendError::BackendError(QString domain, BackendCode code, QString message, QVariantMap details)
    : BackendError(std::move(domain), static_cast<int>(code), std::move(message), std::move(details))
{
}

bool BackendError::is(const QString &domain, BackendCode code) const
{
    return m_domain == domain && m_code == static_cast<int>(code);
}

const char *BackendError::what() const noexcept
{
    // The UTF-8 bytes belong to this error, so the pointer lasts only as long as it does.
    return m_what.constData();
}
