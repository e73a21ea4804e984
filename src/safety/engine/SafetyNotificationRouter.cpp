/*
 * Turns notification taps into a growing counter on one shared object that QML watches, so two
 * taps in a row are still two changes.
 */
#include "SafetyNotificationRouter.h"

#include "Platform.h"

SafetyNotificationRouter &SafetyNotificationRouter::shared()
{
    return Platform::current().shared<SafetyNotificationRouter>();
}

SafetyNotificationRouter *SafetyNotificationRouterSingleton::create(QQmlEngine *, QJSEngine *)
{
    SafetyNotificationRouter *router = &SafetyNotificationRouter::shared();
    // The platform owns the router; the engine must never delete it.
    QJSEngine::setObjectOwnership(router, QJSEngine::CppOwnership);
    return router;
}

void SafetyNotificationRouter::notificationTapped()
{
    // Raised before the signal, so that handlers read the new count.
    ++m_request;
    emit requestChanged();
}

#include "moc_SafetyNotificationRouter.cpp"
