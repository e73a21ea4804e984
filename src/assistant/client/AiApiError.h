#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

// A failure that one of the assistant's server functions reported: the server's reason code (never
// empty; "ERROR" when it gave none), the description that came with the failure (may be empty) and
// the time the server attached as "resetAt" or "nextAt".
class AiApiError : public std::exception
{
public:
    AiApiError(QString reason, QString text, std::optional<double> resetAt = std::nullopt);

    const QString &reason() const { return m_reason; }
    const QString &text() const { return m_text; }
    std::optional<double> resetAt() const { return m_resetAt; }

    // The text the screens show for it, in the device language. A reason the app does not know
    // shows the server's own description, whatever its language.
    QString userMessage() const;

    const char *what() const noexcept override;

private:
    QString m_reason;
    QString m_text;
    std::optional<double> m_resetAt;
    QByteArray m_what;
};

// The screen text of any failure of an assistant call: the userMessage() of an AiApiError, the
// no-connection text for everything else.
QString aiMessage(const std::exception_ptr &failure);
