#pragma once

#include <QString>
#include <qcorotask.h>

// What the one-to-one and group threads share of their actions.

// Awaits `action`; the text of its failure, or empty when it succeeded.
QCoro::Task<QString> chatActionFailure(QCoro::Task<> action);
// Awaits the answer to a request or an invitation; the text of its failure (describeAnswerFailure),
// or empty when it succeeded.
QCoro::Task<QString> answerFailure(bool accept, QCoro::Task<> action);
// "deleteOwnMessage" with {parentKey: parentId, "messageId": messageId}; the answer is not read.
QCoro::Task<> deleteOwnMessage(QString parentKey, QString parentId, QString messageId);
// A report of the message to the moderators.
QCoro::Task<> reportChatMessage(QString messageId, QString parentId, bool isGroup);
// The confirmation of a sent report.
QString reportSentText();
