/*
 * Acts as authentication server and client in one object. Client operations check their input,
 * read or change the accounts in m_store and then mirror the outcome in m_session, the snapshot
 * that currentAccount() returns. Sign-ins end in beginSession(), while work on the signed-in
 * account starts with requireLiveAccount(), which compares the snapshot with the store and ends
 * the session when the account is gone or disabled. Server-side changes such as setDisabled()
 * touch the store and leave m_session alone, so the two can differ for a while. The store is
 * written before the session changes, so a failed write leaves the session as it was.
 */
#include "LocalAuth.h"

#include "GoogleTokenRegistry.h"
#include "RandomText.h"
#include "Platform.h"
#include "core/Clock.h"
#include "device/DeviceLocale.h"

#include <QPointer>
#include <QRegularExpression>

namespace {

// A token is handed out again until this close to its expiry.
constexpr qint64 tokenRefreshMarginMs = 300'000;

// The client's own description of a failure, in the device's language as the hosted client gives
// it: German on a German device, English elsewhere.
QString describe(AuthErrorCode code)
{
    // The installed check comes first, so current() is not called without a platform; the text is
    // then English.
    const bool german = Platform::isInstalled() && Platform::current().locale().isGerman();
    const auto text = [german](const char *de, const char *en) {
        return QString::fromUtf8(german ? de : en);
    };
    switch (code) {
    case AuthErrorCode::InvalidCredential:
        return text("Die Anmeldedaten sind fehlerhaft oder abgelaufen.",
                    "The sign-in credential is malformed or has expired.");
    case AuthErrorCode::UserDisabled:
        return text("Dieses Konto wurde von einem Administrator deaktiviert.",
                    "This account has been disabled by an administrator.");
    case AuthErrorCode::OperationNotAllowed:
        return text("Diese Anmeldemethode ist nicht aktiviert.", "This sign-in method is not enabled.");
    case AuthErrorCode::EmailAlreadyInUse:
        return text("Diese E-Mail-Adresse wird bereits von einem anderen Konto verwendet.",
                    "The email address is already used by another account.");
    case AuthErrorCode::InvalidEmail:
        return text("Die E-Mail-Adresse ist nicht richtig geschrieben.", "The email address is badly formatted.");
    case AuthErrorCode::WrongPassword:
        return text("Das Passwort ist falsch, oder das Konto hat kein Passwort.",
                    "The password is wrong, or the account has no password.");
    case AuthErrorCode::TooManyRequests:
        return text("Zu viele Versuche von diesem Gerät. Versuche es später noch einmal.",
                    "Too many attempts from this device. Try again later.");
    case AuthErrorCode::UserNotFound:
        return text("Zu dieser Angabe gibt es kein Konto. Vielleicht wurde es gelöscht.",
                    "There is no account with this identifier. It may have been deleted.");
    case AuthErrorCode::AccountExistsWithDifferentCredential:
        return text("Zu dieser E-Mail-Adresse gibt es schon ein Konto mit einer anderen Anmeldemethode.",
                    "An account with this email address already exists with another sign-in method.");
    case AuthErrorCode::RequiresRecentLogin:
        return text("Dafür musst du dich kürzlich angemeldet haben. Melde dich erneut an und versuche es noch einmal.",
                    "This operation needs a recent sign-in. Sign in again and retry.");
    case AuthErrorCode::NetworkError:
        return text("Ein Netzwerkfehler ist aufgetreten (Zeitüberschreitung, unterbrochene Verbindung oder "
                    "nicht erreichbarer Server).",
                    "A network error occurred (time-out, interrupted connection or unreachable host).");
    case AuthErrorCode::UserTokenExpired:
        return text("Die Anmeldung ist nicht mehr gültig. Melde dich erneut an.",
                    "The sign-in is no longer valid. Sign in again.");
    case AuthErrorCode::WeakPassword:
        return text("Das Passwort muss mindestens 6 Zeichen lang sein.",
                    "The password must be at least 6 characters long.");
    case AuthErrorCode::MissingEmail:
        return text("Eine E-Mail-Adresse muss angegeben werden.", "An email address must be given.");
    case AuthErrorCode::NullUser:
        return text("Niemand ist angemeldet.", "Nobody is signed in.");
    case AuthErrorCode::InternalError:
        // Shares the general text after the switch, which also serves a value that matches no
        // enumerator.
        break;
    }
    return text("Ein interner Fehler ist aufgetreten.", "An internal error occurred.");
}

// The number goes along with the text, so callers can tell failures apart whatever language the
// message is in.
BackendError authError(AuthErrorCode code)
{
    return BackendError(ErrorDomain::auth, static_cast<int>(code), describe(code));
}

// The address in the lower case under which accounts are matched; throws when it cannot be one.
QString checkedEmail(const QString &email)
{
    if (email.isEmpty())
        throw authError(AuthErrorCode::MissingEmail);
    static const QRegularExpression shape(QStringLiteral(R"(^[^@\s]+@[^@\s.]+(\.[^@\s.]+)+$)"));
    if (!shape.match(email).hasMatch())
        throw authError(AuthErrorCode::InvalidEmail);
    return email.toLower();
}

} // namespace

// A stored uid without an account leaves the session empty, so the client starts signed out. A
// disabled account is restored like any other; requireLiveAccount() ends that session at the first
// operation that needs it.
LocalAuth::LocalAuth(Clock &clock, std::shared_ptr<GoogleTokenRegistry> googleTokens, QString storeFile,
                     int passwordIterations, QObject *parent)
    : Auth(parent), m_clock(clock), m_googleTokens(std::move(googleTokens)), m_passwordIterations(passwordIterations),
      m_store(std::move(storeFile))
{
    // The hosted client restores the last session at start; so does this one.
    if (const StoredAccount *current = m_store.data().find(m_store.data().currentUid))
        m_session = current->toAccount();
}

std::optional<AuthAccount> LocalAuth::currentAccount() const
{
    return m_session;
}

// The strings are taken by value so that the coroutine owns them across its suspension. The checks
// that need no hash come first, so bad input or a taken address fails without the slow key
// stretching.
QCoro::Task<AuthAccount> LocalAuth::createAccount(QString email, QString password)
{
    // An armed failure comes before the input checks, so it strikes even when the arguments are
    // invalid.
    m_failures.throwIfArmed();
    m_store.requireInService();
    const QString address = checkedEmail(email);
    // The size counts UTF-16 units, so a character outside the basic plane counts as two. Five
    // units fail and six pass.
    if (password.size() < minimumPasswordLength)
        throw authError(AuthErrorCode::WeakPassword);
    if (m_store.data().findByEmail(address))
        throw authError(AuthErrorCode::EmailAlreadyInUse);
    // This object can be destroyed while the coroutine is suspended. After the co_await no member
    // may be touched until `self` has been tested; authError() is a free function and works
    // without the object.
    QPointer<LocalAuth> self(this);
    PasswordHash hash = co_await PasswordHash::createOffThread(password, m_passwordIterations);
    if (!self)
        throw authError(AuthErrorCode::NetworkError);
    // The address may have been taken while the key was being stretched.
    if (m_store.data().findByEmail(address))
        throw authError(AuthErrorCode::EmailAlreadyInUse);

    StoredAccount account;
    account.uid = newUid();
    account.email = address;
    account.password = std::move(hash);
    // One clock reading serves both times, so a new account's creation and first sign-in are
    // equal.
    account.createdAtMs = account.lastSignInAtMs = m_clock.nowMs();
    // The account and the current uid go in with one update, so the store does not name a user it
    // lacks. If the update throws, beginSession() is not reached and the earlier session stays.
    m_store.update([&account](AccountData &data) {
        data.accounts.insert(account.uid, account);
        data.currentUid = account.uid;
        data.currentProvider = AuthProvider::password;
    });
    beginSession(account);
    // QCoro 0.8 moves from an lvalue given to co_return: hand out copies of members.
    co_return AuthAccount(*m_session);
}

QCoro::Task<AuthAccount> LocalAuth::signInWithPassword(QString email, QString password)
{
    m_failures.throwIfArmed();
    m_store.requireInService();
    const QString address = checkedEmail(email);
    const StoredAccount *found = m_store.data().findByEmail(address);
    if (!found)
        throw authError(AuthErrorCode::UserNotFound);
    // The password is checked before the disabled flag, so that only its holder learns of the flag.
    if (!found->password)
        throw authError(AuthErrorCode::WrongPassword);
    // Copied because `found` points into the store, whose accounts can change during the wait. The
    // copy also records which hash `matches` is about.
    const PasswordHash stored = *found->password;
    QPointer<LocalAuth> self(this);
    const bool matches = co_await PasswordHash::matchesOffThread(stored, password);
    if (!self)
        throw authError(AuthErrorCode::NetworkError);
    // The accounts may have changed while the key was being stretched: judge the account as it is now.
    found = m_store.data().findByEmail(address);
    if (!found)
        throw authError(AuthErrorCode::UserNotFound);
    // The result holds only for the hash that was tested. If setPassword() stored another one
    // meanwhile, or a Google sign-in dropped the password, the old result no longer counts and the
    // sign-in fails.
    if (!matches || !found->password || found->password->hash != stored.hash)
        throw authError(AuthErrorCode::WrongPassword);
    if (found->disabled)
        throw authError(AuthErrorCode::UserDisabled);

    // Works on a copy, since the store hands out const data; inserting it under the same uid
    // replaces the entry.
    StoredAccount account = *found;
    account.lastSignInAtMs = m_clock.nowMs();
    m_store.update([&account](AccountData &data) {
        data.accounts.insert(account.uid, account);
        data.currentUid = account.uid;
        data.currentProvider = AuthProvider::password;
    });
    beginSession(account);
    co_return AuthAccount(*m_session);
}

// Finds the account in three steps: by Google subject, then by address, else a new one. Nothing is
// awaited here, so the account data cannot change between the look-up and the update.
QCoro::Task<AuthAccount> LocalAuth::signInWithCredential(AuthCredential credential)
{
    m_failures.throwIfArmed();
    m_store.requireInService();
    // Without a token registry no Google credential can be checked, so each one is refused as
    // invalid.
    if (credential.providerId != AuthProvider::google || !m_googleTokens)
        throw authError(AuthErrorCode::InvalidCredential);
    const std::optional<GoogleIdentity> identity = m_googleTokens->verify(credential.idToken, credential.accessToken);
    if (!identity)
        throw authError(AuthErrorCode::InvalidCredential);

    const AccountData &data = m_store.data();
    const QString email = identity->email.toLower();
    StoredAccount account;
    // The subject is tried before the address, so a linked account is still found after its Google
    // address changed. Its stored address and profile stay as they are.
    if (const StoredAccount *linked = data.findByGoogleSubject(identity->subject)) {
        account = *linked;
    } else if (const StoredAccount *sameEmail = email.isEmpty() ? nullptr : data.findByEmail(email)) {
        // An address that the provider has not confirmed proves nothing about its owner, so it
        // must not open an existing account.
        if (!identity->emailVerified)
            throw authError(AuthErrorCode::AccountExistsWithDifferentCredential);
        account = *sameEmail;
        // Whoever set a password on an address nobody confirmed may not be its owner: the provider
        // that vouches for the address takes the account over and the password goes.
        if (!account.emailVerified)
            account.password.reset();
        account.emailVerified = true;
        account.googleSubject = identity->subject;
        // Only gaps are filled: an account already named "Anna" keeps that name whatever Google
        // reports, and the photo follows the same rule.
        if (account.displayName.isEmpty())
            account.displayName = identity->name;
        if (account.photoUrl.isEmpty())
            account.photoUrl = identity->photoUrl;
    } else {
        account.uid = newUid();
        account.email = email;
        // An identity without an address cannot have a verified one, whatever its flag says.
        account.emailVerified = !email.isEmpty() && identity->emailVerified;
        account.displayName = identity->name;
        account.photoUrl = identity->photoUrl;
        account.googleSubject = identity->subject;
        account.createdAtMs = m_clock.nowMs();
    }
    // Checked after the linking above but before the update. That linking changed only the local
    // copy, so a disabled account stays unlinked and keeps its password in the store.
    if (account.disabled)
        throw authError(AuthErrorCode::UserDisabled);

    account.lastSignInAtMs = m_clock.nowMs();
    m_store.update([&account](AccountData &changed) {
        changed.accounts.insert(account.uid, account);
        changed.currentUid = account.uid;
        // Names the method of this sign-in, even if the account has a password too;
        // idTokenResult() reports it.
        changed.currentProvider = AuthProvider::google;
    });
    beginSession(account);
    co_return AuthAccount(*m_session);
}

void LocalAuth::signOut()
{
    m_failures.throwIfArmed();
    // Signing out twice does nothing the second time and emits no signal.
    if (!m_session)
        return;
    m_store.update([](AccountData &data) {
        data.currentUid.clear();
        data.currentProvider.clear();
    });
    m_session.reset();
    // The token belongs to the session that just ended and must not be handed out in a later one.
    m_cachedToken.reset();
    Q_EMIT accountChanged();
}

QCoro::Task<> LocalAuth::reload()
{
    m_failures.throwIfArmed();
    // Throws when nobody is signed in or the account is gone or disabled, so m_session is set
    // whenever the next line runs.
    const AuthAccount fresh = requireLiveAccount().toAccount();
    // Listeners hear of a reload only when something in the snapshot changed.
    if (fresh != *m_session) {
        m_session = fresh;
        Q_EMIT accountChanged();
    }
    co_return;
}

QCoro::Task<> LocalAuth::deleteAccount()
{
    m_failures.throwIfArmed();
    // The uid is copied because the update removes the account and the session is reset
    // afterwards.
    const QString uid = requireLiveAccount().uid;
    m_store.update([&uid](AccountData &data) {
        data.accounts.remove(uid);
        data.currentUid.clear();
        data.currentProvider.clear();
    });
    m_session.reset();
    m_cachedToken.reset();
    Q_EMIT accountChanged();
    co_return;
}

QCoro::Task<AuthTokenResult> LocalAuth::idTokenResult(bool forceRefresh)
{
    m_failures.throwIfArmed();
    // Runs before the cache is consulted, so a removed or disabled account does not get its cached
    // token either.
    const StoredAccount account = requireLiveAccount();
    const qint64 now = m_clock.nowMs();
    // With a lifetime of 3,600,000 ms and a margin of 300,000 ms, a token issued at 0 is reused
    // while the clock is below 3,300,000; from then on a new one is made.
    if (!forceRefresh && m_cachedToken && m_cachedToken->expirationMs - tokenRefreshMarginMs > now)
        co_return AuthTokenResult(*m_cachedToken);

    AuthTokenResult result;
    // The token is random text and carries no claims; times and provider travel in the other
    // fields of the result.
    result.token = QStringLiteral("local-id.") + randomAlphanumeric(40);
    // Taken from the stored account, so a time moved by setAuthTime() shows without a reload().
    result.authTimeMs = account.lastSignInAtMs;
    result.issuedAtMs = now;
    result.expirationMs = now + tokenLifetimeMs;
    result.signInProvider = m_store.data().currentProvider;
    m_cachedToken = result;
    co_return result;
}

std::optional<AuthAccount> LocalAuth::account(const QString &uid) const
{
    if (const StoredAccount *found = m_store.data().find(uid))
        return found->toAccount();
    return std::nullopt;
}

// The address is looked up as given, without the shape check of the sign-in paths; no match yields
// an empty uid.
QString LocalAuth::uidForEmail(const QString &email) const
{
    const StoredAccount *found = m_store.data().findByEmail(email);
    return found ? found->uid : QString();
}

void LocalAuth::markEmailVerified(const QString &uid, bool verified)
{
    changeAccount(uid, [verified](StoredAccount &account) { account.emailVerified = verified; });
}

// Hashes on the calling thread, unlike createAccount(), so the call blocks while the key is
// stretched. An unknown uid is reported after that, by changeAccount().
void LocalAuth::setPassword(const QString &uid, const QString &password)
{
    if (password.size() < minimumPasswordLength)
        throw authError(AuthErrorCode::WeakPassword);
    const PasswordHash hash = PasswordHash::create(password, m_passwordIterations);
    changeAccount(uid, [&hash](StoredAccount &account) { account.password = hash; });
}

void LocalAuth::setAuthTime(const QString &uid, qint64 authTimeMs)
{
    changeAccount(uid, [authTimeMs](StoredAccount &account) { account.lastSignInAtMs = authTimeMs; });
    // A token already handed out carries the old time; the next one must carry the new.
    if (m_session && m_session->uid == uid)
        m_cachedToken.reset();
}

void LocalAuth::setDisabled(const QString &uid, bool disabled)
{
    changeAccount(uid, [disabled](StoredAccount &account) { account.disabled = disabled; });
}

// Only the account goes. The session and the stored current uid stay until requireLiveAccount()
// misses the account and clears both.
bool LocalAuth::removeAccount(const QString &uid)
{
    if (!m_store.data().find(uid))
        return false;
    m_store.update([&uid](AccountData &data) { data.accounts.remove(uid); });
    return true;
}

void LocalAuth::failNext(AuthErrorCode code, int times)
{
    // The text is made now, so its language is that of the device when the failure is armed.
    m_failures.failNext(static_cast<int>(code), describe(code), times);
}

// Call this after the store has accepted the sign-in. The session is set and the old token dropped
// before the signal, so listeners already see the new state.
void LocalAuth::beginSession(const StoredAccount &account)
{
    m_session = account.toAccount();
    m_cachedToken.reset();
    Q_EMIT accountChanged();
}

// Does not ask m_failures as signOut() does, because the operations that lead here have already
// done so.
void LocalAuth::endSession()
{
    m_store.update([](AccountData &data) {
        data.currentUid.clear();
        data.currentProvider.clear();
    });
    m_session.reset();
    m_cachedToken.reset();
    Q_EMIT accountChanged();
}

// Returns a copy, so callers can go on using it after a store update has changed or removed the
// entry.
StoredAccount LocalAuth::requireLiveAccount()
{
    if (!m_session)
        throw authError(AuthErrorCode::NullUser);
    // Comes before the look-up, so a store out of service is reported as such and not taken for a
    // deleted account.
    m_store.requireInService();
    const StoredAccount *stored = m_store.data().find(m_session->uid);
    if (!stored) {
        endSession();
        throw authError(AuthErrorCode::UserNotFound);
    }
    if (stored->disabled) {
        endSession();
        throw authError(AuthErrorCode::UserDisabled);
    }
    return *stored;
}

void LocalAuth::changeAccount(const QString &uid, const std::function<void(StoredAccount &)> &change)
{
    // Needed because the [] below would create an empty account for an unknown uid.
    if (!m_store.data().find(uid))
        throw authError(AuthErrorCode::UserNotFound);
    m_store.update([&](AccountData &data) { change(data.accounts[uid]); });
}

// Draws again while the uid is taken, since inserting under a used one would overwrite that
// account.
QString LocalAuth::newUid() const
{
    QString uid;
    do {
        uid = randomAlphanumeric(uidLength);
    } while (m_store.data().find(uid));
    return uid;
}
