/*
 * Turns the platform's launch, registration, upload and notification events into calls on the
 * shared routers, the push registration and the messaging client. A push's user information is
 * wrapped in a PushPayload, checked against the uid signed in at that moment, and then dispatched
 * by its type or by the first identifier it carries. Background pushes and taps share one
 * recipient check, while the foreground uses a more lenient one. Pushes of the embedded backend
 * are fed through the same foreground and tap handlers by receiveLocalPush().
 */
#include "AppDelegate.h"

#include "ContentLinkRouter.h"
#include "DelegateNeighbours.h"
#include "EndedIncidentNotices.h"
#include "PushDeviceRegistration.h"
#include "PushNotices.h"
#include "PushPayload.h"
#include "engine/KeptAlert.h"
#include "engine/ReceivedSafetyRouter.h"
#include "engine/RideSafetyMonitor.h"
#include "engine/SafetyNotificationRouter.h"
#include "session/FcmTokenNotices.h"

#include "Platform.h"
#include "backend/Auth.h"
#include "backend/GoogleSignIn.h"
#include "backend/Messaging.h"
#include "device/Notifications.h"

#include <qcorotask.h>

namespace {

// Provisional permission counts like a full one; any other state leaves didBecomeActive() with the
// resync alone.
bool permissionAllows(Notifications::Permission permission)
{
    return permission == Notifications::Permission::Authorized
        || permission == Notifications::Permission::Provisional;
}

// The answer comes later; a refusal or a failing request leaves the registration to the next
// activation.
QCoro::Task<> askPermissionAndRegister()
{
    bool granted = false;
    try {
        granted = co_await Platform::current().notifications().requestAuthorization();
    } catch (...) {
        // Nobody awaits this task, so a failing request has to end here.
        co_return;
    }
    if (granted)
        remoteNotificationRegistrar()->registerForRemoteNotifications();
}

// A tap's first matching line decides, even when the router then refuses the identifier.
void routeTap(const PushPayload &payload)
{
    // The incident comes before all content keys: a push with both "incidentId" and "postId" opens
    // only the incident.
    if (const auto incident = payload.incidentId()) {
        Platform::current().shared<ReceivedSafetyRouter>().open(*incident);
        return;
    }
    ContentLinkRouter &links = ContentLinkRouter::shared();
    if (const auto shortId = payload.text(PushPayload::shortIdKey)) {
        links.open(QStringLiteral("video"), *shortId);
        return;
    }
    if (const auto postId = payload.text(PushPayload::postIdKey)) {
        links.open(QStringLiteral("post"), *postId);
        return;
    }
    // The conversation's value is never read, because the chat is opened by its sender's uid.
    // Without a readable sender the tap falls through to the author's profile.
    if (payload.has(PushPayload::conversationIdKey)) {
        if (const auto sender = payload.text(PushPayload::senderUidKey)) {
            links.open(QStringLiteral("chat"), *sender);
            return;
        }
    }
    if (const auto author = payload.text(PushPayload::authorUidKey))
        links.open(QStringLiteral("profile"), *author);
}

} // namespace

AppDelegate::AppDelegate(QObject *parent) : QObject(parent)
{
}

std::optional<QString> AppDelegate::signedInUid()
{
    // Read from the authentication client, not the session: the account counts as soon as it is
    // signed in, before the rider's record has loaded.
    if (const auto account = Platform::current().backend().auth->currentAccount())
        return account->uid;
    return std::nullopt;
}

bool AppDelegate::didFinishLaunching()
{
    // With `this` as context the connection ends with the delegate. An empty token is turned into
    // none here, so it posts no notice.
    connect(Platform::current().backend().messaging.get(), &Messaging::tokenRefreshed, this,
            [this](const QString &token) {
                messagingDidReceiveRegistrationToken(token.isEmpty() ? std::nullopt : std::optional(token));
            });
    // The task is not awaited: launch goes on while the permission question is still open.
    askPermissionAndRegister();
    const std::shared_ptr<BackgroundUploads> uploads = backgroundUploads();
    // The session is touched first, since the statuses restored next are those of its pending
    // transfers.
    uploads->touchSession();
    uploads->restorePendingStatuses();
    // The delivered list of the rider signed in is the one kept from before: its alerts may be over.
    withdrawEndedIncidentNotices();
    connect(Platform::current().backend().auth.get(), &Auth::accountChanged, this, [] { withdrawEndedIncidentNotices(); });
    return true;
}

void AppDelegate::didBecomeActive()
{
    // The permission is read afresh at each activation, so one changed outside the app takes
    // effect when the rider returns. The resync below does not depend on it.
    if (permissionAllows(Platform::current().notifications().permission()))
        remoteNotificationRegistrar()->registerForRemoteNotifications();
    PushDeviceRegistration::shared().startResync();
}

void AppDelegate::didRegisterForRemoteNotifications(const QByteArray &deviceToken)
{
    // The token and both flags are in place before the resync starts, so it works from the new
    // state.
    Platform::current().backend().messaging->setDeviceToken(deviceToken);
    PushDeviceRegistration &registration = PushDeviceRegistration::shared();
    registration.setApnsReady(true);
    registration.setRegistrationFailed(false);
    registration.startResync();
}

void AppDelegate::didFailToRegisterForRemoteNotifications()
{
    PushDeviceRegistration &registration = PushDeviceRegistration::shared();
    // The flags change as a pair: ready and not failed after a success, not ready and failed here.
    registration.setApnsReady(false);
    registration.setRegistrationFailed(true);
    registration.startResync();
}

bool AppDelegate::openUrl(const QUrl &url)
{
    return Platform::current().backend().googleSignIn->handleRedirect(url);
}

void AppDelegate::handleEventsForBackgroundSession(const QString &identifier, CompletionHandler completion)
{
    if (identifier != BackgroundUploads::sessionIdentifier()) {
        completion();
        return;
    }
    const std::shared_ptr<BackgroundUploads> uploads = backgroundUploads();
    // The handler is stored before the session is touched, because touching lets waiting events
    // reach the uploader, which calls the handler after the last of them.
    uploads->storeCompletionHandler(std::move(completion));
    uploads->touchSession();
}

void AppDelegate::messagingDidReceiveRegistrationToken(const std::optional<QString> &token)
{
    if (!token)
        return;
    Platform::current().shared<FcmTokenNotices>().post({{QStringLiteral("token"), *token}});
}

void AppDelegate::didReceiveRemoteNotification(const QVariantMap &userInfo, FetchHandler completion)
{
    const PushPayload payload(userInfo);
    if (!isAddressedToDevice(payload, signedInUid())) {
        completion(BackgroundFetchResult::NoData);
        return;
    }
    // A countdown never sounds in the background: the alarm belongs to a rider who can see the app.
    const auto incident = payload.incidentId();
    // Only a cancellation with a readable incident has an effect here.
    if (payload.type() == PushPayload::safetyCancelledType && incident)
        Platform::current().shared<ReceivedSafetyRouter>().stop(*incident);
    // Any push addressed to this device reports new data, even when no alarm was stopped. Each
    // path calls the completion exactly once.
    completion(BackgroundFetchResult::NewData);
}

void AppDelegate::willPresentNotification(const QVariantMap &userInfo, PresentationHandler completion)
{
    const PushPayload payload(userInfo);
    // Empty options keep the push from the rider, and returning here also keeps a countdown for
    // somebody else from sounding.
    if (isSuppressedInForeground(payload, signedInUid())) {
        completion({});
        return;
    }
    const auto type = payload.type();
    const auto incident = payload.incidentId();
    ReceivedSafetyRouter &received = Platform::current().shared<ReceivedSafetyRouter>();
    // A cancellation without a readable incident is not caught here and is shown like any other
    // push.
    if (type == PushPayload::safetyCancelledType && incident) {
        // The contact needs no banner for an alert that is over.
        received.stop(*incident);
        completion({});
        return;
    }
    // Unlike a cancellation, a countdown goes on to be shown as well as sounded.
    if (type == PushPayload::safetyCountdownType && incident)
        received.soundCountdown(*incident, payload.dispatchAt());
    completion(shownOptions());
}

void AppDelegate::didReceiveNotificationResponse(const QString &requestIdentifier, const QVariantMap &userInfo,
                                                 CompletionHandler completion)
{
    // The own alert's notice, and the one saying that a kept own alert could not be read back, lead
    // where the own alert is.
    if (requestIdentifier == RideSafetyMonitor::notificationId || requestIdentifier == unreadableKeptAlertNotice) {
        // These notices are recognised by their identifier alone, so neither the payload nor its
        // recipient is looked at.
        SafetyNotificationRouter::shared().notificationTapped();
        completion();
        return;
    }
    const PushPayload payload(userInfo);
    if (isAddressedToDevice(payload, signedInUid()))
        routeTap(payload);
    // The completion is due even when the tap was for another rider or led nowhere.
    completion();
}

void AppDelegate::receiveLocalPush(const QVariantMap &userInfo)
{
    // The lambda holds `userInfo` by reference, which works because willPresentNotification()
    // calls its completion before it returns. If that call were ever deferred, the map would have
    // to be captured by value.
    willPresentNotification(userInfo, [&userInfo](PresentationOptions options) {
        if (options.testFlag(PresentationOption::List))
            showPushInDeviceList(userInfo);
    });
    const PushPayload payload(userInfo);
    const auto incident = payload.incidentId();
    // The foreground handler has only stopped the alarm, so the list entry is removed here. The
    // recipient check is repeated because that handler does not report whether it suppressed the
    // push.
    if (payload.type() == PushPayload::safetyCancelledType && incident
        && !isSuppressedInForeground(payload, signedInUid()))
        withdrawIncidentNotice(*incident);
    // The alert takes the same path as a tap, including the stricter recipient check: while a
    // rider is signed in, an alert naming no recipient is shown but not opened.
    if (payload.type() == PushPayload::safetyAlertType)
        didReceiveNotificationResponse(QStringLiteral("safety-alert"), userInfo, [] {});
}

#include "moc_AppDelegate.cpp"
