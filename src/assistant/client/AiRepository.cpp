/*
 * Calls the assistant's server functions by name and returns typed records. Each public coroutine
 * builds a request map, awaits call() and passes the answer map to the matching reader. call() is
 * the one place that sets the timeout, translates failures and replaces an unusable answer, so the
 * methods above it handle only good data and let exceptions travel on to their caller.
 */
#include "AiRepository.h"

#include "AiApiError.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/Functions.h"

namespace {

// Builds the assistant's own error from the details of a backend error. A missing reason arrives
// as empty text, which the AiApiError constructor replaces with "ERROR".
AiApiError assistantFailure(const BackendError &error)
{
    const QVariantMap &details = error.details();
    QString reason = AiReading::text(details, QStringLiteral("reason"));
    std::optional<double> resetAt = AiReading::decimal(details, QStringLiteral("resetAt"));
    // "resetAt" wins when both times are present; "nextAt" is read only when the first is missing
    // or not a finite number.
    if (!resetAt)
        resetAt = AiReading::decimal(details, QStringLiteral("nextAt"));
    return AiApiError(std::move(reason), error.message(), resetAt);
}

// The requests are built outside the coroutines: g++ 12 rejects braced maps inside them.

QVariantMap hintRequest(const QString &category, const QString &brand, const QString &model, const QString &text,
                        const QString &lang)
{
    return {{QStringLiteral("category"), category},
            {QStringLiteral("brand"), brand},
            {QStringLiteral("model"), model},
            {QStringLiteral("text"), text},
            {QStringLiteral("lang"), lang}};
}

QVariantMap sendRequest(const std::optional<QString> &chatId, const QString &text, const QStringList &images)
{
    // The conversion turns the QStringList into a QVariantList, so the request holds a general
    // list of values.
    QVariantMap request{{QStringLiteral("text"), text}, {QStringLiteral("images"), QVariant(images).toList()}};
    // Without a chat id the key is left out altogether, rather than sent with an empty value.
    if (chatId)
        request.insert(QStringLiteral("chatId"), *chatId);
    return request;
}

QVariantMap chatIdRequest(const QString &chatId)
{
    return {{QStringLiteral("chatId"), chatId}};
}

QVariantMap wishRequest(const QString &text, const QStringList &images, bool followUp)
{
    return {{QStringLiteral("text"), text},
            {QStringLiteral("images"), QVariant(images).toList()},
            {QStringLiteral("followUp"), followUp}};
}

QVariantMap decisionRequest(const QString &id, bool approve)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("approve"), approve}};
}

} // namespace

AiRepository &AiRepository::shared()
{
    return Platform::current().shared<AiRepository>();
}

// The parameters are taken by value because a coroutine can outlive the caller's expression; its
// frame then owns the name and the request while it is suspended.
QCoro::Task<QVariantMap> AiRepository::call(QString name, QVariantMap request)
{
    // The client of the moment: a test or a restart may have installed another platform.
    Functions &functions = *Platform::current().backend().functions;
    QVariant answer;
    try {
        answer = co_await functions.call(std::move(name), std::move(request), callTimeoutMs);
    } catch (const BackendError &error) {
        // Errors from other domains pass through with their type unchanged, so aiMessage() gives
        // them the no-connection text. Only those of the functions domain become an AiApiError
        // with a reason.
        if (error.domain() != ErrorDomain::functions)
            throw;
        throw assistantFailure(error);
    }
    // An answer that is not a dictionary counts as an empty one. The call still succeeds, and the
    // records then read their defaults.
    co_return answer.typeId() == QMetaType::QVariantMap ? answer.toMap() : QVariantMap();
}

QCoro::Task<AiStatus> AiRepository::status() const
{
    const QVariantMap answer = co_await call(QStringLiteral("aiStatus"), QVariantMap());
    co_return AiStatus::fromAnswer(answer);
}

QCoro::Task<AiReply> AiRepository::send(std::optional<QString> chatId, QString text, QStringList images) const
{
    const QVariantMap answer = co_await call(QStringLiteral("aiChatSend"), sendRequest(chatId, text, images));
    co_return AiReply::fromAnswer(answer);
}

QCoro::Task<QString> AiRepository::continueChat(QString id) const
{
    // The result is empty text when the answer names no chat, so callers have to check for that.
    const QVariantMap answer = co_await call(QStringLiteral("aiChatContinue"), chatIdRequest(id));
    co_return AiReading::text(answer, QStringLiteral("chatId"));
}

QCoro::Task<AiChatDetail> AiRepository::chat(QString id) const
{
    const QVariantMap answer = co_await call(QStringLiteral("aiChatGet"), chatIdRequest(id));
    // The id is needed again after the wait, as the fallback for an answer without one. The
    // by-value parameter keeps it alive until then.
    co_return AiChatDetail::fromAnswer(answer, id);
}

QCoro::Task<QList<AiChatSummary>> AiRepository::chats() const
{
    const QVariantMap answer = co_await call(QStringLiteral("aiChatList"), QVariantMap());
    QList<AiChatSummary> summaries;
    // A missing or mixed list gives no summaries at all, which looks the same to the caller as an
    // empty history.
    for (const QVariantMap &record : AiReading::records(answer, QStringLiteral("chats")))
        summaries.append(AiChatSummary::fromRecord(record));
    co_return summaries;
}

QCoro::Task<> AiRepository::deleteChat(QString chatId) const
{
    // The answer is not looked at: finishing without an exception is the only sign of success.
    co_await call(QStringLiteral("aiChatDelete"), chatIdRequest(chatId));
}

QCoro::Task<QString> AiRepository::problemHint(QString category, QString brand, QString model, QString text,
                                               QString lang) const
{
    const QVariantMap answer =
        co_await call(QStringLiteral("aiProblemHint"), hintRequest(category, brand, model, text, lang));
    // A missing hint comes back as empty text, not as a failure.
    co_return AiReading::text(answer, QStringLiteral("answer"));
}

QCoro::Task<AiWishResult> AiRepository::submitWish(QString text, QStringList images, bool followUp) const
{
    const QVariantMap answer = co_await call(QStringLiteral("aiWishSubmit"), wishRequest(text, images, followUp));
    co_return AiWishResult::fromAnswer(answer);
}

QCoro::Task<QList<AiWishItem>> AiRepository::reviewList() const
{
    const QVariantMap answer = co_await call(QStringLiteral("aiWishReviewList"), QVariantMap());
    QList<AiWishItem> items;
    // Items keep the server's order, and a single entry that is not a dictionary empties the whole
    // list.
    for (const QVariantMap &record : AiReading::records(answer, QStringLiteral("items")))
        items.append(AiWishItem::fromRecord(record));
    co_return items;
}

QCoro::Task<> AiRepository::reviewDecide(QString id, bool approve) const
{
    // As with deleteChat(), a refusal reaches the caller only as an exception from call().
    co_await call(QStringLiteral("aiWishReviewDecide"), decisionRequest(id, approve));
}
