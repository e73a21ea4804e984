/*
 * Runs the local backend through its client interfaces and checks what each one hands to the next:
 * Google tokens become a credential for the authentication, and the account signed in there
 * becomes the caller of a function. Later tests start the backend twice over one data folder to
 * see that accounts, session and files survive, and derive the configured state and the client id
 * from a property list. The options carry a pointer to a clock, so in each test that starts a
 * backend the clock is declared first and outlives it.
 */
#include "../TestFiles.h"
#include "backend/Auth.h"
#include "backend/FileStorage.h"
#include "backend/Functions.h"
#include "backend/GoogleSignIn.h"
#include "backend/Messaging.h"
#include "backend/RemoteConfig.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalBackend.h"
#include "backend/local/LocalFileStorage.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "TestRunner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class LocalBackendTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theClientsWorkTogether()
    {
        TestClock clock;
        LocalBackendOptions options;
        options.clock = &clock;
        options.passwordIterations = 1000;
        LocalBackend backend = makeLocalBackend(std::move(options));
        // A reference into the backend, so it is valid only as long as the backend lives.
        BackendClients &clients = backend.clients;
        QVERIFY(clients.configured);
        QVERIFY(clients.auth && clients.googleSignIn && clients.storage && clients.functions && clients.remoteConfig
                && clients.messaging);
        // No database was put in the options, and the backend makes none of its own: the pointer
        // stays null.
        QVERIFY(!clients.database);

        // The Google sign-in's tokens are a credential the authentication accepts.
        const GoogleUser user = awaitTask(clients.googleSignIn->signIn(QStringLiteral("local-client-id")));
        const AuthAccount account =
            awaitTask(clients.auth->signInWithCredential(AuthCredential::google(user.idToken, user.accessToken)));
        QCOMPARE(account.email, QStringLiteral("google.rider@example.com"));

        // The functions name the signed-in account as the caller.
        backend.functions->setHandler(QStringLiteral("whoAmI"),
                                      [](const QVariantMap &, const CallContext &context) -> QVariant { return context.uid; });
        // The handler is registered on the concrete local object but called through the client
        // interface. It returns the uid from its context, so a match shows that the sign-in above
        // reached the functions.
        QCOMPARE(awaitTask(clients.functions->call(QStringLiteral("whoAmI"), {})).toString(), account.uid);
        QCOMPARE(clients.functions->region(), QStringLiteral("europe-west3"));
    }

    void aDataFolderKeepsAccountsAndFiles()
    {
        QTemporaryDir folder;
        TestClock clock;
        QString uid;
        {
            LocalBackendOptions options;
            options.clock = &clock;
            options.dataFolder = folder.path();
            options.passwordIterations = 1000;
            BackendClients clients = makeLocalBackendClients(std::move(options));
            // The uid is kept outside the block because it is part of the storage path and is
            // compared after the second start.
            uid = awaitTask(clients.auth->createAccount(QStringLiteral("rider@example.com"), QStringLiteral("secret-1"))).uid;
            awaitTask(clients.storage->putData(QStringLiteral("users/%1/avatar.jpg").arg(uid), "jpeg", QStringLiteral("image/jpeg")));
        }
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("accounts.json"))));
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("files/index.json"))));

        LocalBackendOptions options;
        options.clock = &clock;
        options.dataFolder = folder.path();
        // The first clients are gone by now, so what this backend knows comes from the folder.
        // Nobody signs in again: the current account itself has to be restored.
        LocalBackend backend = makeLocalBackend(std::move(options));
        QCOMPARE(backend.auth->currentAccount()->uid, uid);
        QCOMPARE(backend.storage->data(QStringLiteral("users/%1/avatar.jpg").arg(uid)), std::optional<QByteArray>("jpeg"));
    }

    void theConfigurationDecidesWhetherTheBackendIsConfigured()
    {
        TestClock clock;
        LocalBackendOptions options;
        options.clock = &clock;
        // A path without a file gives an unconfigured configuration. The first test leaves this
        // option at its default and is configured.
        options.configuration = BackendConfiguration::fromFile(QStringLiteral("/nonexistent/GoogleService-Info.plist"));
        QVERIFY(!makeLocalBackendClients(std::move(options)).configured);
    }

    void theConfigurationFileGivesTheClientId_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("clientId");
        QTest::newRow("property list") << readFile(QFINDTESTDATA("data/GoogleService-Info.plist"))
                                       << QStringLiteral("1234-abc.apps.example.com");
        QTest::newRow("without client id") << QByteArray("<plist><dict><key>API_KEY</key><string>a</string></dict></plist>")
                                           << QString();
        // The key is there but holds a boolean, which must read as an empty id and not as text.
        QTest::newRow("client id of another kind") << QByteArray("<plist><dict><key>CLIENT_ID</key><true/></dict></plist>")
                                                   << QString();
        QTest::newRow("not XML") << QByteArray("garbage") << QString();
    }

    void theConfigurationFileGivesTheClientId()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, clientId);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("GoogleService-Info.plist"));
        QVERIFY(writeFile(path, content));
        const BackendConfiguration configuration = BackendConfiguration::fromFile(path);
        // Holds for each row, "garbage" included: a file that can be read counts as configured
        // whatever it contains, and just the client id depends on its content.
        QVERIFY(configuration.isConfigured());
        QCOMPARE(configuration.googleClientId(), clientId);
    }

    void aClockIsRequired()
    {
        // Default options have a null clock, which is refused when the backend is made and not at
        // the first use of the time.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, makeLocalBackend(LocalBackendOptions()));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output is included after it, at
// the end.
QUILLMERE_TEST_GUILESS_MAIN(LocalBackendTest)
#include "tst_local_backend.moc"
