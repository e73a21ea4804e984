#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

#include <functional>

// The rider's safety status as the backend last reported it ("getSafetyStatus"), shown by the
// safety screens, with the rider's actions on it run one at a time. Each screen that creates one
// owns it; instances share the device cache, the ride monitor and the offline relay. Main thread.
//
// Every operation survives the model going away while it waits for the server: what belongs to the
// whole process (the cache, the ride monitor, the relay) is still applied, the model's own fields
// are not.
class SafetyViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The status dictionary: the last answer, or the signed-in rider's cached copy until then;
    // empty when there is neither.
    Q_PROPERTY(QVariantMap safety READ safety NOTIFY safetyChanged)
    // The same dictionary, from which the legal links are read; always assigned with `safety`.
    Q_PROPERTY(QVariantMap postal READ postal NOTIFY safetyChanged)
    // A status stands on the screens: the cached one from the start, or the first answer; also true
    // once the first fetch ended without one (failed, or dropped), so that the screens then show
    // what they have. Until then a screen's layout may still change as the status arrives.
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    // True while an action started through perform() or fallDetection() runs.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The last failure or result text of an action; empty when there is none.
    Q_PROPERTY(QString message READ message WRITE announce NOTIFY messageChanged)
    // The collection at which the next search-index run continues; "shorts" when none is pending.
    Q_PROPERTY(QString searchCollection READ searchCollection NOTIFY searchProgressChanged)
    // The position within that collection; empty to start at its beginning.
    Q_PROPERTY(QString searchCursor READ searchCursor NOTIFY searchProgressChanged)
    // Entries indexed so far by the unfinished rebuild; 0 when none is pending.
    Q_PROPERTY(qint64 searchIndexed READ searchIndexed NOTIFY searchProgressChanged)

public:
    using Action = std::function<QCoro::Task<>()>;

    // The version of the consent text the rider's opt-ins refer to.
    static inline const QString consentVersion = QStringLiteral("safety-de-v2");
    // One search-index run makes at most this many calls before it asks to be run again.
    static constexpr int rebuildCallLimit = 100;

    // Restores the signed-in rider's cached status; starts no network work.
    explicit SafetyViewModel(QObject *parent = nullptr);

    QVariantMap safety() const { return m_safety; }
    QVariantMap postal() const { return m_postal; }
    bool busy() const { return m_busy; }
    bool loaded() const { return m_loaded; }
    QString message() const { return m_message; }
    QString searchCollection() const { return m_searchCollection; }
    QString searchCursor() const { return m_searchCursor; }
    qint64 searchIndexed() const { return m_searchIndexed; }

    // The one way the safety features (and a few screens elsewhere) reach the backend's server
    // functions: calls `name` with `payload` on the installed platform's functions client (region
    // "europe-west3"). Returns the answer when it is a dictionary, otherwise (none, a list, a number,
    // a text) an empty dictionary. A failure is thrown unchanged: no retry, no translation. Main
    // thread only; it needs no instance, so objects that only call functions keep none.
    static QCoro::Task<QVariantMap> call(QString name, QVariantMap payload);

    // Runs `action` with `busy` on. While busy, the action is dropped unrun and nothing is reported.
    // A failure of the action becomes `message`; it never escapes.
    QCoro::Task<> perform(Action action);
    // Reloads the status inside perform().
    QCoro::Task<> refresh();
    // Reloads the status and hands it to the cache, the offline relay and the ride monitor; throws
    // the server's error and then changes nothing. An answer that arrives after another rider
    // signed in belongs to nobody here any more and is dropped.
    QCoro::Task<> refreshNow();
    QCoro::Task<> invite(QString email);
    QCoro::Task<> remove(QString contactId);
    // The rider's opt-in to learning rides.
    QCoro::Task<> autoOptIn(bool optIn);
    // The rider's fall-detection opt-in. Switching off takes effect on the device at once, before
    // and whatever the server says; switching on waits for the server's status.
    QCoro::Task<> fallDetection(bool enabled);
    // Rebuilds the feed search index, continuing where the last unfinished run stopped.
    QCoro::Task<> rebuildSearch();

    // For the screens: the actions above, started without waiting for them.
    Q_INVOKABLE void startRefresh() { refresh(); }
    Q_INVOKABLE void startInvite(const QString &email) { invite(email); }
    Q_INVOKABLE void startRemove(const QString &contactId) { remove(contactId); }
    Q_INVOKABLE void startAutoOptIn(bool optIn) { autoOptIn(optIn); }
    Q_INVOKABLE void startFallDetection(bool enabled) { fallDetection(enabled); }
    Q_INVOKABLE void startRebuildSearch() { rebuildSearch(); }
    // Clears the message once the screen has shown it.
    Q_INVOKABLE void clearMessage() { setMessage(QString()); }
    // A result for the screens to show, such as a sent invitation.
    void announce(const QString &text) { setMessage(text); }

Q_SIGNALS:
    void safetyChanged();
    void busyChanged();
    void loadedChanged();
    void messageChanged();
    void searchProgressChanged();

private:
    using Self = QPointer<SafetyViewModel>;

    static QCoro::Task<> performOn(Self self, Action action);
    static QCoro::Task<> refreshOn(Self self);
    // refreshOn(), after which the model counts as loaded however the fetch ended.
    static QCoro::Task<> refreshMarkingLoaded(Self self);
    static QCoro::Task<> callThenRefresh(Self self, QString name, QVariantMap payload);
    static QCoro::Task<> fallDetectionOn(Self self, bool enabled);
    static QCoro::Task<> rebuildOn(Self self);

    void setStatus(const QVariantMap &status);
    void setBusy(bool busy);
    void setLoaded();
    void setMessage(const QString &message);
    void setSearchProgress(QString collection, QString cursor, qint64 indexed);

    QVariantMap m_postal;
    QVariantMap m_safety;
    bool m_busy = false;
    bool m_loaded = false;
    QString m_message;
    QString m_searchCollection = QStringLiteral("shorts");
    QString m_searchCursor;
    qint64 m_searchIndexed = 0;
};
