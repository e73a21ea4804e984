#include "../ScreenRegistry.h"

#include "backend/DocumentDatabase.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "device/UrlOpener.h"
#include "engine/ReceivedSafetyRouter.h"
#include "session/AuthViewModel.h"
#include "testing/RecordingUrlOpener.h"
#include "../FixtureWait.h"
#include "testing/TestPlatform.h"

#include <QCoreApplication>

namespace {
namespace SCREENS_FILE {

const QUrl rootView(QStringLiteral("qrc:/qt/qml/Quillmere/App/qml/RootView.qml"));

// Starts the session now and lets its check end, so the picture shows the settled gate.
void settleSession()
{
    AuthViewModel &session = Platform::current().shared<AuthViewModel>();
    waitForFixture([&] { return !session.isCheckingSession(); });
    // Let the record published at the end of the check reach its listeners.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QString signIn(RenderContext &context, bool verified, bool withProfile = true)
{
    const AuthAccount account =
        awaitFixture(context.platform.auth->createAccount(QStringLiteral("mara@example.com"), QStringLiteral("secret123")));
    if (verified) {
        context.platform.auth->markEmailVerified(account.uid);
        awaitFixture(context.platform.auth->reload());
    }
    if (withProfile)
        awaitFixture(context.platform.database->set(DocumentPath(QStringLiteral("users"), account.uid),
                                                    {{QStringLiteral("username"), QStringLiteral("mara_rides")},
                                                     {QStringLiteral("email"), QStringLiteral("mara@example.com")}}));
    return account.uid;
}

void answerConsent(RenderContext &context, bool required)
{
    context.platform.functions->setHandler(
        QStringLiteral("getLegalConsent"),
        LocalFunctions::PlainHandler([required](const QVariantMap &, const CallContext &) -> QVariant {
            return QVariantMap{{QStringLiteral("currentVersion"), QStringLiteral("2026-01")},
                               {QStringLiteral("required"), required},
                               {QStringLiteral("emailUpdates"), false},
                               {QStringLiteral("termsUrl"), QStringLiteral("https://quillmere.app/quillmereLegal/nutzungsbedingungen")},
                               {QStringLiteral("privacyUrl"), QStringLiteral("https://quillmere.app/quillmereLegal/datenschutz")}};
        }));
}

QVariantMap pastSplash()
{
    settleSession();
    return {{QStringLiteral("skipSplash"), true}};
}

// Nobody signed in: the sign-in screen.
const ScreenRegistration login({
    QStringLiteral("shell-root-login"),
    rootView,
    [](RenderContext &) { return pastSplash(); },
});

// An e-mail account that has not confirmed its address.
const ScreenRegistration verification({
    QStringLiteral("shell-root-verification"),
    rootView,
    [](RenderContext &context) {
        signIn(context, false);
        return pastSplash();
    },
});

// A signed-in rider on the feed tab; every tab is still a placeholder.
const ScreenRegistration tabs({
    QStringLiteral("shell-root-tabs"),
    rootView,
    [](RenderContext &context) {
        answerConsent(context, false);
        signIn(context, true);
        return pastSplash();
    },
});

// The same rider, who has to accept the current terms first.
const ScreenRegistration consent({
    QStringLiteral("shell-root-consent"),
    rootView,
    [](RenderContext &context) {
        answerConsent(context, true);
        signIn(context, true);
        return pastSplash();
    },
});

// A mandatory update locks the app for the signed-in rider.
const ScreenRegistration locked({
    QStringLiteral("shell-root-update-locked"),
    rootView,
    [](RenderContext &context) {
        answerConsent(context, false);
        signIn(context, true);
        awaitFixture(context.platform.database->set(DocumentPath(QStringLiteral("appConfig"), QStringLiteral("ios")),
                                                    {{QStringLiteral("latestVersion"), QStringLiteral("2.1.0")},
                                                     {QStringLiteral("latestBuild"), qint64(42)}}));
        return pastSplash();
    },
});

// An optional update is offered once in an alert.
const ScreenRegistration offered({
    QStringLiteral("shell-root-update-alert"),
    rootView,
    [](RenderContext &context) {
        answerConsent(context, false);
        signIn(context, true);
        awaitFixture(context.platform.database->set(DocumentPath(QStringLiteral("appConfig"), QStringLiteral("ios")),
                                                    {{QStringLiteral("latestVersion"), QStringLiteral("1.1.0")},
                                                     {QStringLiteral("mandatory"), false}}));
        return pastSplash();
    },
});

// The waiting screen of the session check.
const ScreenRegistration waiting({
    QStringLiteral("shell-root-checking"),
    QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/App/qml/SessionWaitingView.qml")),
    {},
});

// Over the tabs, the sheet of an alert another rider's fall sent to this one.
const ScreenRegistration receivedAlert({
    QStringLiteral("shell-root-received-alert"),
    rootView,
    [](RenderContext &context) {
        answerConsent(context, false);
        signIn(context, true);
        context.platform.functions->setHandler(
            QStringLiteral("getReceivedSafetyAlert"),
            LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) -> QVariant {
                return QVariantMap{{QStringLiteral("displayName"), QStringLiteral("Jonas Berg")},
                                   {QStringLiteral("pending"), true}};
            }));
        Platform::current().shared<ReceivedSafetyRouter>().open(QStringLiteral("Inc4Rd8Wq2Zt6Hm"));
        return pastSplash();
    },
});

// The consent cover's terms on a desktop without a browser: the address to open elsewhere.
const ScreenRegistration unopenedLink({
    QStringLiteral("shell-root-unopened-link"),
    rootView,
    [](RenderContext &context) {
        answerConsent(context, true);
        signIn(context, true);
        context.platform.urlOpener->setAnswer(false);
        Platform::current().urlOpener().open(QUrl(QStringLiteral("https://quillmere.app/quillmereLegal/nutzungsbedingungen")));
        return pastSplash();
    },
});

} // namespace SCREENS_FILE
} // namespace
