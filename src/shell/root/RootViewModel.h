#pragma once

#include "tabs/AppTab.h"
#include "RootGate.h"

#include "links/UnopenedLinkNotice.h"

#include "session/LegalConsentViewModel.h"
#include "update/UpdateNoticeViewModel.h"

#include "core/Cancellation.h"
#include "core/KeyedTask.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <qcorotask.h>

// The root view's decisions: which gate shows, whether the update lock, the received-alert sheet
// and the countdown cover are up, which tab is selected, and the work the root view starts (the
// keyed start task, the work on activation, shared links). The screen binds to it and owns nothing
// but view state. It follows the session, the ride monitor and the routers by itself. Main thread.
class RootViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The launch animation has called back; goes from false to true once.
    Q_PROPERTY(bool splashFinished READ splashFinished WRITE setSplashFinished NOTIFY gateChanged)
    // The screen below the update layer (a RootGate value).
    Q_PROPERTY(int gate READ gate NOTIFY gateChanged)
    // The update-required screen lies over everything.
    Q_PROPERTY(bool showsUpdateRequired READ showsUpdateRequired NOTIFY showsUpdateRequiredChanged)
    // The received-alert sheet is up, for `receivedIncidentId`.
    Q_PROPERTY(bool showsReceivedAlert READ showsReceivedAlert NOTIFY showsReceivedAlertChanged)
    // The incident of the received-alert sheet; empty when none.
    Q_PROPERTY(QString receivedIncidentId READ receivedIncidentId NOTIFY showsReceivedAlertChanged)
    // The SOS countdown cover is up.
    Q_PROPERTY(bool showsCountdown READ showsCountdown NOTIFY showsCountdownChanged)
    // The ride monitor's state as the tab bar, the countdown cover and the ride tab need it: the
    // running countdown's end (invalid when none), whether a fall started it, whether a ride runs.
    Q_PROPERTY(QDateTime countdownEndsAt READ countdownEndsAt NOTIFY showsCountdownChanged)
    Q_PROPERTY(bool countdownIsFall READ countdownIsFall NOTIFY countdownIsFallChanged)
    Q_PROPERTY(bool rideActive READ rideActive NOTIFY rideActiveChanged)
    // How many own-alert notification taps there were; each one rebuilds the ride tab.
    Q_PROPERTY(int safetyRequest READ safetyRequest NOTIFY safetyRequestChanged)
    // The selected tab (an AppTab value); the feed at first.
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    // The signed-in rider's uid; empty while nobody is signed in.
    Q_PROPERTY(QString uid READ uid NOTIFY uidChanged)
    Q_PROPERTY(UpdateNoticeViewModel *updateNotice READ updateNotice CONSTANT)
    Q_PROPERTY(LegalConsentViewModel *legalConsent READ legalConsent CONSTANT)
    // The notice about an outside address the system did not open; over every gate and tab.
    Q_PROPERTY(UnopenedLinkNotice *unopenedLink READ unopenedLink CONSTANT)

public:
    // The device setting that names the host of shared links.
    static inline const QString shareHostKey = QStringLiteral("quillmere.shareLinkHost");
    static inline const QString defaultShareHost = QStringLiteral("quillmere.app");

    explicit RootViewModel(QObject *parent = nullptr);
    ~RootViewModel() override;

    bool splashFinished() const { return m_splashFinished; }
    void setSplashFinished(bool finished);
    int gate() const { return int(currentGate()); }
    RootGate currentGate() const;
    bool showsUpdateRequired() const;
    bool showsReceivedAlert() const;
    QString receivedIncidentId() const;
    bool showsCountdown() const;
    QDateTime countdownEndsAt() const;
    bool countdownIsFall() const;
    bool rideActive() const;
    int safetyRequest() const;
    int selectedTab() const { return m_selectedTab; }
    void setSelectedTab(int tab);
    QString uid() const { return m_uid; }
    UpdateNoticeViewModel *updateNotice() const { return m_updateNotice; }
    LegalConsentViewModel *legalConsent() const { return m_legalConsent; }
    UnopenedLinkNotice *unopenedLink() const { return m_unopenedLink; }

    static QString shareHost();

    // The root view came on screen: runs the keyed start task for the rider signed in now (relay
    // refresh, then the update check when signed in). Later uid changes restart it by themselves.
    Q_INVOKABLE void start();
    // The scene became active: with a rider signed in, checks for updates, then refreshes the relay.
    Q_INVOKABLE void sceneBecameActive();
    // A link delivered to the app: a share link of the share host selects the feed tab and, with
    // exactly a kind and an id, goes to the content router. Anything else is ignored.
    Q_INVOKABLE void openUrl(const QUrl &url);
    // The tab content came on screen: after an own-alert notification tap the safety tab shows.
    Q_INVOKABLE void tabContentShown();
    // The countdown cover's "I am safe".
    Q_INVOKABLE void cancelCountdown();
    // The received-alert sheet closed.
    Q_INVOKABLE void closeReceivedAlert();
    // The update screen's "check again".
    Q_INVOKABLE void recheckUpdate();

Q_SIGNALS:
    void gateChanged();
    void showsUpdateRequiredChanged();
    void showsReceivedAlertChanged();
    void showsCountdownChanged();
    void countdownIsFallChanged();
    void rideActiveChanged();
    void safetyRequestChanged();
    void selectedTabChanged();
    void uidChanged();

private:
    using Self = QPointer<RootViewModel>;
    static QCoro::Task<> startWork(Self self, CancellationToken token);
    static QCoro::Task<> activationWork(Self self);
    void onSessionChanged();
    void updateGate();
    void restartStartTask();
    void prepareVideos();
    bool signedIn() const;

    UpdateNoticeViewModel *m_updateNotice = nullptr;
    LegalConsentViewModel *m_legalConsent = nullptr;
    UnopenedLinkNotice *m_unopenedLink = nullptr;
    bool m_splashFinished = false;
    int m_selectedTab = int(AppTab::Feed);
    QString m_uid;
    bool m_started = false;
    // The gate as last announced, to tell a rider change on the open tabs from a sign-in.
    RootGate m_lastGate = RootGate::Splash;
    KeyedTask<QString, void> m_startTask;
};
