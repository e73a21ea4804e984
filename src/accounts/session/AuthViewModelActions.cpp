// The account actions of the session: registration, sign-in, Google completion, verification,
// password reset, the username check, the rider's own fields and the deletion.
#include "AuthViewModel.h"

#include "AccountBackend.h"
#include "SessionHooks.h"
#include "UsernameRules.h"

#include "backend/GoogleSignIn.h"
#include "core/Clock.h"
#include "text/FeatureText.h"

#include <QPointer>

namespace {

// Values that fromRawValue does not recognise are dropped without a message, while order and
// duplicates stay as given. Three strings with one unknown among them give two categories, and a
// list of unknown strings gives an empty list.
QList<VehicleCategory> categoriesFromRaw(const QStringList &rawValues)
{
    QList<VehicleCategory> categories;
    for (const QString &raw : rawValues) {
        if (const std::optional<VehicleCategory> category = VehicleCategory::fromRawValue(raw))
            categories.append(*category);
    }
    return categories;
}

} // namespace

// Packs the repository call into a callable and leaves the rest to enterSession, so that
// registration and login share one handling of loading, errors and verification. The arguments are
// taken and captured by value, because they must outlive the caller's strings while the coroutine
// is suspended.
QCoro::Task<> AuthViewModel::registerAccount(QString email, QString password, QString username,
                                             qint64 birthDateEpochDay, QList<VehicleCategory> vehicleCategories)
{
    // g++ 12 destroys a lambda temporary inside a co_await expression twice: name it.
    std::function<QCoro::Task<User>()> signIn = [this, email, password, username, birthDateEpochDay,
                                                 vehicleCategories] {
        return m_repository.registerAccount(email, password, username, birthDateEpochDay, vehicleCategories);
    };
    co_await enterSession(std::move(signIn));
}

QCoro::Task<> AuthViewModel::login(QString email, QString password)
{
    std::function<QCoro::Task<User>()> signIn = [this, email, password] { return m_repository.login(email, password); };
    co_await enterSession(std::move(signIn));
}

// Runs the given sign-in and ends in one of three ways: a failure sets the error text, an
// unconfirmed address raises the verification flag without publishing a record, and otherwise the
// record goes to publishRecord. The callable is a by-value parameter, so its captures live in this
// coroutine's frame until the sign-in is over.
QCoro::Task<> AuthViewModel::enterSession(std::function<QCoro::Task<User>()> signIn)
{
    // The view model may be destroyed while the coroutine is suspended. QPointer then turns null,
    // so it has to be tested after an await before members are touched; the other coroutines here
    // follow the same pattern.
    QPointer<AuthViewModel> self(this);
    setLoading(true);
    setErrorMessage({});
    std::optional<User> user;
    try {
        user = co_await signIn();
    } catch (...) {
        // The text is built inside the handler, since std::current_exception() yields the
        // exception only while it is being handled.
        const QString text = describeFailure(std::current_exception());
        if (self) {
            setErrorMessage(text);
            setLoading(false);
        }
        co_return;
    }
    if (!self)
        co_return;
    const bool needsVerification = co_await m_repository.needsEmailVerification();
    if (!self)
        co_return;
    // The record returned by the sign-in is dropped on this path. checkEmailVerifiedAndContinue
    // reads it again once the address is confirmed.
    if (needsVerification) {
        setNeedsEmailVerification(true);
        setLoading(false);
        co_return;
    }
    // The optional holds a value here: signIn either returned a user or left through the handler
    // above.
    co_await publishRecord(*user);
    if (self)
        setLoading(false);
}

// Does the checks that need no waiting, then starts the coroutine. A second tap is ignored while
// m_isLoading is set, and loading is switched on before anything asynchronous begins. An empty
// client ID ends here with a message, so the Google sign-in is not started without one.
void AuthViewModel::signInWithGoogle()
{
    if (m_isLoading)
        return;
    setLoading(true);
    setErrorMessage({});
    const QString clientId = Platform::current().backend().googleClientId;
    if (clientId.isEmpty()) {
        setLoading(false);
        setErrorMessage(featureText(
            QStringLiteral("Google-Anmeldung ist noch nicht konfiguriert. Prüfe die iOS-OAuth-Daten in "
                           "GoogleService-Info.plist."),
            QStringLiteral("Google sign-in is not configured yet. Check the iOS OAuth data in GoogleService-Info.plist.")));
        return;
    }
    // The returned task is dropped on purpose: a QCoro task starts running at the call and goes on
    // after its task object is gone. The start functions at the end rely on the same behaviour.
    runSignInWithGoogle();
}

// Signs in twice in a row: first with Google, which yields the tokens, then at the repository with
// a credential made from them. Each step has its own handler, and both report through the error
// message and switch loading off. Unlike enterSession, this path does not ask whether the e-mail
// address needs verification.
QCoro::Task<> AuthViewModel::runSignInWithGoogle()
{
    QPointer<AuthViewModel> self(this);
    GoogleUser googleUser;
    try {
        googleUser = co_await Platform::current().backend().googleSignIn->signIn(
            Platform::current().backend().googleClientId);
    } catch (...) {
        const QString text = describeFailure(std::current_exception());
        if (self) {
            setErrorMessage(text);
            setLoading(false);
        }
        co_return;
    }
    if (!self)
        co_return;
    // A sign-in that returns without an ID token counts as a failure, because the credential for
    // the repository is built from that token.
    if (googleUser.idToken.isEmpty()) {
        setErrorMessage(featureText(QStringLiteral("Google hat kein Anmeldetoken geliefert. Bitte versuche es erneut."),
                                    QStringLiteral("Google did not return a sign-in token. Please try again.")));
        setLoading(false);
        co_return;
    }
    std::optional<User> user;
    try {
        user = co_await m_repository.login(AuthCredential::google(googleUser.idToken, googleUser.accessToken));
    } catch (...) {
        const QString text = describeFailure(std::current_exception());
        if (self) {
            setErrorMessage(text);
            setLoading(false);
        }
        co_return;
    }
    if (!self)
        co_return;
    // An empty result is not an error: the sign-in went through, but there is no user record yet.
    // The name from Google is kept and the completion flag raised, and completeGoogleProfile
    // carries on from there.
    if (!user) {
        setGoogleProfileName(googleUser.profileName);
        setNeedsGoogleProfileCompletion(true);
        setLoading(false);
        co_return;
    }
    co_await publishRecord(*user);
    if (self)
        setLoading(false);
}

// Second half of a Google sign-in that found no user record. On failure the completion flag is
// left untouched, so the rider stays at that step with an error text and can submit again.
QCoro::Task<> AuthViewModel::completeGoogleProfile(QString username, qint64 birthDateEpochDay,
                                                   QList<VehicleCategory> vehicleCategories)
{
    QPointer<AuthViewModel> self(this);
    setLoading(true);
    setErrorMessage({});
    std::optional<User> user;
    try {
        user = co_await m_repository.completeGoogleRegistration(username, birthDateEpochDay, vehicleCategories);
    } catch (...) {
        const QString text = describeFailure(std::current_exception());
        if (self) {
            setErrorMessage(text);
            setLoading(false);
        }
        co_return;
    }
    if (!self)
        co_return;
    // The record is set before the completion flag is cleared, so there is no moment in which the
    // profile counts as complete while the user is still the old value. The listener and the push
    // token follow, as both concern the signed-in rider.
    setCurrentUser(*user);
    setNeedsGoogleProfileCompletion(false);
    attachListenerIfNeeded();
    co_await syncFcmTokenIfNeeded();
    if (self)
        setLoading(false);
}

// Success and failure share one outlet, the verification message: it starts as the success text
// and is replaced if the request throws. Neither the loading flag nor the error message is
// touched.
QCoro::Task<> AuthViewModel::resendVerificationEmail()
{
    QPointer<AuthViewModel> self(this);
    QString message = featureText(QStringLiteral("E-Mail wurde erneut gesendet."), QStringLiteral("Email sent again."));
    try {
        co_await m_repository.resendVerificationEmail();
    } catch (...) {
        message = describeFailure(std::current_exception());
    }
    if (self)
        setVerificationMessage(message);
}

// Asks the repository again whether verification is needed. If so, only a message changes and the
// rider can repeat the check; otherwise the session is completed with the steps that enterSession
// left out.
QCoro::Task<> AuthViewModel::checkEmailVerifiedAndContinue()
{
    QPointer<AuthViewModel> self(this);
    const bool stillNeeded = co_await m_repository.needsEmailVerification();
    if (!self)
        co_return;
    if (stillNeeded) {
        setVerificationMessage(
            featureText(QStringLiteral("Noch nicht bestätigt. Bitte öffne den Link in der E-Mail und versuche es dann erneut."),
                        QStringLiteral("Not confirmed yet. Please open the link in the email and try again.")));
        co_return;
    }
    setNeedsEmailVerification(false);
    setVerificationMessage({});
    std::optional<User> user;
    try {
        user = co_await m_repository.getCurrentUser();
    } catch (const std::exception &) {
        // The listener publishes the record once it can be read.
    }
    if (!self)
        co_return;
    // The user may be empty here, after a failed read or when no record was found. The listener is
    // attached in either case, so a record can still arrive later.
    setCurrentUser(user);
    attachListenerIfNeeded();
    co_await syncFcmTokenIfNeeded();
}

// Any std::exception, whatever its cause, ends in the same notice as a success, so callers learn
// nothing from this method about a request that failed.
QCoro::Task<> AuthViewModel::sendPasswordReset(QString email)
{
    QPointer<AuthViewModel> self(this);
    try {
        co_await m_repository.sendPasswordResetEmail(email);
    } catch (const std::exception &) {
        // The same text either way: the screen never tells whether an account exists.
    }
    if (self) {
        setPasswordResetMessage(featureText(
            QStringLiteral("Falls für diese Adresse ein Konto existiert, haben wir dir einen Link zum Zurücksetzen "
                           "geschickt."),
            QStringLiteral("If an account exists for this address, we have sent you a link to reset your password.")));
    }
}

// Checks the form locally, waits a moment, then asks the repository. Two guards keep an outdated
// check from showing its result: the token ends the wait, and the request ID drops an answer that
// arrives late. If "anna" is being looked up when "anna2" is typed, the second call stores a new
// ID and the answer for "anna" fails the comparison.
QCoro::Task<> AuthViewModel::checkUsernameAvailability(QString text, CancellationToken token)
{
    QPointer<AuthViewModel> self(this);
    const QUuid requestId = QUuid::createUuid();
    // Stored before the early returns, so that emptying the field or typing an invalid name also
    // outdates a lookup still under way. Otherwise its late answer would overwrite Idle or
    // Invalid.
    m_usernameCheckRequestID = requestId;
    const QString candidate = normalizeUsername(text);
    if (candidate.isEmpty()) {
        setUsernameAvailability(UsernameAvailability::Idle);
        co_return;
    }
    if (!hasUsernameForm(candidate)) {
        setUsernameAvailability(UsernameAvailability::Invalid);
        co_return;
    }
    setUsernameAvailability(UsernameAvailability::Checking);
    // The delay comes before the repository call, so quick typing costs no lookup per keystroke:
    // each new text cancels the wait of the one before.
    const bool waited = co_await Platform::current().clock().sleep(usernameCheckDelayMs, token);
    if (!self || !waited)
        co_return;
    std::optional<bool> available;
    try {
        available = co_await m_repository.checkUsernameAvailability(candidate);
    } catch (const OperationCancelled &) {
        // Leaves without a result, since going on with an empty value would present a cancelled
        // lookup as Unavailable.
        co_return;
    } catch (const std::exception &) {
    }
    if (!self || m_usernameCheckRequestID != requestId)
        co_return;
    // An empty optional means that the lookup failed, so Unavailable speaks of the check and not
    // of the name. A name already in use is reported as Taken.
    if (!available)
        setUsernameAvailability(UsernameAvailability::Unavailable);
    else
        setUsernameAvailability(*available ? UsernameAvailability::Available : UsernameAvailability::Taken);
}

// Returns the text to show, with an empty string standing for success. Success is reported even if
// the rider changed meanwhile and the patch was refused, because the repository did accept the new
// name.
QCoro::Task<QString> AuthViewModel::updateUsername(QString username)
{
    if (!m_currentUser)
        co_return AuthRepositoryError(AuthRepositoryError::Kind::notSignedIn).description();
    QPointer<AuthViewModel> self(this);
    // Copied before the await, because m_currentUser can be emptied or replaced while the request
    // runs. patchCurrentUser later compares this uid with the rider of that moment.
    const QString uid = m_currentUser->uid;
    try {
        const AuthRepository::UsernameChange change = co_await m_repository.updateUsername(uid, username);
        if (self)
            patchCurrentUser(uid, [&](User &user) {
                // Takes the name from the repository's answer and not from the argument. The
                // lower-case form and the time of the change are set with it, so the three fields
                // stay consistent in the local record.
                user.username = change.username;
                user.usernameLower = change.username.toLower();
                user.usernameChangedAtEpochMillis = change.changedAt;
            });
    } catch (...) {
        co_return describeFailure(std::current_exception());
    }
    co_return QString();
}

QCoro::Task<> AuthViewModel::updateBio(QString bio)
{
    if (!m_currentUser)
        co_return;
    QPointer<AuthViewModel> self(this);
    const QString uid = m_currentUser->uid;
    try {
        // The local record gets the text the repository returns, which need not equal the text
        // that was typed. Success shows no toast, failure does.
        const QString stored = co_await m_repository.updateBio(uid, bio);
        if (self)
            patchCurrentUser(uid, [&](User &user) {
                user.bio = stored;
            });
    } catch (...) {
        const QString text = describeFailure(std::current_exception());
        if (self)
            setToastMessage(text);
    }
}

QCoro::Task<> AuthViewModel::updateVehicleCategories(QList<VehicleCategory> categories)
{
    if (!m_currentUser)
        co_return;
    QPointer<AuthViewModel> self(this);
    const QString uid = m_currentUser->uid;
    try {
        co_await m_repository.updateVehicleCategories(uid, categories);
        // True only if the view model still exists and the same rider is signed in. The "Saved"
        // toast depends on it, so a rider who signed in meanwhile is not told about somebody
        // else's change.
        const bool applied = self && patchCurrentUser(uid, [&](User &user) { user.vehicleCategories = categories; });
        if (applied)
            setToastMessage(featureText(QStringLiteral("Gespeichert."), QStringLiteral("Saved.")));
    } catch (...) {
        const QString text = describeFailure(std::current_exception());
        if (self)
            setToastMessage(featureText(QStringLiteral("Speichern fehlgeschlagen: "), QStringLiteral("Saving failed: ")) + text);
    }
}

// The record gets its new address only after the upload has returned one, so a failed upload
// leaves the previous picture in place and shows a toast.
QCoro::Task<> AuthViewModel::updateAvatar(QByteArray jpegData)
{
    if (!m_currentUser)
        co_return;
    QPointer<AuthViewModel> self(this);
    const QString uid = m_currentUser->uid;
    try {
        const QString address = co_await m_repository.updateAvatar(uid, jpegData);
        if (self)
            patchCurrentUser(uid, [&](User &user) {
                user.avatarUrl = address;
            });
    } catch (...) {
        const QString text = describeFailure(std::current_exception());
        if (self)
            setToastMessage(featureText(QStringLiteral("Profilbild konnte nicht hochgeladen werden: "),
                                        QStringLiteral("Could not upload profile picture: ")) + text);
    }
}

// Works like updateAvatar, with the banner's address as the patched field.
QCoro::Task<> AuthViewModel::updateBanner(QByteArray jpegData)
{
    if (!m_currentUser)
        co_return;
    QPointer<AuthViewModel> self(this);
    const QString uid = m_currentUser->uid;
    try {
        const QString address = co_await m_repository.updateBanner(uid, jpegData);
        if (self)
            patchCurrentUser(uid, [&](User &user) {
                user.bannerUrl = address;
            });
    } catch (...) {
        const QString text = describeFailure(std::current_exception());
        if (self)
            setToastMessage(featureText(QStringLiteral("Banner konnte nicht hochgeladen werden: "),
                                        QStringLiteral("Could not upload banner: ")) + text);
    }
}

// The address is cleared locally only after the repository has removed the banner; if that throws,
// the old one stays visible.
QCoro::Task<> AuthViewModel::removeBanner()
{
    if (!m_currentUser)
        co_return;
    QPointer<AuthViewModel> self(this);
    const QString uid = m_currentUser->uid;
    try {
        co_await m_repository.removeBanner(uid);
        if (self)
            patchCurrentUser(uid, [&](User &user) {
                user.bannerUrl.reset();
            });
    } catch (...) {
        const QString text = describeFailure(std::current_exception());
        if (self)
            setToastMessage(text);
    }
}

// Notes the deletion on the device, asks the server, then clears local data and ends the session.
// What happens to the note on failure depends on whether the outcome is known. The clean-up after
// a success runs before the check of the view model, so it happens even if the view model is gone
// by then.
QCoro::Task<> AuthViewModel::deleteAccount()
{
    // The second condition turns away a repeated call while a deletion is running; the failure
    // paths reset the flag so that the rider can try again.
    if (!m_currentUser || m_isDeletingAccount)
        co_return;
    QPointer<AuthViewModel> self(this);
    const QString uid = m_currentUser->uid;
    setDeletingAccount(true);
    std::shared_ptr<SessionHooks> hooks = sessionHooks();
    try {
        // Noted before the server is asked: an app ended after the server deleted the account and
        // before its drafts went finishes the clean-up at its next start.
        co_await hooks->noteAccountDeletion(uid);
        co_await m_repository.deleteAccount(uid);
    } catch (const AuthRepositoryError &error) {
        // Whether the server deleted the account is not known yet: the note stays, and the next
        // start settles it by the account that is signed in then.
        if (error.kind() != AuthRepositoryError::Kind::deletionOutcomeUnknown)
            hooks->dropAccountDeletionNote(uid);
        if (self) {
            setToastMessage(error.description());
            setDeletingAccount(false);
        }
        co_return;
    } catch (...) {
        // A server's own words are no text for the rider.
        hooks->dropAccountDeletionNote(uid);
        if (self) {
            setToastMessage(AuthRepositoryError(AuthRepositoryError::Kind::deletionFailed).description());
            setDeletingAccount(false);
        }
        co_return;
    }
    // Started here and awaited further down. As the task begins at the call, the drafts are
    // already being cleared while the two synchronous hooks run.
    const QCoro::Task<> drafts = hooks->clearComposerDrafts(uid);
    hooks->forgetRiderData(uid);
    hooks->stopAllAlarms();
    // The deletion is done only once the drafts are off the device: an app ended right after it
    // keeps nothing of the account.
    co_await drafts;
    if (!self)
        co_return;
    endSession();
    // Set before the sign-in screen replaces the profile, so that it reads the word as it appears.
    setSignedOutNotice(accountDeletedNotice());
    setCurrentUser(std::nullopt);
    setDeletingAccount(false);
}

// Applies a change to a copy of the record and hands it to setCurrentUser, so the update takes the
// same way as any other new record. Returns false without calling the change if the uid no longer
// matches. The change runs before this method returns, which is why callers can capture locals by
// reference.
bool AuthViewModel::patchCurrentUser(const QString &uid, const std::function<void(User &)> &change)
{
    // A rider who signed out or changed meanwhile keeps their own record untouched.
    if (!m_currentUser || m_currentUser->uid != uid)
        return false;
    User user = *m_currentUser;
    change(user);
    setCurrentUser(user);
    return true;
}

// The start functions from here on are plain entry points that launch a coroutine and return
// without waiting. Results reach the caller through the view model's state. Where categories come
// as raw strings, they are converted here first.
void AuthViewModel::startRegister(const QString &email, const QString &password, const QString &username,
                                  qint64 birthDateEpochDay, const QStringList &vehicleCategories)
{
    registerAccount(email, password, username, birthDateEpochDay, categoriesFromRaw(vehicleCategories));
}

void AuthViewModel::startLogin(const QString &email, const QString &password)
{
    login(email, password);
}

void AuthViewModel::startCompleteGoogleProfile(const QString &username, qint64 birthDateEpochDay,
                                               const QStringList &vehicleCategories)
{
    completeGoogleProfile(username, birthDateEpochDay, categoriesFromRaw(vehicleCategories));
}

void AuthViewModel::startResendVerificationEmail()
{
    resendVerificationEmail();
}

void AuthViewModel::startCheckEmailVerified()
{
    checkEmailVerifiedAndContinue();
}

void AuthViewModel::startPasswordReset(const QString &email)
{
    sendPasswordReset(email);
}

// Cancels the previous check before starting the next. The source is replaced because the
// cancelled one would hand the new check a token that is already cancelled.
void AuthViewModel::startUsernameCheck(const QString &text)
{
    m_usernameCheckSource.cancel();
    m_usernameCheckSource = CancellationSource();
    checkUsernameAvailability(text, m_usernameCheckSource.token());
}

// The source stays cancelled until startUsernameCheck puts a new one in its place.
void AuthViewModel::cancelUsernameCheck()
{
    m_usernameCheckSource.cancel();
}

void AuthViewModel::startUpdateBio(const QString &bio)
{
    updateBio(bio);
}

void AuthViewModel::startUpdateVehicleCategories(const QStringList &vehicleCategories)
{
    updateVehicleCategories(categoriesFromRaw(vehicleCategories));
}

void AuthViewModel::startUpdateAvatar(const QByteArray &jpegData)
{
    updateAvatar(jpegData);
}

void AuthViewModel::startUpdateBanner(const QByteArray &jpegData)
{
    updateBanner(jpegData);
}

void AuthViewModel::startRemoveBanner()
{
    removeBanner();
}

// Calling this again during a deletion has no effect, as deleteAccount returns at its guard.
void AuthViewModel::startDeleteAccount()
{
    deleteAccount();
}
