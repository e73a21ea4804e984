#include "SafetyViewModel.h"

#include "Platform.h"
#include "backend/Functions.h"

#include <QCoreApplication>
#include <QThread>

QCoro::Task<QVariantMap> SafetyViewModel::call(QString name, QVariantMap payload)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    // The client is looked up at each call: a platform installed later must not meet a stale one.
    Functions &functions = *Platform::current().backend().functions;
    const QVariant answer = co_await functions.call(std::move(name), std::move(payload));
    if (answer.typeId() != QMetaType::QVariantMap)
        co_return QVariantMap();
    co_return answer.toMap();
}
