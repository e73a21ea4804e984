#pragma once

#include <QString>

#include <exception>

// A sticker download that the download client refused or gave up: a status other than 200, an
// address (or redirect target, or answer) that is not allowed, or more bytes than its limit.
class StickerHTTPError : public std::exception
{
public:
    enum class Kind { Status, InvalidUrl, TooLarge };

    static StickerHTTPError status(int code) { return StickerHTTPError(Kind::Status, code); }
    static StickerHTTPError invalidUrl() { return StickerHTTPError(Kind::InvalidUrl, 0); }
    static StickerHTTPError tooLarge() { return StickerHTTPError(Kind::TooLarge, 0); }

    Kind kind() const { return m_kind; }
    // The HTTP status of a Status error; 0 otherwise.
    int code() const { return m_code; }
    const char *what() const noexcept override;

private:
    StickerHTTPError(Kind kind, int code) : m_kind(kind), m_code(code) {}

    Kind m_kind;
    int m_code;
};

// A transfer that failed below HTTP (no connection, TLS, a time-out); `message` is for logs only.
class StickerTransferError : public std::exception
{
public:
    explicit StickerTransferError(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override;

private:
    QString m_message;
    QByteArray m_what;
};

// An answer of the sticker library that cannot be used (the URL-loading errors of the library:
// nobody signed in or no service key, a sticker without a picture, an unreadable answer).
class StickerLibraryError : public std::exception
{
public:
    enum class Kind { UserAuthenticationRequired, ResourceUnavailable, CannotParseResponse };

    explicit StickerLibraryError(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    const char *what() const noexcept override;

private:
    Kind m_kind;
};

// The rider's text for any failure met by the sticker features (downloads, the GIF service, the
// sticker and comment server functions), in the device's language.
QString stickerErrorMessage(std::exception_ptr error);

// The same for a reply, text or sticker, whose refusal names the rider it answers beside the item's
// author.
QString replyErrorMessage(std::exception_ptr error);
