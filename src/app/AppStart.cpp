#include "AppStart.h"

#include "AppPlatform.h"
#include "AppSessionHooks.h"
#include "BackgroundUploadsLink.h"
#include "CommentViews.h"
#include "ComposerStart.h"
#include "localserver/LocalLinkConsole.h"
#include "localserver/LocalSafetyFunctions.h"

#include "engine/KeptAlert.h"
#include "relay/OfflineSOS.h"
#include "routing/AppDelegate.h"
#include "session/AuthViewModel.h"
#include "session/SessionHooks.h"
#include "upload/BunnyBackgroundUploader.h"
#include "upload/VideoHostUploader.h"

#include "components/ScreenTypes.h"

#include "backend/local/LocalPushService.h"
#include "core/TerminationSignals.h"
#include "transfers/BackgroundTransfers.h"

#include <QCoreApplication>
#include <QDir>

void prepareAppServices(const QString &dataDir)
{
    Platform &platform = Platform::current();
    // Before anything that makes the ride monitor, which takes a kept alert up at once.
    keepAlertsIn(QDir(dataDir).filePath(QStringLiteral("safety-alert.json")), announceLocalMail);
    provideCommentViews();
    // The tabs come after the launch animation (and the consent), their type loaded ahead meanwhile.
    ScreenTypes::announce(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/App/qml/MainTabs.qml")));
    startComposer(dataDir);
    if (!platform.backend().configured)
        return;
    // Sign-out withdraws the push registration, session tokens reach it, and a deletion takes the
    // account's drafts along.
    installSessionHooks(std::make_shared<AppSessionHooks>());
    // The one session object, before any screen asks for it.
    platform.shared<AuthViewModel>();
    // The offline relay replaces the safety engine's do-nothing one before anything runs.
    OfflineSOS::shared();
    // Videos go to the embedded backend's host, through a transfer session kept in the data
    // folder; the delegate reconnects it at launch.
    platform.shared<BackgroundTransfers>().install(
        dataDir, BackgroundTransfers::networkSessions(QDir(dataDir).filePath(QStringLiteral("transfers"))));
    installVideoHostUploader();
    Q_ASSERT(BunnyBackgroundUploader::sessionIdentifier() == BackgroundUploads::sessionIdentifier());
    installBackgroundUploads(std::make_shared<BackgroundUploadsLink>());
}

std::unique_ptr<LocalLinkConsole> makeMailLinks(const AppPlatform &appPlatform)
{
    auto links = std::make_unique<LocalLinkConsole>(*appPlatform.auth, *appPlatform.database, Platform::current().clock(),
                                                    announceLocalMail);
    DocumentDatabase *database = appPlatform.database;
    links->addOpener([database](QUrl link) {
        return openLocalSafetyLink(std::move(link), *database, Platform::current().clock());
    });
    return links;
}

void endOnRequest(TerminationSignals &requests, LocalLinkConsole &mailLinks)
{
    QObject::connect(&requests, &TerminationSignals::arrived, &mailLinks, [&mailLinks] {
        mailLinks.stopListeningToPipe();
        QCoreApplication::quit();
    });
}

namespace {

QString standingRider(const AuthViewModel &session)
{
    const std::optional<User> &user = session.currentUser();
    return user ? user->uid : QString();
}

} // namespace

void presentLocalPushes(LocalPushService &pushes, AppDelegate &delegate)
{
    pushes.setReceiver([&delegate](const QVariantMap &payload) { delegate.receiveLocalPush(payload); });
    if (!Platform::current().backend().configured)
        return;
    // A rider's pushes wait until the session has taken the account (its record read, the ban
    // checked), not merely until the account is signed in: a refused sign-in takes nothing.
    AuthViewModel &session = Platform::current().shared<AuthViewModel>();
    QObject::connect(&session, &AuthViewModel::currentUserChanged, &pushes,
                     [&pushes, &session] { pushes.setSessionRider(standingRider(session)); });
    pushes.setSessionRider(standingRider(session));
}

void stopPresentingPushes(LocalPushService &pushes)
{
    if (Platform::current().backend().configured)
        QObject::disconnect(&Platform::current().shared<AuthViewModel>(), &AuthViewModel::currentUserChanged, &pushes,
                            nullptr);
    pushes.setSessionRider({});
    pushes.setReceiver(nullptr);
}
