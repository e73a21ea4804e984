/*
 * Wraps a progress handler so that a worker can report fractions while the handler runs on the
 * receiver's thread.
 */
#include "MovieWork.h"

#include <QMetaObject>
#include <QPointer>

std::function<void(double)> progressOnThreadOf(QObject *receiver, std::function<void(double)> onProgress)
{
    QPointer<QObject> target(receiver);
    // Shared, so a queued call still has its handler after the worker has dropped the callback.
    auto callback = std::make_shared<std::function<void(double)>>(std::move(onProgress));
    return [target, callback](double fraction) {
        QObject *object = target.data();
        if (!object)
            return;
        QMetaObject::invokeMethod(
            object,
            [target, callback, fraction] {
                if (target)
                    (*callback)(fraction);
            },
            Qt::QueuedConnection);
    };
}
