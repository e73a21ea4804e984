#include "../ScreenRegistry.h"

#include "localserver/LocalAccountFunctions.h"
#include "session/AuthViewModel.h"
#include "session/LegalConsentViewModel.h"

#include "backend/BackendError.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "../FixtureWait.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QCoreApplication>
#include <QTimer>

namespace {
namespace SCREENS_FILE {

const QString riderEmail = QStringLiteral("mara.lindqvist@example.com");
const QString riderPassword = QStringLiteral("secret-123");

QUrl screen(const QString &file)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Accounts/screens/qml/%1.qml").arg(file));
}

// The account functions of the embedded backend, with the legal documents published.
AuthViewModel &sessionWithServer(RenderContext &context)
{
    LocalAccountOptions options;
    options.legalBaseUrl = QStringLiteral("https://legal.example.com/quillmereLegal");
    registerLocalAccountFunctions(*context.platform.functions, *context.platform.auth, *context.platform.database,
                                  *context.platform.clock, options);
    AuthViewModel &session = Platform::current().shared<AuthViewModel>();
    waitForFixture([&] { return !session.isCheckingSession(); }, 5000);
    return session;
}

// Lets the username check's wait pass once the screen is up and has started its check.
void passUsernameCheckWait(RenderContext &context)
{
    TestClock *clock = context.platform.clock;
    QTimer::singleShot(0, [clock] { clock->advance(AuthViewModel::usernameCheckDelayMs); });
}

// A rider whose username is taken, so that the check of that name says so.
void storeTakenName(RenderContext &context, const QString &username)
{
    awaitFixture(context.platform.database->set(
        DocumentPath(QStringLiteral("users"), QStringLiteral("taken-rider")),
        QVariantMap{{QStringLiteral("username"), username}, {QStringLiteral("usernameLower"), username.toLower()}}));
}

const ScreenRegistration login({
    QStringLiteral("account-login"),
    screen(QStringLiteral("LoginView")),
    [](RenderContext &context) {
        sessionWithServer(context);
        return QVariantMap();
    },
});

// A sign-in with a wrong password: the session's message under the password link.
const ScreenRegistration loginError({
    QStringLiteral("account-login-error"),
    screen(QStringLiteral("LoginView")),
    [](RenderContext &context) {
        AuthViewModel &session = sessionWithServer(context);
        awaitFixture(context.platform.auth->createAccount(riderEmail, riderPassword));
        context.platform.auth->signOut();
        awaitFixture(session.login(riderEmail, QStringLiteral("wrong-password")));
        return QVariantMap{{QStringLiteral("email"), riderEmail}};
    },
});

// Back at the sign-in right after the account's deletion: the toast says the account was deleted.
const ScreenRegistration loginAfterDeletion({
    QStringLiteral("account-login-after-deletion"),
    screen(QStringLiteral("LoginView")),
    [](RenderContext &context) {
        sessionWithServer(context).setSignedOutNotice(AuthViewModel::accountDeletedNotice());
        return QVariantMap();
    },
});

const ScreenRegistration registration({
    QStringLiteral("account-register"),
    screen(QStringLiteral("RegisterView")),
    [](RenderContext &context) {
        sessionWithServer(context);
        return QVariantMap();
    },
});

// The wanted name belongs to somebody else.
const ScreenRegistration registrationTaken({
    QStringLiteral("account-register-username-taken"),
    screen(QStringLiteral("RegisterView")),
    [](RenderContext &context) {
        sessionWithServer(context);
        storeTakenName(context, QStringLiteral("mara"));
        passUsernameCheckWait(context);
        return QVariantMap{{QStringLiteral("username"), QStringLiteral("mara")},
                           {QStringLiteral("email"), riderEmail}};
    },
});

// The name is free; the earlier attempt's refusal is still shown.
const ScreenRegistration registrationError({
    QStringLiteral("account-register-error"),
    screen(QStringLiteral("RegisterView")),
    [](RenderContext &context) {
        AuthViewModel &session = sessionWithServer(context);
        awaitFixture(context.platform.auth->createAccount(riderEmail, riderPassword));
        context.platform.auth->signOut();
        awaitFixture(session.registerAccount(riderEmail, riderPassword, QStringLiteral("mara_l"), 14000,
                                             {VehicleCategory::eScooter}));
        passUsernameCheckWait(context);
        return QVariantMap{{QStringLiteral("username"), QStringLiteral("mara_l")},
                           {QStringLiteral("email"), riderEmail}};
    },
});

const ScreenRegistration forgotPassword({
    QStringLiteral("account-forgot-password"),
    screen(QStringLiteral("ForgotPasswordView")),
    [](RenderContext &context) {
        sessionWithServer(context);
        return QVariantMap();
    },
});

// After a request: the neutral confirmation.
const ScreenRegistration forgotPasswordSent({
    QStringLiteral("account-forgot-password-sent"),
    screen(QStringLiteral("ForgotPasswordView")),
    [](RenderContext &context) {
        AuthViewModel &session = sessionWithServer(context);
        awaitFixture(session.sendPasswordReset(riderEmail));
        return QVariantMap{{QStringLiteral("email"), riderEmail}};
    },
});

// Registered, not yet confirmed; the rider already pressed "I have confirmed" once.
const ScreenRegistration verification({
    QStringLiteral("account-email-verification"),
    screen(QStringLiteral("EmailVerificationView")),
    [](RenderContext &context) {
        AuthViewModel &session = sessionWithServer(context);
        awaitFixture(session.registerAccount(riderEmail, riderPassword, QStringLiteral("mara_l"), 14000,
                                             {VehicleCategory::eScooter}));
        awaitFixture(session.checkEmailVerifiedAndContinue());
        return QVariantMap();
    },
});

// A first Google sign-in, with the offer to take over the Google name.
const ScreenRegistration googleCompletion({
    QStringLiteral("account-google-completion"),
    screen(QStringLiteral("GoogleProfileCompletionView")),
    [](RenderContext &context) {
        AuthViewModel &session = sessionWithServer(context);
        session.signInWithGoogle();
        waitForFixture([&] { return session.needsGoogleProfileCompletion(); }, 5000);
        return QVariantMap();
    },
});

// The consent model of a signed-in rider, held by the platform so it outlives the screen.
LegalConsentViewModel &consentOfNewRider(RenderContext &context)
{
    sessionWithServer(context);
    const AuthAccount account = awaitFixture(context.platform.auth->createAccount(riderEmail, riderPassword));
    LegalConsentViewModel &consent = Platform::current().shared<LegalConsentViewModel>();
    awaitFixture(consent.check(account.uid));
    return consent;
}

const ScreenRegistration consent({
    QStringLiteral("account-legal-consent"),
    screen(QStringLiteral("LegalConsentView")),
    [](RenderContext &context) {
        LegalConsentViewModel &model = consentOfNewRider(context);
        return QVariantMap{{QStringLiteral("model"), QVariant::fromValue<QObject *>(&model)}};
    },
});

// An acceptance the server refused: the message above the button.
const ScreenRegistration consentError({
    QStringLiteral("account-legal-consent-error"),
    screen(QStringLiteral("LegalConsentView")),
    [](RenderContext &context) {
        LegalConsentViewModel &model = consentOfNewRider(context);
        context.platform.functions->failNext(BackendCode::Unavailable);
        awaitFixture(model.accept(true));
        return QVariantMap{{QStringLiteral("model"), QVariant::fromValue<QObject *>(&model)}};
    },
});

} // namespace SCREENS_FILE
} // namespace
