#pragma once

#include "AiRecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <qcorotask.h>

#include <optional>

// The one client of the assistant's server functions (region "europe-west3"); the repair hint, the
// chat, the weekly suggestion and its review all use the shared instance. Each operation is one call
// with a time-out of 100 s and no retry; the answer is read leniently into the records of
// AiRecords.h (a missing or mistyped field reads its default, an answer that is no dictionary reads
// as an empty one). A failure the server function reports throws AiApiError; any other failure is
// rethrown unchanged. It holds no state, so any number of callers may await it at once.
class AiRepository
{
public:
    static constexpr qint64 callTimeoutMs = 100'000;

    // The process-wide instance of the installed platform.
    static AiRepository &shared();

    // The rider's limits and the weekly suggestion's state ("aiStatus").
    QCoro::Task<AiStatus> status() const;
    // One chat message with its photos (base64 JPEG texts of AiImageEncoder, in picked order)
    // ("aiChatSend"). Without a chat id the request carries no "chatId" and the server starts a chat;
    // the text and the id go out unchanged.
    QCoro::Task<AiReply> send(std::optional<QString> chatId, QString text, QStringList images) const;
    // Continues a full chat in a new one ("aiChatContinue"): the new chat's id, empty when missing.
    QCoro::Task<QString> continueChat(QString id) const;
    // One stored chat ("aiChatGet").
    QCoro::Task<AiChatDetail> chat(QString id) const;
    // The rider's chats in the server's order ("aiChatList").
    QCoro::Task<QList<AiChatSummary>> chats() const;
    // Deletes a chat ("aiChatDelete"); the answer is not read.
    QCoro::Task<> deleteChat(QString chatId) const;

    // A short assessment of a described problem ("aiProblemHint"): the answer's "answer", empty when
    // missing. `lang` is "de" or "en".
    QCoro::Task<QString> problemHint(QString category, QString brand, QString model, QString text, QString lang) const;

    // A weekly suggestion, or the answer to the server's follow-up question when `followUp` is true
    // ("aiWishSubmit"); `images` as for send().
    QCoro::Task<AiWishResult> submitWish(QString text, QStringList images, bool followUp) const;
    // The open suggestions for the moderators, in the server's order ("aiWishReviewList").
    QCoro::Task<QList<AiWishItem>> reviewList() const;
    // Approves or rejects one suggestion ("aiWishReviewDecide"); the answer is not read.
    QCoro::Task<> reviewDecide(QString id, bool approve) const;

private:
    // Calls `name`; the answer when it is a dictionary, an empty one otherwise.
    static QCoro::Task<QVariantMap> call(QString name, QVariantMap request);
};
