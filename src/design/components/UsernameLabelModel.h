#pragma once

#include "core/Clock.h"
#include "backend/database/ListenerRegistration.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <optional>

struct DocumentSnapshot;

// What the live name label shows: the caller's values until the rider's document "users/{uid}"
// answers, then the stored name and marks. While `active` (the label is on screen) and `uid` is set
// it keeps one snapshot listener on that document, and a timer on the Clock that hides the green
// mark at its end. Both go away when the label leaves the screen or is destroyed.
class UsernameLabelModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    // The caller's values. An empty `displayName` counts as none; an empty `uid` means no listener.
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY inputsChanged)
    Q_PROPERTY(bool isVerified READ isVerified WRITE setIsVerified NOTIFY inputsChanged)
    // Put before the username when the name line shows it without a handle line ("" or "@").
    Q_PROPERTY(QString prefix READ prefix WRITE setPrefix NOTIFY inputsChanged)
    Q_PROPERTY(QString uid READ uid WRITE setUid NOTIFY inputsChanged)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY inputsChanged)
    Q_PROPERTY(bool showHandle READ showHandle WRITE setShowHandle NOTIFY inputsChanged)
    // End of the green mark in milliseconds since 1970; 0 for none.
    Q_PROPERTY(qint64 greenBadgeUntilEpochMillis READ greenBadgeUntilEpochMillis WRITE setGreenBadgeUntilEpochMillis
                   NOTIFY inputsChanged)
    // True while the label is on screen; false detaches the listener and stops the green timer.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

    // The first line, shown as written; may be blank.
    Q_PROPERTY(QString nameText READ nameText NOTIFY displayChanged)
    // The handle of the second line without its "@"; empty when there is no second line.
    Q_PROPERTY(QString handleText READ handleText NOTIFY displayChanged)
    Q_PROPERTY(bool showsHandleLine READ showsHandleLine NOTIFY displayChanged)
    Q_PROPERTY(bool showsVerified READ showsVerified NOTIFY displayChanged)
    Q_PROPERTY(bool showsGreen READ showsGreen NOTIFY displayChanged)
    // Whether a listener on "users/{uid}" is attached now.
    Q_PROPERTY(bool listening READ listening NOTIFY listeningChanged)

public:
    // The longest single wait of the green timer; later ends are reached in several waits.
    static constexpr qint64 maxGreenWaitMs = 86'400'000;

    explicit UsernameLabelModel(QObject *parent = nullptr);
    ~UsernameLabelModel() override;

    QString username() const { return m_username; }
    void setUsername(const QString &value);
    bool isVerified() const { return m_isVerified; }
    void setIsVerified(bool value);
    QString prefix() const { return m_prefix; }
    void setPrefix(const QString &value);
    QString uid() const { return m_uid; }
    void setUid(const QString &value);
    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString &value);
    bool showHandle() const { return m_showHandle; }
    void setShowHandle(bool value);
    qint64 greenBadgeUntilEpochMillis() const { return m_greenBadgeUntil; }
    void setGreenBadgeUntilEpochMillis(qint64 value);
    bool active() const { return m_active; }
    void setActive(bool value);

    QString nameText() const;
    QString handleText() const;
    bool showsHandleLine() const;
    bool showsVerified() const;
    bool showsGreen() const;
    bool listening() const { return m_listener.isActive(); }

    void classBegin() override;
    void componentComplete() override;

Q_SIGNALS:
    void inputsChanged();
    void activeChanged();
    void displayChanged();
    void listeningChanged();

private:
    // The handle (only with showHandle), or none when it is blank.
    std::optional<QString> handle() const;
    double greenEnd() const;
    void inputChanged();
    void attachListener();
    void detachListener();
    void apply(const DocumentSnapshot &snapshot);
    void restartGreenTimer();

    QString m_username;
    bool m_isVerified = false;
    QString m_prefix;
    QString m_uid;
    QString m_displayName;
    bool m_showHandle = false;
    qint64 m_greenBadgeUntil = 0;
    bool m_active = true;
    // False while QML sets the first values, so the listener is attached once, for all of them.
    bool m_complete = true;

    std::optional<QString> m_liveHandle;
    std::optional<QString> m_liveName;
    std::optional<bool> m_liveVerified;
    std::optional<double> m_greenUntil;
    double m_badgeNow = 0;

    ListenerRegistration m_listener;
    TimerHandle m_greenTimer;
    double m_timedGreenEnd = -1;
};
