#pragma once

#include "friends/FriendRecords.h"
#include "grid/ProfileMediaGridModel.h"

#include "data/records/Post.h"
#include "data/records/ShortVideo.h"
#include "session/User.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>

// The state of another rider's profile screen, and its actions: the rider's record, short videos and
// posts, and the signed-in rider's relation to them (follow, block, friendship). One instance per
// opened profile; nothing is kept on the device. Every outcome reaches the published fields, never an
// exception. Main thread only.
class UserProfileViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The rider shown; set once, before the first load (later changes are ignored).
    Q_PROPERTY(QString uid READ uid WRITE setUid NOTIFY uidChanged)
    // True from creation until the record read of a load has ended.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    // The description of a failed record read; empty when the last read did not fail.
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadingChanged)
    // A record is loaded (false before the first read and when the rider has no document).
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY userChanged)
    // The record's fields; empty / 0 / false without a record.
    Q_PROPERTY(QString username READ username NOTIFY userChanged)
    Q_PROPERTY(bool isVerified READ isVerified NOTIFY userChanged)
    Q_PROPERTY(qint64 greenBadgeUntilEpochMillis READ greenBadgeUntilEpochMillis NOTIFY userChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY userChanged)
    // The banner's address only when it is a web address; empty otherwise (no banner is drawn).
    Q_PROPERTY(QString bannerUrl READ bannerUrl NOTIFY userChanged)
    Q_PROPERTY(QString bio READ bio NOTIFY userChanged)
    // The community badges, in stored order: maps of "id", "name", "imageUrl".
    Q_PROPERTY(QVariantList badges READ badges NOTIFY userChanged)
    // The vehicle categories' raw values, in stored order.
    Q_PROPERTY(QStringList vehicleCategories READ vehicleCategories NOTIFY userChanged)
    Q_PROPERTY(qint64 followerCount READ followerCount NOTIFY userChanged)
    Q_PROPERTY(qint64 followingCount READ followingCount NOTIFY userChanged)
    // The likes of the loaded short videos and posts together.
    Q_PROPERTY(qint64 likeTotal READ likeTotal NOTIFY contentChanged)
    // The media grid of the loaded short videos and posts (another rider's: no pinning).
    Q_PROPERTY(ProfileMediaGridModel *media READ media CONSTANT)
    Q_PROPERTY(bool isFollowing READ isFollowing NOTIFY relationChanged)
    Q_PROPERTY(bool isBlocked READ isBlocked NOTIFY relationChanged)
    // The friendship: "NONE", "REQUESTED", "INCOMING" or "FRIENDS".
    Q_PROPERTY(QString friendState READ friendStateText NOTIFY relationChanged)
    // The shown rider is the signed-in one (as of the last load).
    Q_PROPERTY(bool isOwnProfile READ isOwnProfile NOTIFY viewerChanged)
    // A rider is signed in (as of the last load).
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY viewerChanged)
    // The short message to show; the toast clears it. Empty when none.
    Q_PROPERTY(QString toast READ toast WRITE setToast NOTIFY toastChanged)

public:
    explicit UserProfileViewModel(QObject *parent = nullptr);
    ~UserProfileViewModel() override;

    QString uid() const { return m_uid; }
    void setUid(const QString &uid);
    bool isLoading() const { return m_isLoading; }
    QString loadError() const { return m_loadError.value_or(QString()); }
    const std::optional<QString> &loadErrorValue() const { return m_loadError; }
    const std::optional<User> &user() const { return m_user; }
    bool hasUser() const { return m_user.has_value(); }
    QString username() const;
    bool isVerified() const;
    qint64 greenBadgeUntilEpochMillis() const;
    QString avatarUrl() const;
    QString bannerUrl() const;
    QString bio() const;
    QVariantList badges() const;
    QStringList vehicleCategories() const;
    qint64 followerCount() const;
    qint64 followingCount() const;
    qint64 likeTotal() const;
    const QList<ShortVideo> &shorts() const { return m_shorts; }
    const QList<Post> &posts() const { return m_posts; }
    ProfileMediaGridModel *media() const { return m_media; }
    bool isFollowing() const { return m_isFollowing; }
    bool isBlocked() const { return m_isBlocked; }
    FriendState friendState() const { return m_friendState; }
    QString friendStateText() const { return rawValue(m_friendState); }
    bool isOwnProfile() const { return m_viewerUid && *m_viewerUid == m_uid; }
    bool signedIn() const { return m_viewerUid.has_value(); }
    QString toast() const { return m_toast.value_or(QString()); }
    const std::optional<QString> &toastValue() const { return m_toast; }
    void setToast(const QString &toast);

    // The operations; each ends with its outcome in the published fields.
    QCoro::Task<> load();
    QCoro::Task<> friendAction();
    QCoro::Task<> declineFriendRequest();
    QCoro::Task<> toggleFollow();
    QCoro::Task<> toggleBlock();
    QCoro::Task<> reportProfile();

    // The same, started from the screen.
    Q_INVOKABLE void startLoad();
    Q_INVOKABLE void startFriendAction();
    Q_INVOKABLE void startDeclineFriendRequest();
    Q_INVOKABLE void startToggleFollow();
    Q_INVOKABLE void startToggleBlock();
    Q_INVOKABLE void startReportProfile();

Q_SIGNALS:
    void uidChanged();
    void loadingChanged();
    void userChanged();
    void contentChanged();
    void relationChanged();
    void viewerChanged();
    void toastChanged();

private:
    using Self = QPointer<UserProfileViewModel>;

    static QCoro::Task<> runLoad(Self self, QString uid);
    static QCoro::Task<> runFriendCall(Self self, QCoro::Task<FriendState> call);
    static QCoro::Task<> runToggleFollow(Self self, QString uid, bool wasFollowing);
    static QCoro::Task<> runToggleBlock(Self self, QString uid, bool wasBlocked);
    static QCoro::Task<> runReport(Self self, QString uid);

    void setLoading(bool loading, std::optional<QString> error);
    void setUser(std::optional<User> user);
    void setContent(QList<ShortVideo> shorts, QList<Post> posts);
    void setRelation(bool following, bool blocked, FriendState friendState);
    void setToastValue(std::optional<QString> toast);

    QString m_uid;
    std::optional<User> m_user;
    bool m_isLoading = true;
    std::optional<QString> m_loadError;
    QList<ShortVideo> m_shorts;
    QList<Post> m_posts;
    ProfileMediaGridModel *m_media = nullptr;
    bool m_isFollowing = false;
    bool m_isBlocked = false;
    FriendState m_friendState = FriendState::none;
    std::optional<QString> m_viewerUid;
    std::optional<QString> m_toast;
};
