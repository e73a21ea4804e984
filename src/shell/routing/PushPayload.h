#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The keys the server puts into a push, read the way the app acts on them: a value of another kind
// than the one stated counts as missing (a number under "incidentId" is no incident).
struct PushPayload
{
    static inline const QString recipientUidKey = QStringLiteral("recipientUid");
    static inline const QString typeKey = QStringLiteral("type");
    static inline const QString incidentIdKey = QStringLiteral("incidentId");
    static inline const QString dispatchAtKey = QStringLiteral("dispatchAt");
    static inline const QString shortIdKey = QStringLiteral("shortId");
    static inline const QString postIdKey = QStringLiteral("postId");
    static inline const QString conversationIdKey = QStringLiteral("conversationId");
    static inline const QString senderUidKey = QStringLiteral("senderUid");
    static inline const QString authorUidKey = QStringLiteral("authorUid");

    static inline const QString safetyCountdownType = QStringLiteral("safety_countdown");
    static inline const QString safetyCancelledType = QStringLiteral("safety_cancelled");
    // The contacts were alerted; the embedded backend's pushes open it at once.
    static inline const QString safetyAlertType = QStringLiteral("safety_alert");

    explicit PushPayload(QVariantMap userInfo) : userInfo(std::move(userInfo)) {}

    // The text under `key`; none when it is missing or not text.
    std::optional<QString> text(const QString &key) const;
    // Whether `key` is present at all, whatever its value.
    bool has(const QString &key) const { return userInfo.contains(key); }

    std::optional<QString> recipientUid() const { return text(recipientUidKey); }
    std::optional<QString> type() const { return text(typeKey); }
    std::optional<QString> incidentId() const { return text(incidentIdKey); }
    // The dispatch time as the server wrote it; "0" when missing or not text, which never lies in
    // the alarm's window.
    QString dispatchAt() const { return text(dispatchAtKey).value_or(QStringLiteral("0")); }

    QVariantMap userInfo;
};

// Whether this device acts on a push in the background or on a tap: only on the signed-in rider's
// device when it names a rider, and only while nobody is signed in when it names none.
bool isAddressedToDevice(const PushPayload &payload, const std::optional<QString> &signedInUid);

// Whether a push arriving in the foreground is kept from the rider: one that names a rider while
// nobody or somebody else is signed in. A push that names nobody is always handled.
bool isSuppressedInForeground(const PushPayload &payload, const std::optional<QString> &signedInUid);
