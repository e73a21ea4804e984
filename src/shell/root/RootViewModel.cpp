/*
 * Turns changes of the session, the ride monitor and the routers into what the root view shows.
 * The gate, the sheet and the covers are computed from those shared objects at each read, so the
 * connections made in the constructor mainly pass change signals on. The selected tab, the splash
 * flag, the uid and the last announced gate are kept here. A session change updates the gate first
 * and, when the uid differs, restarts the start task once start() has run.
 */
#include "RootViewModel.h"

#include "ContentLinkRouter.h"
#include "SharedLink.h"
#include "UpdateNoticeViewModel.h"

#include "engine/OfflineRelay.h"
#include "engine/ReceivedSafetyRouter.h"
#include "engine/RideSafetyMonitor.h"
#include "engine/SafetyNotificationRouter.h"

#include "session/AuthViewModel.h"
#include "session/LegalConsentViewModel.h"

#include "Platform.h"
#include "core/FirstFrameGate.h"
#include "device/Settings.h"
#include "media/VideoPlayback.h"

namespace {

AuthViewModel &session()
{
    return Platform::current().shared<AuthViewModel>();
}

ReceivedSafetyRouter &receivedSafety()
{
    return Platform::current().shared<ReceivedSafetyRouter>();
}

} // namespace

RootViewModel::RootViewModel(QObject *parent)
    : QObject(parent),
      m_updateNotice(new UpdateNoticeViewModel(this)),
      m_legalConsent(new LegalConsentViewModel(this)),
      m_unopenedLink(new UnopenedLinkNotice(this))
{
    AuthViewModel &auth = session();
    connect(&auth, &AuthViewModel::currentUserChanged, this, &RootViewModel::onSessionChanged);
    connect(&auth, &AuthViewModel::isCheckingSessionChanged, this, &RootViewModel::updateGate);
    connect(&auth, &AuthViewModel::needsEmailVerificationChanged, this, &RootViewModel::updateGate);

    // showsUpdateRequired combines four inputs, and a change of any must raise its signal or QML
    // keeps a stale value. These two cover the notice; the countdown and the session raise it in
    // their own handlers.
    connect(m_updateNotice, &UpdateNoticeViewModel::mustUpdateChanged, this, &RootViewModel::showsUpdateRequiredChanged);
    connect(m_updateNotice, &UpdateNoticeViewModel::noticeChanged, this, &RootViewModel::showsUpdateRequiredChanged);

    RideSafetyMonitor &monitor = RideSafetyMonitor::shared();
    // One change moves two layers: a countdown that starts raises its cover and takes the update
    // screen away.
    connect(&monitor, &RideSafetyMonitor::countdownEndsAtChanged, this, [this] {
        Q_EMIT showsCountdownChanged();
        Q_EMIT showsUpdateRequiredChanged();
    });
    connect(&monitor, &RideSafetyMonitor::countdownIsFallChanged, this, &RootViewModel::countdownIsFallChanged);
    connect(&monitor, &RideSafetyMonitor::rideActiveChanged, this, &RootViewModel::rideActiveChanged);
    connect(&receivedSafety(), &ReceivedSafetyRouter::incidentIdChanged, this,
            &RootViewModel::showsReceivedAlertChanged);

    // Requests turn into tab changes at once, without animation.
    connect(&ContentLinkRouter::shared(), &ContentLinkRouter::requestChanged, this,
            [this] { setSelectedTab(int(AppTab::Feed)); });
    connect(&SafetyNotificationRouter::shared(), &SafetyNotificationRouter::requestChanged, this,
            [this] {
                // The tab is selected before the signal goes out. With the safety tab already
                // selected this does nothing, but the signal still reports the new tap.
                setSelectedTab(int(AppTab::Safety));
                Q_EMIT safetyRequestChanged();
            });

    // The signals tell only of later changes, so a rider who is already signed in is taken over
    // here.
    if (const std::optional<User> &user = auth.currentUser())
        m_uid = user->uid;
    m_lastGate = currentGate();
}

RootViewModel::~RootViewModel() = default;

bool RootViewModel::signedIn() const
{
    return session().hasCurrentUser();
}

void RootViewModel::setSplashFinished(bool finished)
{
    // The launch animation plays once; nothing brings it back.
    if (m_splashFinished || !finished)
        return;
    // The gate was Splash until now and cannot be afterwards, so updateGate() is sure to emit
    // gateChanged, which is also the signal of splashFinished.
    m_splashFinished = true;
    updateGate();
}

RootGate RootViewModel::currentGate() const
{
    const AuthViewModel &auth = session();
    // The values are matched to RootGateInputs by position; being all bools, two in the wrong
    // order would still compile.
    return decideRootGate({m_splashFinished, auth.isCheckingSession(), auth.needsEmailVerification(),
                             auth.hasCurrentUser()});
}

bool RootViewModel::showsUpdateRequired() const
{
    return UpdateLayer{m_updateNotice->mustUpdate(), signedIn(), RideSafetyMonitor::shared().countdownEndsAt().isValid(),
                       m_updateNotice->hasNotice()}
        .present();
}

bool RootViewModel::showsReceivedAlert() const
{
    // An incident that arrives while nobody is signed in is not lost: onSessionChanged() raises
    // the signal again, and the sheet shows after sign-in.
    return !receivedSafety().incidentId().isEmpty() && signedIn();
}

QString RootViewModel::receivedIncidentId() const
{
    return receivedSafety().incidentId();
}

bool RootViewModel::showsCountdown() const
{
    return RideSafetyMonitor::shared().countdownEndsAt().isValid() && signedIn();
}

QDateTime RootViewModel::countdownEndsAt() const
{
    return RideSafetyMonitor::shared().countdownEndsAt();
}

bool RootViewModel::countdownIsFall() const
{
    return RideSafetyMonitor::shared().countdownIsFall();
}

bool RootViewModel::rideActive() const
{
    return RideSafetyMonitor::shared().rideActive();
}

int RootViewModel::safetyRequest() const
{
    return SafetyNotificationRouter::shared().request();
}

void RootViewModel::setSelectedTab(int tab)
{
    if (m_selectedTab == tab)
        return;
    m_selectedTab = tab;
    Q_EMIT selectedTabChanged();
}

QString RootViewModel::shareHost()
{
    return Platform::current().settings().text(shareHostKey).value_or(defaultShareHost);
}

void RootViewModel::updateGate()
{
    // Inputs can change without moving the gate: a session check that ends during the splash
    // leaves it at Splash, and no signal is sent.
    const RootGate gate = currentGate();
    if (gate == m_lastGate)
        return;
    m_lastGate = gate;
    Q_EMIT gateChanged();
}

void RootViewModel::onSessionChanged()
{
    // Taken before updateGate() overwrites m_lastGate. Rider A replaced directly by B gives Tabs
    // before and after, which stops the local ride below; a sign-out that leads from Tabs to Login
    // does not.
    const bool tabsBefore = m_lastGate == RootGate::Tabs;
    updateGate();
    // These three depend on signedIn(), so they are announced even when the uid stays the same.
    Q_EMIT showsUpdateRequiredChanged();
    Q_EMIT showsReceivedAlertChanged();
    Q_EMIT showsCountdownChanged();

    const std::optional<User> &user = session().currentUser();
    const QString uid = user ? user->uid : QString();
    // A changed record of the same rider ends here, without restarting the start task.
    if (uid == m_uid)
        return;
    m_uid = uid;
    Q_EMIT uidChanged();
    // Another rider on the open tabs: the ride state on the device belonged to the one before.
    if (tabsBefore && m_lastGate == RootGate::Tabs)
        RideSafetyMonitor::shared().stopLocal();
    if (m_started)
        restartStartTask();
    // Serves a rider who signs in after the first frame; one signed in earlier is served by the
    // callback set in start().
    prepareVideos();
}

void RootViewModel::prepareVideos()
{
    // The feed, the tabs' first screen, makes players as soon as the tabs open; what the media
    // backend loads for the first one loads meanwhile, elsewhere. Not before the first frame: the
    // start would wait for it; and not for the sign-in screens, which show no video.
    if (signedIn() && FirstFrameGate::app().isOpen())
        Platform::current().videoPlayers().prepare();
}

void RootViewModel::start()
{
    if (m_started)
        return;
    m_started = true;
    restartStartTask();
    FirstFrameGate::app().whenOpen(this, [this] { prepareVideos(); });
}

void RootViewModel::restartStartTask()
{
    // The task gets a guarded pointer instead of this, as it may resume after the view model is
    // gone.
    m_startTask.restart(
        m_uid, [self = Self(this)](CancellationToken token) { return startWork(self, token); }, [] {});
}

QCoro::Task<> RootViewModel::startWork(Self self, CancellationToken token)
{
    // The relay is refreshed with nobody signed in as well; only the update check needs a rider.
    co_await OfflineRelay::current().refresh();
    // During the wait the view model may have gone, the task may have been cancelled or the rider
    // may have signed out.
    if (!self || token.isCancelled() || !self->signedIn())
        co_return;
    co_await self->m_updateNotice->check();
}

void RootViewModel::sceneBecameActive()
{
    if (signedIn())
        activationWork(Self(this));
}

QCoro::Task<> RootViewModel::activationWork(Self self)
{
    // The coroutine runs at once up to its first wait, called on a living object, so the pointer
    // needs its check only afterwards.
    co_await self->m_updateNotice->check();
    if (!self)
        co_return;
    co_await OfflineRelay::current().refresh();
}

void RootViewModel::openUrl(const QUrl &url)
{
    const std::optional<SharedLink> link = SharedLink::read(url, shareHost());
    if (!link)
        return;
    if (link->target)
        ContentLinkRouter::shared().open(link->target->kind, link->target->id);
    // Selected here as well, because a link without a target makes no router request that would do
    // it.
    setSelectedTab(int(AppTab::Feed));
}

void RootViewModel::tabContentShown()
{
    // Catches a tap counted before this object was connected to the router, such as one that
    // launched the app.
    if (SafetyNotificationRouter::shared().request() >= 1)
        setSelectedTab(int(AppTab::Safety));
}

void RootViewModel::cancelCountdown()
{
    RideSafetyMonitor::shared().cancelAlert();
}

void RootViewModel::closeReceivedAlert()
{
    // The sheet has no flag of its own: it shows while an incident id is set, so clearing the id
    // is what closes it.
    receivedSafety().clearIncident();
}

void RootViewModel::recheckUpdate()
{
    m_updateNotice->startCheck();
}

#include "moc_RootViewModel.cpp"
