#pragma once

#include "LocalAssistantLimits.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

class DocumentDatabase;

// One rider's use of the embedded backend's assistant, stored in "aiUsage/{uid}" (riders cannot read
// or write it): the messages of the current UTC day and the times of the images sent within the
// image window.
struct LocalAssistantUsage
{
    QString day; // "yyyy-MM-dd" (UTC) of `messagesToday`
    int messagesToday = 0;
    QList<qint64> imageTimes; // ms since 1970, oldest first

    // The usage as it stands at `nowMs`: a past day counts no messages, images older than the window
    // no longer count.
    static LocalAssistantUsage read(const QVariantMap &stored, qint64 nowMs, const LocalAssistantLimits &limits);
    QVariantMap asData() const;

    int messagesLeft(const LocalAssistantLimits &limits) const;
    int imagesLeft(const LocalAssistantLimits &limits) const;
    // When the oldest counted image leaves the window (ms since 1970); 0 when none counts.
    qint64 imagesResetAt(const LocalAssistantLimits &limits) const;

    static QString dayOf(qint64 nowMs);
};

QCoro::Task<LocalAssistantUsage> loadLocalAssistantUsage(DocumentDatabase *database, QString uid, qint64 nowMs,
                                                         LocalAssistantLimits limits);
QCoro::Task<> storeLocalAssistantUsage(DocumentDatabase *database, QString uid, LocalAssistantUsage usage);
