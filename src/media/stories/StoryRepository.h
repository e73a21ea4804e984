#pragma once

#include "RideStory.h"

#include <QList>
#include <QString>
#include <qcorotask.h>

// Stateless access to the story server functions, through the installed platform's function client
// at the moment of each call. Failures of a call reach the caller unchanged (BackendError); the
// answers of deleting and reporting are not read.
class StoryRepository
{
public:
    static inline const QString listFunction = QStringLiteral("listStories");
    static inline const QString publishFunction = QStringLiteral("publishStory");
    static inline const QString deleteFunction = QStringLiteral("deleteStory");
    static inline const QString reportFunction = QStringLiteral("submitContentReport");

    // The stories the server shows this rider, in its order (see RideStory::listFromAnswer).
    QCoro::Task<QList<RideStory>> list() const;
    // Publishes a JPEG (at most the caller's limit) as a story of `expectedUid`, the account signed in
    // on this device.
    QCoro::Task<> publish(QByteArray jpeg, QString expectedUid) const;
    QCoro::Task<> remove(QString storyId) const;
    // Reports a story with the reason as the rider saw it.
    QCoro::Task<> report(QString storyId, QString reason) const;
};
