#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The feed repository's own failures of a picked file: a video above the length limit, or a file
// (or sticker) that cannot be used. Their descriptions are German on every device.
class FeedRepositoryError : public std::exception
{
public:
    enum class Kind { videoTooLong, unreadableMedia };

    static FeedRepositoryError videoTooLong(qint64 seconds, qint64 limit)
    {
        return FeedRepositoryError(Kind::videoTooLong, seconds, limit);
    }
    static FeedRepositoryError unreadableMedia() { return FeedRepositoryError(Kind::unreadableMedia, 0, 0); }

    Kind kind() const { return m_kind; }
    qint64 seconds() const { return m_seconds; }
    qint64 limit() const { return m_limit; }
    QString description() const;

    const char *what() const noexcept override;

private:
    FeedRepositoryError(Kind kind, qint64 seconds, qint64 limit);

    Kind m_kind;
    qint64 m_seconds;
    qint64 m_limit;
    QByteArray m_what;
};

// A failure the feed raises itself with an error domain and code, as the like call ("FeedLike"),
// the caption checks ("QuillMereUpload") and the video host's upload ("BunnyUpload") report them.
class FeedDomainError : public std::exception
{
public:
    FeedDomainError(QString domain, int code, QString description);

    const QString &domain() const { return m_domain; }
    int code() const { return m_code; }
    const QString &description() const { return m_description; }

    const char *what() const noexcept override;

private:
    QString m_domain;
    int m_code;
    QString m_description;
    QByteArray m_what;
};

namespace FeedErrorDomain {
inline const QString like = QStringLiteral("FeedLike");
inline const QString upload = QStringLiteral("QuillMereUpload");
inline const QString bunny = QStringLiteral("BunnyUpload");
} // namespace FeedErrorDomain

// The text a rider sees for any failure of a feed operation: the feed's own description, a backend
// client's message, or a generic text.
QString describeFeedFailure(const std::exception_ptr &failure);
