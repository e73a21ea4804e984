/*
 * Runs the actions that chat threads share and turns their failures into text. The two wrappers
 * await a task handed to them, so a caller handles a string instead of an exception, while
 * deletion and reporting let exceptions pass through to whoever awaits them.
 */
#include "ThreadActions.h"

#include "repository/ChatErrors.h"

#include "Platform.h"
#include "backend/Functions.h"
#include "data/repository/FeedRepository.h"
#include "text/FeatureText.h"

namespace {

QVariantMap deleteRequest(const QString &parentKey, const QString &parentId, const QString &messageId)
{
    return {{parentKey, parentId}, {QStringLiteral("messageId"), messageId}};
}

} // namespace

QCoro::Task<QString> chatActionFailure(QCoro::Task<> action)
{
    try {
        // A task can be moved but not copied, and its exception surfaces at the await, which
        // therefore sits inside the try.
        co_await std::move(action);
    } catch (...) {
        co_return describeChatFailure(std::current_exception());
    }
    co_return QString();
}

QCoro::Task<QString> answerFailure(bool accept, QCoro::Task<> action)
{
    try {
        co_await std::move(action);
    } catch (...) {
        // `accept` only selects the failure text here; the answer itself is already part of
        // `action`.
        co_return describeAnswerFailure(accept, std::current_exception());
    }
    co_return QString();
}

QCoro::Task<> deleteOwnMessage(QString parentKey, QString parentId, QString messageId)
{
    co_await Platform::current().backend().functions->call(QStringLiteral("deleteOwnMessage"),
                                                          deleteRequest(parentKey, parentId, messageId));
}

QCoro::Task<> reportChatMessage(QString messageId, QString parentId, bool isGroup)
{
    co_await FeedRepository().reportMessage(messageId, parentId, isGroup);
}

QString reportSentText()
{
    const QString text = localizedString(QStringLiteral("reported_sent"));
    // Getting the key itself back is taken as a missing translation, and the English text steps
    // in.
    return text == QLatin1String("reported_sent") ? QStringLiteral("Report submitted") : text;
}
