#pragma once

#include <QObject>
#include <QVariantMap>

// The process-wide notice "fcmTokenRefreshed": the application delegate posts each new push
// registration token under the user-information key "token"; the session attaches it to the rider.
// Reached as Platform::current().shared<FcmTokenNotices>().
class FcmTokenNotices : public QObject
{
    Q_OBJECT

public:
    void post(const QVariantMap &userInfo) { Q_EMIT fcmTokenRefreshed(userInfo); }

Q_SIGNALS:
    void fcmTokenRefreshed(const QVariantMap &userInfo);
};
