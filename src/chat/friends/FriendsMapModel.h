#pragma once

#include "FriendsManageModel.h"
#include "location/PositionWait.h"

#include "core/Clock.h"
#include "sensors/LocationFix.h"

#include "map/MapGeometry.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <coroutine>
#include <list>
#include <optional>

// One friend's last shared position.
struct FriendPin
{
    QString id;      // the friend's uid; a fresh random UUID when the server sent none
    QString username;
    double latitude = 0;
    double longitude = 0;
    double capturedAt = 0; // milliseconds since 1970; 0 when unknown

    QVariantMap toVariantMap() const;
};

// The visible pins of a "getFriendLocations" answer: empty unless "friends" is a list of
// dictionaries only; an entry without numeric "latitude" and "longitude" is left out.
QList<FriendPin> friendPins(const QVariant &friends);
// The region that shows every pin: centred on their extremes, each span 1.6 times their range and
// at least 0.02°; none without pins (the map then keeps its region). No wrap-around at 180°.
std::optional<MapRegion> friendsRegion(const QList<FriendPin> &pins);

// The friends map's state and server calls: the positions friends share now, the number of confirmed
// friends, the rider's own share (started with one position fix for a chosen time, refreshed every
// 30 s while the map is shown, ended early on request) and the map's region. The server keeps the
// share and its end; nothing is stored on the device. Main thread only.
class FriendsMapModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The friends whose shared position is visible now, in the server's order: maps with "id",
    // "username", "latitude", "longitude", "capturedAt"; empty when none shares.
    Q_PROPERTY(QVariantList friends READ friendsData NOTIFY friendsChanged)
    // Confirmed friends as the server counts them; 0 when none (or before the first answer).
    Q_PROPERTY(int friendCount READ friendCount NOTIFY friendCountChanged)
    // End of the rider's own share, milliseconds since 1970; 0 when not sharing.
    Q_PROPERTY(double myExpiresAt READ myExpiresAt NOTIFY myExpiresAtChanged)
    // The own share runs now (its end lies ahead on the clock); turns false by itself at the end.
    Q_PROPERTY(bool sharing READ sharing NOTIFY sharingChanged)
    // "Visible until" time of the own share in the device's short time style; empty when not sharing.
    Q_PROPERTY(QString expiresText READ expiresText NOTIFY myExpiresAtChanged)
    // A start or stop runs.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The last failure's text; empty when there is none.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    // What the map shows: "latitude", "longitude" (centre), "latitudeSpan", "longitudeSpan" in degrees.
    Q_PROPERTY(QVariantMap region READ regionData NOTIFY regionChanged)
    // Milliseconds since 1970, advanced every second while the map is shown, so ages count up.
    Q_PROPERTY(double now READ now NOTIFY nowChanged)
    // The friends card shown with the map; null for none. The screen says "no confirmed friends"
    // from `friendCount`, so whenever the card's relations change (a request accepted, a friend
    // removed) the count takes the card's confirmed friends at once and the map reloads: the two
    // never tell the rider different things until the next refresh.
    Q_PROPERTY(FriendsManageModel *relations READ relations WRITE setRelations NOTIFY relationsChanged)

public:
    static constexpr qint64 refreshIntervalMs = 30'000;
    static constexpr qint64 permissionWaitMs = 1'500;
    // The map's region before any friend is placed: Germany.
    static constexpr MapRegion startRegion{51.1, 10.4, 8, 8};

    explicit FriendsMapModel(QObject *parent = nullptr);
    ~FriendsMapModel() override;

    // Starts the refresh cycle: load and fit at once, then 30 s after each pass a position update and a load.
    Q_INVOKABLE void appear();
    // Ends the refresh cycle after one last update and load.
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void startSharing(int durationMinutes);
    Q_INVOKABLE void stopSharing();
    // How long ago a position was taken ("vor 5 Min." / "5 min ago"), from `now`.
    Q_INVOKABLE QString ageText(double capturedAt) const;

    // "getFriendLocations": replaces the pins, the friend count and the own share's end. A failure
    // ends in `message`; the old state stays.
    QCoro::Task<> load();
    // Takes one fix and starts the own share for that many minutes ("shareFriendLocation"), then loads.
    QCoro::Task<> start(int durationMinutes);
    // While sharing, sends one fresh position ("shareFriendLocation" with "location" alone); silent.
    QCoro::Task<> update();
    // Ends the own share ("stopFriendLocation"), then loads.
    QCoro::Task<> stop();

    QVariantList friendsData() const;
    const QList<FriendPin> &pins() const { return m_friends; }
    int friendCount() const { return m_friendCount; }
    double myExpiresAt() const { return m_myExpiresAt; }
    bool sharing() const;
    QString expiresText() const;
    bool busy() const { return m_busy; }
    QString message() const { return m_message; }
    QVariantMap regionData() const;
    const MapRegion &region() const { return m_region; }
    double now() const { return double(m_now); }
    FriendsManageModel *relations() const { return m_relations; }
    void setRelations(FriendsManageModel *relations);

Q_SIGNALS:
    void friendsChanged();
    void friendCountChanged();
    void myExpiresAtChanged();
    void sharingChanged();
    void busyChanged();
    void messageChanged();
    void regionChanged();
    void nowChanged();
    void relationsChanged();

private:
    // Callers pausing after the permission prompt, each resumed once: by its timer, or by the
    // destructor (so that no pause outlives the model).
    struct PermissionPause
    {
        std::coroutine_handle<> waiter;
        TimerHandle timer;
    };

    bool alive() const { return !m_destroying; }
    void setFriends(QList<FriendPin> friends);
    void setFriendCount(int count);
    void setMyExpiresAt(double expiresAt);
    void setBusy(bool busy);
    void setMessage(const QString &message);
    void fit();
    void tick();
    QCoro::Task<std::optional<LocationFix>> currentLocation();
    void endPause(std::list<PermissionPause>::iterator pause);
    // The refresh cycle: a load and a fit, then every 30 s an update and a load while shown.
    static QCoro::Task<> firstPass(QPointer<FriendsMapModel> self);
    static QCoro::Task<> refreshPass(QPointer<FriendsMapModel> self);
    void scheduleRefresh();
    // The last update of a share after the map is gone: needs nothing of the model.
    static QCoro::Task<> farewellUpdate(double expiresAt);

    QPointer<FriendsManageModel> m_relations;
    QMetaObject::Connection m_relationsConnection;
    QList<FriendPin> m_friends;
    int m_friendCount = 0;
    double m_myExpiresAt = 0;
    bool m_busy = false;
    QString m_message;
    MapRegion m_region = startRegion;
    qint64 m_now = 0;
    bool m_wasSharing = false;
    // A load has answered since the model was made.
    bool m_answered = false;
    bool m_destroying = false;
    // The refresh cycle was ended and its last update has not gone out yet.
    bool m_leaving = false;
    bool m_shown = false;
    std::list<PermissionPause> m_pauses;
    TimerHandle m_ticker;
    TimerHandle m_refresh;
    TimerHandle m_expiry;
    PositionWait m_positions{LocationAccuracy::HundredMeters};
};
