#pragma once

#include "records/ChatWrittenFields.h"

#include <QByteArray>
#include <QString>

#include <exception>

// The refusals of the one-to-one chat. Their texts are German on every device, except the newer
// positionToBlocked, which follows the device's language.
class ChatError : public std::exception
{
public:
    enum class Kind {
        notSignedIn,
        selfChat,
        empty,
        tooLong,
        requestStillPending,
        requestDeclined,
        profileMissing,
        blocked,
        positionToBlocked, // the sender blocked the rider they sent a position to
        notAddressee, // only the rider a request was sent to answers it
    };

    static constexpr int maxTextLength = messageTextLimit;
    static constexpr int previewLength = messagePreviewLength;

    explicit ChatError(Kind kind);

    Kind kind() const { return m_kind; }
    QString description() const;
    const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const ChatError &other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
    QByteArray m_what;
};

// The refusals of group chats. German on every device, except the newer joinBlocked, which follows
// the device's language.
class ChatGroupError : public std::exception
{
public:
    enum class Kind {
        notSignedIn,
        emptyName,
        nameTooLong,
        noMembers,
        tooManyMembers,
        notInvited,
        profileMissing,
        creationFailed, // the server's answer named no group
        joinBlocked, // the backend refused an invitation's acceptance: a rider of the group may block the invited one
    };

    static constexpr int maxNameLength = 60;
    static constexpr int maxInvited = 19;

    explicit ChatGroupError(Kind kind);

    Kind kind() const { return m_kind; }
    QString description() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QByteArray m_what;
};

// The text a rider sees for any failure of a chat operation: the chat's own description, a backend
// client's message, or a general text.
QString describeChatFailure(const std::exception_ptr &failure);

// What a screen shows when answering a chat request or a group invitation failed: "Annehmen
// fehlgeschlagen: " or "Ablehnen fehlgeschlagen: " (German on every device) and the failure's text,
// or a refused joining's reason alone, which says what failed in the rider's language.
QString describeAnswerFailure(bool accept, const std::exception_ptr &failure);

// The same for the creation of a group, which the backend refuses when an invited rider blocked the
// creator: said as the chat says a refused message, a possibility, in the rider's language.
QString describeGroupCreationFailure(const std::exception_ptr &failure);
