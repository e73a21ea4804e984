/*
 * Follows a Google sign-in from the provider to a local account: LocalGoogleSignIn hands out an
 * identity token and an access token, and LocalAuth turns the pair into a session. Both sides
 * share one GoogleTokenRegistry and one test clock, so the tests can swap a token or let it expire
 * between the two steps. The first tests cover creating and finding an account and the refusal of
 * wrong credentials. The later ones settle what happens when a password account already has the
 * same address, where the outcome depends on which side has confirmed it.
 */
#include "BackendErrorOf.h"
#include "backend/local/GoogleTokenRegistry.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalGoogleSignIn.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "TestRunner.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Any text will do as long as it is not empty; an empty id makes the sign-in fail as unconfigured.
const QString clientId = QStringLiteral("local-client-id");

// The address has capitals on purpose: the account is expected to hold it in lower case. Each call
// returns a new value, so a test can change its copy freely.
GoogleIdentity googleRider()
{
    return GoogleIdentity{QStringLiteral("100000000000000000001"), QStringLiteral("Google.Rider@example.com"), true,
                          QStringLiteral("Google Rider"), QUrl(QStringLiteral("https://example.com/rider.jpg"))};
}

// The local Google sign-in and the local authentication, sharing their tokens as in the app.
struct GoogleCredentialFixture
{
    // The order of the members matters: the registry takes the clock, and both the sign-in and the
    // authentication take the registry, so each must be built after what it uses.
    TestClock clock;
    std::shared_ptr<GoogleTokenRegistry> tokens = std::make_shared<GoogleTokenRegistry>(clock);
    LocalGoogleSignIn google{tokens, googleRider()};
    LocalAuth auth{clock, tokens, {}, 1000};

    // Runs both steps at once for tests that need no look at the tokens between them.
    AuthAccount signInWithGoogle()
    {
        const GoogleUser user = awaitTask(google.signIn(clientId));
        return awaitTask(auth.signInWithCredential(AuthCredential::google(user.idToken, user.accessToken)));
    }
};

} // namespace

class GoogleCredentialTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstSignInCreatesTheAccountAndLaterOnesFindIt()
    {
        GoogleCredentialFixture fixture;
        QSignalSpy changes(&fixture.auth, &Auth::accountChanged);
        const GoogleUser user = awaitTask(fixture.google.signIn(clientId));
        QVERIFY(fixture.google.isSignedIn());
        QCOMPARE(user.profileName, QStringLiteral("Google Rider"));
        QVERIFY(!user.idToken.isEmpty());
        QVERIFY(!user.accessToken.isEmpty());

        const AuthAccount first =
            awaitTask(fixture.auth.signInWithCredential(AuthCredential::google(user.idToken, user.accessToken)));
        QCOMPARE(first.providerIds, QStringList{AuthProvider::google});
        QCOMPARE(first.email, QStringLiteral("google.rider@example.com"));
        QVERIFY(first.emailVerified);
        QCOMPARE(first.displayName, QStringLiteral("Google Rider"));
        QCOMPARE(first.photoUrl, QUrl(QStringLiteral("https://example.com/rider.jpg")));
        // Creating the account and signing it in are reported as a single change.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(awaitTask(fixture.auth.idTokenResult(false)).signInProvider, AuthProvider::google);

        fixture.auth.signOut();
        // The second round gets its tokens from a new Google sign-in, yet it must lead to the same
        // uid. The account is found again and not created twice.
        QCOMPARE(fixture.signInWithGoogle().uid, first.uid);
        // A Google account has no password to sign in with.
        QCOMPARE(backendErrorOf(fixture.auth.signInWithPassword(first.email, QStringLiteral("anything")))->code(),
                 static_cast<int>(AuthErrorCode::WrongPassword));
    }

    // Each row spoils one part of a credential that is otherwise genuine, so a refusal can be
    // traced to that part. An empty idToken column means that the real token is used.
    void credentialsTheProviderDidNotIssueAreRefused_data()
    {
        QTest::addColumn<QString>("providerId");
        QTest::addColumn<QString>("idToken");
        QTest::addColumn<bool>("rightAccessToken");
        QTest::addColumn<qint64>("waitMs");

        QTest::newRow("made-up identity token") << AuthProvider::google << QStringLiteral("eyJhbGciOi.forged") << true
                                                << qint64(0);
        QTest::newRow("another access token") << AuthProvider::google << QString() << false << qint64(0);
        QTest::newRow("another provider") << QStringLiteral("other-provider.example") << QString() << true << qint64(0);
        // The clock moves by exactly the lifetime, which tests the boundary: a token of that age
        // already counts as expired.
        QTest::newRow("expired") << AuthProvider::google << QString() << true << GoogleTokenRegistry::lifetimeMs;
    }

    void credentialsTheProviderDidNotIssueAreRefused()
    {
        QFETCH(QString, providerId);
        QFETCH(QString, idToken);
        QFETCH(bool, rightAccessToken);
        QFETCH(qint64, waitMs);

        GoogleCredentialFixture fixture;
        const GoogleUser user = awaitTask(fixture.google.signIn(clientId));
        // Time passes after the tokens are issued and before they are presented.
        fixture.clock.advance(waitMs);
        const AuthCredential credential{providerId, idToken.isEmpty() ? user.idToken : idToken,
                                        rightAccessToken ? user.accessToken : QStringLiteral("other")};
        const auto error = backendErrorOf(fixture.auth.signInWithCredential(credential));
        QVERIFY(error);
        QVERIFY(isAuthError(*error, AuthErrorCode::InvalidCredential));
        QVERIFY(!fixture.auth.currentAccount());
    }

    void cancelledOrUnconfiguredSignInGivesNoTokens()
    {
        GoogleCredentialFixture fixture;
        // The cancellation applies to one attempt only. The following call already fails for its
        // own reason, the empty client id, and the one after that succeeds.
        fixture.google.cancelNext();
        const auto cancelled = backendErrorOf(fixture.google.signIn(clientId));
        QVERIFY(cancelled);
        QVERIFY(isGoogleSignInError(*cancelled, GoogleSignInErrorCode::Canceled));
        QVERIFY(!fixture.google.isSignedIn());

        const auto unconfigured = backendErrorOf(fixture.google.signIn(QString()));
        QVERIFY(unconfigured);
        QVERIFY(isGoogleSignInError(*unconfigured, GoogleSignInErrorCode::Unknown));

        QVERIFY(!awaitTask(fixture.google.signIn(clientId)).idToken.isEmpty());
        fixture.google.signOut();
        QVERIFY(!fixture.google.isSignedIn());
    }

    void aProviderWithoutIdentityTokenGivesNone()
    {
        GoogleCredentialFixture fixture;
        fixture.google.setWithholdsIdToken(true);
        const GoogleUser user = awaitTask(fixture.google.signIn(clientId));
        QVERIFY(user.idToken.isEmpty());
        // A missing identity token is not made up for by the valid access token: the credential is
        // refused.
        QVERIFY(backendErrorOf(fixture.auth.signInWithCredential(AuthCredential::google(user.idToken, user.accessToken))));
    }

    void aGoogleAccountWithoutAddressHasNone()
    {
        GoogleCredentialFixture fixture;
        GoogleIdentity identity = googleRider();
        // Only the address is cleared; emailVerified stays true in the identity. The account must
        // still report an unverified address, since there is none to verify.
        identity.email.clear();
        fixture.google.setTestAccount(identity);
        const AuthAccount account = fixture.signInWithGoogle();
        QCOMPARE(account.email, QString());
        QVERIFY(!account.emailVerified);
    }

    // In both rows Google has confirmed the address. The column tells whether the password account
    // had confirmed it before.
    void googleJoinsAPasswordAccountOfTheSameAddress_data()
    {
        QTest::addColumn<bool>("verified");
        QTest::addColumn<QStringList>("providers");
        QTest::newRow("confirmed address: both ways in")
            << true << QStringList{AuthProvider::password, AuthProvider::google};
        QTest::newRow("unconfirmed address: the password goes") << false << QStringList{AuthProvider::google};
    }

    void googleJoinsAPasswordAccountOfTheSameAddress()
    {
        QFETCH(bool, verified);
        QFETCH(QStringList, providers);
        GoogleCredentialFixture fixture;
        const AuthAccount created =
            awaitTask(fixture.auth.createAccount(QStringLiteral("google.rider@example.com"), QStringLiteral("secret-1")));
        // Passes the row's value, so the second row leaves the address of the password account
        // unconfirmed.
        fixture.auth.markEmailVerified(created.uid, verified);
        fixture.auth.signOut();

        const AuthAccount joined = fixture.signInWithGoogle();
        // The account keeps its uid in both rows, so whatever is tied to the uid stays with it,
        // even where the password is dropped.
        QCOMPARE(joined.uid, created.uid);
        QCOMPARE(joined.providerIds, providers);
        // Google's confirmation carries over, also to an account whose address was unconfirmed
        // until now.
        QVERIFY(joined.emailVerified);
        fixture.auth.signOut();
        const auto passwordSignIn =
            backendErrorOf(fixture.auth.signInWithPassword(QStringLiteral("google.rider@example.com"), QStringLiteral("secret-1")));
        // No error must come exactly when the address was confirmed beforehand. Otherwise a
        // password set by someone who never proved to own the address would go on opening the
        // account.
        QCOMPARE(!passwordSignIn, verified);
    }

    void anUnconfirmedGoogleAddressCannotClaimAnAccount()
    {
        GoogleCredentialFixture fixture;
        awaitTask(fixture.auth.createAccount(QStringLiteral("google.rider@example.com"), QStringLiteral("secret-1")));
        fixture.auth.signOut();
        GoogleIdentity identity = googleRider();
        // The reverse of the joining test: now it is Google that has not confirmed the address, so
        // the existing account must not be joined.
        identity.emailVerified = false;
        fixture.google.setTestAccount(identity);
        const GoogleUser user = awaitTask(fixture.google.signIn(clientId));
        const auto error =
            backendErrorOf(fixture.auth.signInWithCredential(AuthCredential::google(user.idToken, user.accessToken)));
        QVERIFY(error);
        // The code says that the address belongs to an account with another way in, which differs
        // from the InvalidCredential given for bad tokens.
        QVERIFY(isAuthError(*error, AuthErrorCode::AccountExistsWithDifferentCredential));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(GoogleCredentialTest)
#include "tst_google_credential.moc"
