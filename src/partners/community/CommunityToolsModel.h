#pragma once

#include "session/User.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <qcorotask.h>

#include <functional>
#include <optional>

// One profile the signed-in rider has blocked; `user` is none when "users/{id}" no longer exists.
struct BlockedCommunityProfile
{
    QString id;
    std::optional<User> user;
};

// The state behind the community tools (display name, blocked profiles, community badges): the
// lists the screen shows, and every action of the screen run as one unit of work under one busy flag
// and one error text. Which rider may use which tool is decided by the screens that open the tools
// and by the server, never here. Main thread; one model per screen.
class CommunityToolsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The blocked profiles ascending by id, as maps of "id", "hasUser" and "username" (empty when
    // the profile is gone); empty before the first load of mode "blocked".
    Q_PROPERTY(QVariantList blocked READ blockedRows NOTIFY blockedChanged)
    // The badge catalogue as maps of "id", "name", "imageUrl" and "kind" in the server's order;
    // empty before the first load of mode "badges".
    Q_PROPERTY(QVariantList badges READ badgeRows NOTIFY badgesChanged)
    // Ids of the badges the target rider holds; empty without a target or before its load.
    Q_PROPERTY(QStringList awarded READ awardedIds NOTIFY awardedChanged)
    // True while a unit of work runs.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The description of the last failed unit of work; empty when the last one did not fail.
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    // The picked picture of a new badge as Base64 PNG text; empty while none is rendered.
    Q_PROPERTY(QString pictureBase64 READ pictureBase64 NOTIFY pictureChanged)

public:
    using Work = std::function<QCoro::Task<>()>;

    // The side of a badge picture in pixels.
    static constexpr int badgePictureSide = 192;
    // The longest name the tools accept, in characters as a reader counts them.
    static constexpr int maxNameLength = 40;
    // The time between two changes of the display name.
    static constexpr qint64 nameChangeIntervalMs = 86'400'000;
    // The most of a picked file that is read; a larger file is no picture the tools take.
    static constexpr qint64 maxPickedBytes = 40 * 1024 * 1024;

    explicit CommunityToolsModel(QObject *parent = nullptr);

    const QList<BlockedCommunityProfile> &blocked() const { return m_blocked; }
    const QList<ProfileBadge> &badges() const { return m_badges; }
    const QSet<QString> &awarded() const { return m_awarded; }
    bool busy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    QString pictureBase64() const { return m_picture.value_or(QString()); }
    bool hasPicture() const { return m_picture.has_value(); }

    QVariantList blockedRows() const;
    QVariantList badgeRows() const;
    QStringList awardedIds() const;
    QString errorText() const { return m_error.value_or(QString()); }

    // Mode "blocked" reads the blocked riders one after the other; mode "badges" reads the catalogue
    // and, with a target, the target's badges; other modes read nothing. A failure leaves the list
    // it would have replaced as it was and passes on.
    QCoro::Task<> load(QString mode, std::optional<QString> target);
    // Starts `work` unless a unit of work runs already (then it is dropped, not queued).
    void run(Work work);
    // Releases the block on the server, then drops the row.
    QCoro::Task<> unblock(QString id);

    // The badge picture of an image file's bytes: the whole image stretched to 192 x 192, as PNG.
    // Throws the tools' "could not load image" error when the bytes are no image.
    static QByteArray renderBadgePicture(const QByteArray &imageData);
    // A name of 1 to 40 characters once white space at both ends is ignored.
    Q_INVOKABLE static bool isValidName(const QString &name);
    // Why a name is too long to be saved ("Höchstens 40 Zeichen."); empty for any other name.
    Q_INVOKABLE static QString nameLengthProblem(const QString &name);
    // When `user` (a rider document's fields; empty for none) may change the display name again, in
    // ms since 1970: the last change plus 24 hours, or 24 hours after 1970 without one.
    Q_INVOKABLE static qint64 nextNameChangeMs(const QVariantMap &user);
    // Whether that moment has come on the platform's clock.
    Q_INVOKABLE static bool nameChangeAllowed(const QVariantMap &user);
    // "Wieder änderbar: " and the moment in the device's date and time format, while it lies ahead;
    // empty once the name may change.
    Q_INVOKABLE static QString nextNameChangeText(const QVariantMap &user);
    // The text the name field starts with: the display name, else the username, else nothing.
    Q_INVOKABLE static QString initialName(const QString &mode, const QVariantMap &user);

    // For the screen: each a unit of work of run().
    Q_INVOKABLE void start(const QString &mode, const QString &target);
    Q_INVOKABLE void saveName(const QString &draft);
    Q_INVOKABLE void startUnblock(const QString &id);
    Q_INVOKABLE void toggleBadge(const QString &target, const QString &badgeId);
    Q_INVOKABLE void createBadge(const QString &name);
    Q_INVOKABLE void renderPicture(const QUrl &file);

Q_SIGNALS:
    void blockedChanged();
    void badgesChanged();
    void awardedChanged();
    void busyChanged();
    void errorChanged();
    void pictureChanged();
    // The display name was saved: the screen closes.
    void nameSaved();
    // A badge was created: the screen empties the name field.
    void badgeCreated();

private:
    using Self = QPointer<CommunityToolsModel>;

    static QCoro::Task<> runOn(Self self, Work work);
    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    void setPicture(std::optional<QString> picture);

    QList<BlockedCommunityProfile> m_blocked;
    QList<ProfileBadge> m_badges;
    QSet<QString> m_awarded;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<QString> m_picture;
};
