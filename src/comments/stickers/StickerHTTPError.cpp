/*
 * Supplies the what() texts of the sticker exceptions and turns a caught failure into one sentence
 * for the rider, from pairs of German and English wordings. stickerErrorMessage() rethrows the
 * exception_ptr it is given so that catch clauses can sort it by type, then hands it to the
 * wording for downloads or for server functions. replyErrorMessage() looks for an outright refusal
 * first and otherwise gives the same text. A failure without wording of its own, a null pointer
 * included, ends in the general failure text.
 */
#include "StickerHTTPError.h"

#include "backend/BackendError.h"
#include "text/FeatureText.h"

const char *StickerHTTPError::what() const noexcept
{
    // Without a default label, a compiler that checks enum switches can report a newly added Kind;
    // the return after the switch covers a value outside the enum.
    switch (m_kind) {
    case Kind::Status:
        return "sticker download: unexpected HTTP status";
    case Kind::InvalidUrl:
        return "sticker download: address not allowed";
    case Kind::TooLarge:
        return "sticker download: too large";
    }
    return "sticker download failed";
}

// The UTF-8 text is built once and kept, since what() hands out a bare pointer that needs an
// owner. It reads m_message rather than the moved-from parameter, which works only while m_message
// is declared before m_what.
StickerTransferError::StickerTransferError(QString message)
    : m_message(std::move(message)), m_what(QByteArrayLiteral("sticker transfer: ") + m_message.toUtf8())
{
}

const char *StickerTransferError::what() const noexcept
{
    // The pointer belongs to m_what, so it must not be used after the exception object is gone.
    return m_what.constData();
}

const char *StickerLibraryError::what() const noexcept
{
    switch (m_kind) {
    case Kind::UserAuthenticationRequired:
        return "sticker library: sign-in or service key required";
    case Kind::ResourceUnavailable:
        return "sticker library: sticker unavailable";
    case Kind::CannotParseResponse:
        return "sticker library: unreadable answer";
    }
    return "sticker library failed";
}

namespace {

QString generalFailure()
{
    return featureText(QStringLiteral("Senden fehlgeschlagen. Deine Auswahl bleibt erhalten. Bitte erneut versuchen."),
                       QStringLiteral("Sending failed. Your selection has been kept. Please retry."));
}

QString downloadMessage(const StickerHTTPError &error)
{
    if (error.kind() == StickerHTTPError::Kind::TooLarge)
        return featureText(QStringLiteral("Die Stickerdatei ist zu groß. Bitte einen anderen Sticker wählen."),
                           QStringLiteral("This sticker file is too large. Please choose another sticker."));
    // Only a Status error carries an HTTP status, hence the test of the kind first. Status 429
    // gets its own text because waiting helps; a 404 goes on to the loading text below, as a
    // refused address does.
    if (error.kind() == StickerHTTPError::Kind::Status && error.code() == 429)
        return featureText(QStringLiteral("GIPHY hat sein Anfragelimit erreicht. Bitte später erneut versuchen."),
                           QStringLiteral("GIPHY has reached its request limit. Please try again later."));
    return featureText(QStringLiteral("Der Sticker konnte nicht geladen werden. Bitte erneut versuchen."),
                       QStringLiteral("Could not load this sticker. Please try again."));
}

// A comment, text or sticker, that the backend refused outright: the rules of the comment itself
// (the item's author blocked the rider, the phone's clock is far off, the rider's record changed under
// the sheet) or the sticker function's. The block is the one a rider cannot mend, so the text names
// it as a possibility, as the chat does.
QString refusedComment()
{
    return featureText(QStringLiteral("Dein Kommentar wurde nicht angenommen. Möglicherweise hat dich die Person "
                                      "blockiert, die den Beitrag veröffentlicht hat. Dein Entwurf bleibt erhalten."),
                       QStringLiteral("Your comment was not accepted. The person who posted this may have blocked "
                                      "you. Your draft has been kept."));
}

// A reply refused outright: the rider it answers, or the one who posted the item, may have blocked
// the writer.
QString refusedReply()
{
    return featureText(QStringLiteral("Deine Antwort wurde nicht angenommen. Möglicherweise hat dich die Person "
                                      "blockiert, der du antwortest, oder die Person, die den Beitrag veröffentlicht "
                                      "hat. Dein Entwurf bleibt erhalten."),
                       QStringLiteral("Your reply was not accepted. The person you are replying to, or the person "
                                      "who posted this, may have blocked you. Your draft has been kept."));
}

// Refused by the comment rules or by the sticker function, rather than failed on the way.
bool isRefusedOutright(std::exception_ptr error)
{
    // The type behind an exception_ptr shows only when it is rethrown. Null skips the throw,
    // because std::rethrow_exception requires a non-null pointer, and counts as not refused.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const BackendError &backend) {
        // The code alone does not decide: PermissionDenied from a domain other than functions or
        // database gives false, so a reply then keeps the ordinary text.
        return backend.code() == static_cast<int>(BackendCode::PermissionDenied)
            && (backend.domain() == ErrorDomain::functions || backend.domain() == ErrorDomain::database);
    } catch (...) {
    }
    return false;
}

QString functionMessage(const BackendError &error)
{
    // Expects an error of the functions domain, which stickerErrorMessage() has checked. A number
    // that matches no listed code lands in the default branch.
    switch (static_cast<BackendCode>(error.code())) {
    case BackendCode::PermissionDenied:
        return refusedComment();
    case BackendCode::InvalidArgument:
        return featureText(
            QStringLiteral("Die Sticker-Anfrage konnte nicht gelesen werden. Bitte den Sticker erneut auswählen."),
            QStringLiteral("The sticker request could not be read. Please select the sticker again."));
    case BackendCode::NotFound:
        return featureText(QStringLiteral("Der Beitrag oder Sticker ist nicht mehr verfügbar."),
                           QStringLiteral("This post or sticker is no longer available."));
    case BackendCode::ResourceExhausted:
        return featureText(QStringLiteral("Zu viele Anfragen. Bitte kurz warten und erneut senden."),
                           QStringLiteral("Too many requests. Please wait a moment and retry."));
    case BackendCode::Unauthenticated:
        return featureText(QStringLiteral("Bitte erneut anmelden und dann den Sticker senden."),
                           QStringLiteral("Please sign in again, then send the sticker."));
    default:
        return generalFailure();
    }
}

} // namespace

QString stickerErrorMessage(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const StickerHTTPError &download) {
        return downloadMessage(download);
    } catch (const BackendError &backend) {
        // A backend error that passes neither test leaves this handler without returning and
        // reaches the general text at the end. NotFound from the functions domain, for example,
        // says that the post or sticker is gone, while NotFound from the database domain gives the
        // general failure.
        if (backend.domain() == ErrorDomain::functions)
            return functionMessage(backend);
        if (backend.is(ErrorDomain::database, BackendCode::PermissionDenied))
            return refusedComment();
    } catch (...) {
    }
    // Transfer and library errors arrive here through the catch-all. So would a cancellation,
    // which a caller has to sort out beforehand if the rider should see no message for it.
    return generalFailure();
}

QString replyErrorMessage(std::exception_ptr error)
{
    // Only a refusal is worded differently: PermissionDenied from the database gives
    // refusedReply() here but refusedComment() in stickerErrorMessage().
    return isRefusedOutright(error) ? refusedReply() : stickerErrorMessage(error);
}
