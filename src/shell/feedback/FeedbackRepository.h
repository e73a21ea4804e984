#pragma once

#include "FeedbackEntry.h"

#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

// The only way to the three feedback functions of the server. Keeps no state and no cache: the
// inbox is read from the server each time. Every failure is thrown as FeedbackApiError. The caller
// passes texts as they are to be stored; nothing is trimmed or checked here. Process-wide:
// FeedbackRepository::shared(); main thread only.
class FeedbackRepository
{
public:
    static inline const QString submitFunction = QStringLiteral("submitFeedback");
    static inline const QString listFunction = QStringLiteral("listFeedback");
    static inline const QString setStatusFunction = QStringLiteral("setFeedbackStatus");

    static FeedbackRepository &shared();

    QCoro::Task<> submit(QString text, QString category);
    // The entries in the order the server sends them.
    QCoro::Task<QList<FeedbackEntry>> list();
    QCoro::Task<> setStatus(QString id, QString status);

private:
    // The answer when it is a dictionary, otherwise an empty one.
    static QCoro::Task<QVariantMap> call(QString name, QVariantMap request);
};
