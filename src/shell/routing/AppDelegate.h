#pragma once

#include <QByteArray>
#include <QFlags>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

// Receives the application and notification events of the platform for the whole process and turns
// them into plain calls: the push registration state goes to PushDeviceRegistration, new messaging
// tokens become the notice "fcmTokenRefreshed", safety pushes drive the received-alert router and
// the contact's alarm, and taps become requests of the content, received-alert or own-alert router.
// Every event is an ordinary member function taking the push's user information, so the app's
// platform glue and the tests call them alike. Keeps no state of its own; main thread only.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    // How a push that arrives in the foreground is shown; none keeps it from the rider.
    enum class PresentationOption { Banner = 0x1, List = 0x2, Sound = 0x4, Badge = 0x8 };
    Q_DECLARE_FLAGS(PresentationOptions, PresentationOption)

    enum class BackgroundFetchResult { NewData, NoData };

    // Banner, list, sound and badge: how every push the app lets through is shown.
    static constexpr PresentationOptions shownOptions() { return {0xF}; }

    using PresentationHandler = std::function<void(PresentationOptions)>;
    using FetchHandler = std::function<void(BackgroundFetchResult)>;
    using CompletionHandler = std::function<void()>;

    explicit AppDelegate(QObject *parent = nullptr);

    // Launch: listens to the messaging client's tokens, asks for alert, sound and badge permission
    // (registering for remote notifications once granted), reconnects the uploader's background
    // session so pending uploads show as uploading again, and, now and at every sign-in, takes the
    // alerts that are over out of the delivered list kept from before. Always true.
    bool didFinishLaunching();
    // Each activation, the first included: registers for remote notifications while the permission
    // allows it, and resynchronises the push registration.
    void didBecomeActive();
    void didRegisterForRemoteNotifications(const QByteArray &deviceToken);
    // The platform's error is not kept: the failure only shows in `registrationFailed`.
    void didFailToRegisterForRemoteNotifications();
    // A redirect back from the Google sign-in; true when that client took the address.
    bool openUrl(const QUrl &url);
    // Events of a background transfer session: the uploader's own session keeps the handler (the
    // latest one replaces an earlier one); any other session is completed at once.
    void handleEventsForBackgroundSession(const QString &identifier, CompletionHandler completion);
    // The messaging client's new or refreshed token; none posts nothing.
    void messagingDidReceiveRegistrationToken(const std::optional<QString> &token);

    // A push that reached the app in the background.
    void didReceiveRemoteNotification(const QVariantMap &userInfo, FetchHandler completion);
    // A push that arrives while the app is in the foreground.
    void willPresentNotification(const QVariantMap &userInfo, PresentationHandler completion);
    // The rider tapped a notification with this request identifier and user information.
    void didReceiveNotificationResponse(const QString &requestIdentifier, const QVariantMap &userInfo,
                                        CompletionHandler completion);
    // A push of the embedded backend's push service, which reaches this app only while it runs: it
    // is presented as in the foreground and, when shown in the list, put into the device's list of
    // delivered notifications, where the rider taps it later; an alert that reached the contacts is
    // also opened at once, and its entry leaves the list when the alert is called off.
    void receiveLocalPush(const QVariantMap &userInfo);

private:
    static std::optional<QString> signedInUid();
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AppDelegate::PresentationOptions)
