#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failure of the moderation tools that is not the backend's own: the verified tick reached the
// rider's document but not every post or short video. description() is the German text the
// console's toasts carry on every device.
class ModerationError : public std::exception
{
public:
    enum class Kind {
        itemsUnreadable,   // the rider's posts or short videos could not be listed
        fanOutIncomplete,  // some batches of them were not written
    };

    static ModerationError itemsUnreadable() { return ModerationError(Kind::itemsUnreadable, 0, 0); }
    // `failed` of `total` items still carry the old tick.
    static ModerationError fanOutIncomplete(int failed, int total)
    {
        return ModerationError(Kind::fanOutIncomplete, failed, total);
    }

    Kind kind() const { return m_kind; }
    int failedItems() const { return m_failed; }
    int totalItems() const { return m_total; }
    QString description() const;
    const char *what() const noexcept override;

private:
    ModerationError(Kind kind, int failed, int total);

    Kind m_kind;
    int m_failed;
    int m_total;
    QByteArray m_what;
};

// The description of any failure the console shows: the backend client's message, the moderation
// error's text, or a general text for anything else.
QString describeModerationFailure(const std::exception_ptr &failure);
