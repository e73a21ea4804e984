#pragma once

#include <QString>
#include <QVariantMap>

#include <exception>

// The one failure of the feedback repository: the reason code the server attached ("TOO_SHORT",
// "DAILY", ...), or "ERROR" when there is none, together with the text to show.
class FeedbackApiError : public std::exception
{
public:
    static inline const QString genericReason = QStringLiteral("ERROR");

    explicit FeedbackApiError(QString reason = genericReason) : m_reason(std::move(reason)) {}

    // The reason of a failure with these details: their text under "reason", else "ERROR".
    static FeedbackApiError fromDetails(const QVariantMap &details);

    const QString &reason() const { return m_reason; }
    // The text shown to the rider, in the device language; reasons are told apart with letter case.
    QString userMessage() const;

    const char *what() const noexcept override { return "feedback request failed"; }

private:
    QString m_reason;
};
