// The session's life: creation, start-up, the live record, the push token and the sign-out paths.
#include "AuthViewModel.h"

#include "AccountBackend.h"
#include "AuthRepositoryError.h"
#include "FcmTokenNotices.h"
#include "SessionHooks.h"

#include "backend/GoogleSignIn.h"
#include "backend/Messaging.h"
#include "text/FeatureText.h"

#include <QJSEngine>
#include <QPointer>

// Carries one rider session from start-up to sign-out and publishes its state as properties that
// screens bind to. Start-up restores a record, asks whether the e-mail is verified, then either
// raises the verification gate or publishes the record and attaches the live listener. Later
// records come through that listener and are vetted first when nothing is published yet.
// Asynchronous steps share the published record, the listener and a session counter, and they look
// again at this state after a wait because a sign-out may have happened meanwhile. The setters at
// the end signal changes to the screens.
AuthViewModel::AuthViewModel() : m_usernameCheckRequestID(QUuid::createUuid())
{
    // Without a configured backend nothing is started. The flag is written directly because nobody
    // can be connected to the signal during construction.
    if (!Platform::current().backend().configured) {
        m_isCheckingSession = false;
        return;
    }
    // The observer comes first, so no notice posted during start-up is missed.
    observeFcmTokenRefresh();
    // The returned task is dropped, but the coroutine keeps running: it starts at once and
    // continues from the event loop after its first wait.
    bootstrap();
}

AuthViewModel::~AuthViewModel() = default;

AuthViewModel *AuthViewModelSingleton::create(QQmlEngine *qmlEngine, QJSEngine *jsEngine)
{
    Q_UNUSED(qmlEngine);
    Q_UNUSED(jsEngine);
    AuthViewModel *session = &Platform::current().shared<AuthViewModel>();
    // Without this the QML engine could delete the object, which C++ code still reaches through
    // the platform.
    QJSEngine::setObjectOwnership(session, QJSEngine::CppOwnership);
    return session;
}

QVariantMap AuthViewModel::currentUserData() const
{
    if (!m_currentUser)
        return {};
    return m_currentUser->asFirestoreData();
}

bool AuthViewModel::isListening() const
{
    // A registration can be held and yet no longer be active, so both are asked.
    return m_userListener && m_userListener->isActive();
}

QCoro::Task<> AuthViewModel::bootstrap()
{
    // Turns null if the object is destroyed during a wait; members may be touched after a co_await
    // only once this has been tested.
    QPointer<AuthViewModel> self(this);
    std::optional<User> user;
    try {
        user = co_await m_repository.restoreCurrentUser();
    } catch (const AuthRepositoryError &error) {
        // A banned account has been signed out: the sign-in screen says why, as a sign-in would.
        if (self && error.kind() == AuthRepositoryError::Kind::accountBanned)
            setErrorMessage(error.description());
    } catch (const std::exception &) {
        // Counts as no record; the listener below publishes the record once it can be read.
    }
    if (!self)
        co_return;
    const bool needsVerification = co_await m_repository.needsEmailVerification();
    if (!self)
        co_return;
    // The check above has reloaded the account: one deleted on the server is signed out by now.
    const std::optional<AuthAccount> account = accountBackend::auth().currentAccount();
    // Told before the gate is decided, so the hooks learn the uid even when the rider still has to
    // verify the address.
    sessionHooks()->sessionKnown(account ? std::optional<QString>(account->uid) : std::nullopt);
    if (needsVerification) {
        setNeedsEmailVerification(true);
        // The restored record is withheld while the gate is open, even if it was read
        // successfully.
        setCurrentUser(std::nullopt);
        setCheckingSession(false);
        co_return;
    }
    // May be empty after a failed read. The listener is still attached if an account is signed in,
    // and its first record then takes the vetting path.
    setCurrentUser(user);
    setCheckingSession(false);
    attachListenerIfNeeded();
    co_await syncFcmTokenIfNeeded();
}

void AuthViewModel::attachListenerIfNeeded()
{
    // Tests whether a registration is held, not whether it is active: removeListener() must run
    // before another can be attached.
    if (!accountBackend::auth().currentAccount() || m_userListener)
        return;
    QPointer<AuthViewModel> self(this);
    m_userListener = m_repository.observeCurrentUser([self](std::optional<User> user) {
        // An empty record is ignored, so the published one stays until a sign-out path clears it.
        if (self && user)
            self->onListenerRecord(std::move(*user));
    });
}

void AuthViewModel::removeListener()
{
    if (m_userListener)
        m_userListener->remove();
    m_userListener.reset();
}

void AuthViewModel::onListenerRecord(User user)
{
    if (m_currentUser) {
        setCurrentUser(std::move(user));
        return;
    }
    // Nothing vetted is published yet (the start-up read failed): the first record goes through
    // the ban check and the role rule before it can reach the tabs.
    vetListenerRecord(std::move(user));
}

QCoro::Task<> AuthViewModel::vetListenerRecord(User user)
{
    QPointer<AuthViewModel> self(this);
    // Taken before the wait. If it is 3 here and a logout raises the counter to 4 meanwhile, the
    // vetted record is dropped below.
    const quint64 generation = m_sessionGeneration;
    // Read now, because the record is moved away in the next statement.
    const bool banned = user.isBanned;
    const std::optional<User> vetted = co_await m_repository.vetRecord(std::move(user));
    if (!self || generation != m_sessionGeneration || !m_userListener)
        co_return;
    if (!vetted) {
        // Raises the counter too, so another record still being vetted for this session is dropped
        // as well.
        endSession();
        if (banned)
            setErrorMessage(AuthRepositoryError(AuthRepositoryError::Kind::accountBanned).description());
        setCurrentUser(std::nullopt);
        Q_EMIT signedOut();
        co_return;
    }
    setCurrentUser(vetted);
    co_await syncFcmTokenIfNeeded();
}

QCoro::Task<> AuthViewModel::syncFcmTokenIfNeeded()
{
    if (!m_currentUser)
        co_return;
    QPointer<AuthViewModel> self(this);
    QString token;
    try {
        token = co_await Platform::current().backend().messaging->token();
    } catch (const std::exception &) {
        co_return;
    }
    if (!self)
        co_return;
    // The rider may have signed out while the token was fetched; saveFcmToken() therefore tests
    // the record again.
    co_await saveFcmToken(token);
}

QCoro::Task<> AuthViewModel::saveFcmToken(QString token)
{
    if (!m_currentUser)
        co_return;
    try {
        // The uid is copied into the call, and no member is used after the wait, so no guard
        // pointer is needed here.
        co_await m_repository.updateFcmToken(m_currentUser->uid, token);
    } catch (const std::exception &) {
        // The next start-up, action or notice tries again.
    }
}

void AuthViewModel::observeFcmTokenRefresh()
{
    auto &notices = Platform::current().shared<FcmTokenNotices>();
    // Having this object as context ends the connection with it. The queued delivery runs the
    // handler from the event loop, not inside the code that posts the notice.
    connect(
        &notices, &FcmTokenNotices::fcmTokenRefreshed, this,
        [this](const QVariantMap &userInfo) {
            const QVariant token = userInfo.value(QStringLiteral("token"));
            if (token.typeId() == QMetaType::QString)
                saveFcmToken(token.toString());
        },
        Qt::QueuedConnection);
}

QCoro::Task<> AuthViewModel::publishRecord(User user)
{
    // Must come first: the token sync does nothing without a record, and the listener's first
    // record would otherwise be vetted again.
    setCurrentUser(std::move(user));
    attachListenerIfNeeded();
    co_await syncFcmTokenIfNeeded();
}

void AuthViewModel::endSession()
{
    // Only the counter and the listener change here; callers clear the published record
    // themselves.
    ++m_sessionGeneration;
    removeListener();
}

void AuthViewModel::logout()
{
    runLogout();
}

void AuthViewModel::logoutFromVerificationGate()
{
    runLogoutFromVerificationGate();
}

void AuthViewModel::cancelGoogleProfileCompletion()
{
    runCancelGoogleProfileCompletion();
}

QCoro::Task<> AuthViewModel::runLogout()
{
    QPointer<AuthViewModel> self(this);
    // First, so that no record arrives while the session is being taken down.
    endSession();
    // The local pointer keeps the hooks alive across the wait.
    const std::shared_ptr<SessionHooks> hooks = sessionHooks();
    // Runs before the sign-out, while the account is still signed in.
    co_await hooks->unregisterPushDevice();
    if (!self)
        co_return;
    accountBackend::signOutQuietly();
    // Counted a second time: a logout that began at 3 is at 4 during the wait and 5 here, so work
    // begun during the wait is outdated too.
    ++m_sessionGeneration;
    setCurrentUser(std::nullopt);
    setErrorMessage({});
    Q_EMIT signedOut();
}

QCoro::Task<> AuthViewModel::runLogoutFromVerificationGate()
{
    QPointer<AuthViewModel> self(this);
    const std::shared_ptr<SessionHooks> hooks = sessionHooks();
    co_await hooks->unregisterPushDevice();
    if (!self)
        co_return;
    accountBackend::signOutQuietly();
    // The counter is raised directly instead of through endSession(): start-up opens this gate
    // without attaching a listener.
    ++m_sessionGeneration;
    setNeedsEmailVerification(false);
    setVerificationMessage({});
    setCurrentUser(std::nullopt);
    Q_EMIT signedOut();
}

QCoro::Task<> AuthViewModel::runCancelGoogleProfileCompletion()
{
    QPointer<AuthViewModel> self(this);
    const std::shared_ptr<SessionHooks> hooks = sessionHooks();
    co_await hooks->unregisterPushDevice();
    if (!self)
        co_return;
    accountBackend::signOutQuietly();
    // The Google sign-in has its own sign-out, separate from that of the backend account.
    Platform::current().backend().googleSignIn->signOut();
    ++m_sessionGeneration;
    setNeedsGoogleProfileCompletion(false);
    setGoogleProfileName({});
    setCurrentUser(std::nullopt);
    Q_EMIT signedOut();
}

void AuthViewModel::setCurrentUser(std::optional<User> user)
{
    // Equal records, including none after none, send no signal, so a listener repeating the same
    // data does not refresh the screens. The other setters work alike, except the toast's.
    if (m_currentUser == user)
        return;
    m_currentUser = std::move(user);
    Q_EMIT currentUserChanged();
}

void AuthViewModel::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void AuthViewModel::setErrorMessage(const QString &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

void AuthViewModel::setCheckingSession(bool checking)
{
    if (m_isCheckingSession == checking)
        return;
    m_isCheckingSession = checking;
    Q_EMIT isCheckingSessionChanged();
}

void AuthViewModel::setDeletingAccount(bool deleting)
{
    if (m_isDeletingAccount == deleting)
        return;
    m_isDeletingAccount = deleting;
    Q_EMIT isDeletingAccountChanged();
}

void AuthViewModel::setToastMessage(const QString &message)
{
    // Set even when equal: the same text twice in a row is two toasts.
    m_toastMessage = message;
    // Clearing an already empty text signals too, so a handler of this signal may write only when
    // there is a text to clear; otherwise it would call itself without end.
    Q_EMIT toastMessageChanged();
}

QString AuthViewModel::accountDeletedNotice()
{
    return featureText(QStringLiteral("Dein Konto wurde gelöscht."), QStringLiteral("Your account has been deleted."));
}

void AuthViewModel::setSignedOutNotice(const QString &notice)
{
    if (m_signedOutNotice == notice)
        return;
    m_signedOutNotice = notice;
    Q_EMIT signedOutNoticeChanged();
}

void AuthViewModel::setNeedsEmailVerification(bool needed)
{
    if (m_needsEmailVerification == needed)
        return;
    m_needsEmailVerification = needed;
    Q_EMIT needsEmailVerificationChanged();
}

void AuthViewModel::setNeedsGoogleProfileCompletion(bool needed)
{
    // Writing false only closes the gate. The account stays signed in, unlike after
    // runCancelGoogleProfileCompletion().
    if (m_needsGoogleProfileCompletion == needed)
        return;
    m_needsGoogleProfileCompletion = needed;
    Q_EMIT needsGoogleProfileCompletionChanged();
}

void AuthViewModel::setGoogleProfileName(const QString &name)
{
    if (m_googleProfileName == name)
        return;
    m_googleProfileName = name;
    Q_EMIT googleProfileNameChanged();
}

void AuthViewModel::setUsernameAvailability(UsernameAvailability availability)
{
    if (m_usernameAvailability == availability)
        return;
    m_usernameAvailability = availability;
    Q_EMIT usernameAvailabilityChanged();
}

void AuthViewModel::setVerificationMessage(const QString &message)
{
    if (m_verificationMessage == message)
        return;
    m_verificationMessage = message;
    Q_EMIT verificationMessageChanged();
}

void AuthViewModel::setPasswordResetMessage(const QString &message)
{
    if (m_passwordResetMessage == message)
        return;
    m_passwordResetMessage = message;
    Q_EMIT passwordResetMessageChanged();
}

#include "moc_AuthViewModel.cpp"
