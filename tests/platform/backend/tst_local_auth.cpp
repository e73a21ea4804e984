/*
 * Exercises LocalAuth with passwords: creating accounts, signing in and out, the stored file,
 * tokens, deletion and injected failures. Two states run through the tests, the account records
 * that stand in for a server and the session's own copy of the signed-in account. Changes to a
 * record reach the session only through reload, which also ends sessions whose account is gone or
 * disabled. Most tests await one request at a time and count the accountChanged signals, while the
 * hashing test lets requests overlap. A fixture's clock is moved only by the test, so times can be
 * compared exactly.
 */
#include "../TestFiles.h"
#include "BackendErrorOf.h"
#include "backend/local/GoogleTokenRegistry.h"
#include "backend/local/LocalAuth.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "TestRunner.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Few iterations keep the tests fast; the stored count travels with each hash.
constexpr int testIterations = 1000;

// Lower case, as accounts hold it; tests sign in with other spellings and compare with this one.
const QString riderEmail = QStringLiteral("rider@example.com");
// The Ä makes the encodings differ: the 15 characters take 16 bytes in UTF-8, 15 in Latin-1 and 30
// in UTF-16. The search through the stored file relies on that.
const QString riderPassword = QStringLiteral("Sup3r-Geheim-Ä!");

struct LocalAuthFixture
{
    // Only the tests about the stored file pass a path. A second fixture on the same path plays
    // the restarted app.
    explicit LocalAuthFixture(const QString &storeFile = {}, int iterations = testIterations)
        : auth(clock, std::make_shared<GoogleTokenRegistry>(clock), storeFile, iterations)
    {
    }

    // Declared before auth, because members are built in this order and the initialiser of auth
    // already uses the clock.
    TestClock clock;
    LocalAuth auth;
};

} // namespace

// Lets the test tables hold the expected error codes as QVariant values. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(AuthErrorCode)

class LocalAuthTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createdAccountIsSignedInAndCanSignInAgain()
    {
        LocalAuthFixture fixture;
        QSignalSpy changes(&fixture.auth, &Auth::accountChanged);
        QVERIFY(!fixture.auth.currentAccount());

        const AuthAccount created =
            awaitTask(fixture.auth.createAccount(QStringLiteral("Rider@Example.com"), riderPassword));
        // The uid is 28 letters and digits, whatever the address was.
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{28}$")).match(created.uid).hasMatch());
        QCOMPARE(created.email, riderEmail);
        QCOMPARE(created.providerIds, QStringList{AuthProvider::password});
        QVERIFY(!created.emailVerified);
        QCOMPARE(*fixture.auth.currentAccount(), created);
        QCOMPARE(changes.size(), 1);

        fixture.auth.signOut();
        QVERIFY(!fixture.auth.currentAccount());
        QCOMPARE(changes.size(), 2);
        // Signing out without a session is allowed and sends no signal, so the count stays at 2.
        fixture.auth.signOut();
        QCOMPARE(changes.size(), 2);

        // The address is matched without regard to case; the password is not changed in any way.
        const AuthAccount again = awaitTask(fixture.auth.signInWithPassword(QStringLiteral("RIDER@example.com"), riderPassword));
        QCOMPARE(again.uid, created.uid);
        QCOMPARE(changes.size(), 3);
    }

    // The key is stretched on a thread of its own: the caller's thread goes on turning its event
    // loop (the window keeps drawing and takes taps while the busy button shows), two requests for
    // one address that overlap still make one account, and a sign-in judges the password the
    // account holds when the stretching ends.
    void passwordsAreHashedOffTheCallersThread()
    {
        LocalAuthFixture fixture;
        // Both requests start before the event loop turns, so both are under way while the address
        // is still free.
        TaskProbe<AuthAccount> first(fixture.auth.createAccount(riderEmail, riderPassword));
        TaskProbe<AuthAccount> second(fixture.auth.createAccount(riderEmail, riderPassword));
        // Were the hashing done in the call itself, the task would already be finished here.
        QVERIFY(!first.isDone());
        QVERIFY(first.waitDone());
        QVERIFY(second.waitDone());
        // Exactly one of the two fails. Which one is left open, because the order in which the
        // hashing threads finish is not fixed.
        QVERIFY(first.failed() != second.failed());
        TaskProbe<AuthAccount> &created = first.failed() ? second : first;
        try {
            // A probe keeps the failure as an exception pointer, so it is thrown again to get at
            // its code.
            std::rethrow_exception(first.failed() ? first.error() : second.error());
        } catch (const BackendError &error) {
            QCOMPARE(error.code(), static_cast<int>(AuthErrorCode::EmailAlreadyInUse));
        }

        fixture.auth.signOut();
        TaskProbe<AuthAccount> signIn(fixture.auth.signInWithPassword(riderEmail, riderPassword));
        QVERIFY(!signIn.isDone());
        QVERIFY(signIn.waitDone());
        QCOMPARE(signIn.value().uid, created.value().uid);

        fixture.auth.signOut();
        // The password is right when the sign-in starts, but it is replaced before the hashing
        // ends. The result must follow the new password, so the old one is refused.
        TaskProbe<AuthAccount> stale(fixture.auth.signInWithPassword(riderEmail, riderPassword));
        fixture.auth.setPassword(created.value().uid, QStringLiteral("another-secret"));
        QVERIFY(stale.waitDone());
        QVERIFY(stale.failed());
        try {
            std::rethrow_exception(stale.error());
        } catch (const BackendError &error) {
            QCOMPARE(error.code(), static_cast<int>(AuthErrorCode::WrongPassword));
        }
    }

    // The create column chooses between createAccount and signInWithPassword; the other columns
    // are the arguments and the expected code. The accounts "taken" and "blocked" are set up by
    // the test itself.
    void refusedRequests_data()
    {
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<AuthErrorCode>("expected");

        QTest::newRow("create: no address") << true << QString() << riderPassword << AuthErrorCode::MissingEmail;
        QTest::newRow("create: no @") << true << QStringLiteral("rider.example.com") << riderPassword
                                      << AuthErrorCode::InvalidEmail;
        QTest::newRow("create: no domain dot") << true << QStringLiteral("rider@example") << riderPassword
                                               << AuthErrorCode::InvalidEmail;
        // The leading space is not trimmed away but makes the address invalid.
        QTest::newRow("create: space") << true << QStringLiteral(" new@example.com") << riderPassword
                                       << AuthErrorCode::InvalidEmail;
        QTest::newRow("create: five characters") << true << QStringLiteral("new@example.com") << QStringLiteral("12345")
                                                 << AuthErrorCode::WeakPassword;
        QTest::newRow("create: address taken, other case")
            << true << QStringLiteral("TAKEN@example.com") << riderPassword << AuthErrorCode::EmailAlreadyInUse;
        QTest::newRow("sign-in: wrong password") << false << QStringLiteral("taken@example.com")
                                                 << QStringLiteral("secret-2") << AuthErrorCode::WrongPassword;
        // An empty password gets no code of its own and counts as a wrong one.
        QTest::newRow("sign-in: empty password") << false << QStringLiteral("taken@example.com") << QString()
                                                 << AuthErrorCode::WrongPassword;
        QTest::newRow("sign-in: unknown address") << false << QStringLiteral("nobody@example.com") << riderPassword
                                                  << AuthErrorCode::UserNotFound;
        QTest::newRow("sign-in: disabled") << false << QStringLiteral("blocked@example.com")
                                           << QStringLiteral("secret-1") << AuthErrorCode::UserDisabled;
        // The password is judged before the disabled flag: "guess" gives WrongPassword, while the
        // right "secret-1" in the row above gives UserDisabled. The state of the account is told
        // only to someone who knows its password.
        QTest::newRow("sign-in: disabled, wrong password")
            << false << QStringLiteral("blocked@example.com") << QStringLiteral("guess") << AuthErrorCode::WrongPassword;
    }

    void refusedRequests()
    {
        QFETCH(bool, create);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(AuthErrorCode, expected);

        LocalAuthFixture fixture;
        awaitTask(fixture.auth.createAccount(QStringLiteral("taken@example.com"), QStringLiteral("secret-1")));
        const AuthAccount blocked =
            awaitTask(fixture.auth.createAccount(QStringLiteral("blocked@example.com"), QStringLiteral("secret-1")));
        // The account is disabled while it is still signed in, since creating it opened a session.
        // The sign-out ends that session, so the request under test starts without one.
        fixture.auth.setDisabled(blocked.uid, true);
        fixture.auth.signOut();
        // The spy comes after the preparation, so it counts only signals of the refused request,
        // and there must be none.
        QSignalSpy changes(&fixture.auth, &Auth::accountChanged);

        // Only the chosen branch is evaluated, so only one of the two requests is started.
        const auto error = backendErrorOf(create ? fixture.auth.createAccount(email, password)
                                                 : fixture.auth.signInWithPassword(email, password));
        QVERIFY(error);
        QCOMPARE(error->domain(), ErrorDomain::auth);
        QCOMPARE(error->code(), static_cast<int>(expected));
        QVERIFY(!error->message().isEmpty());
        QVERIFY(!fixture.auth.currentAccount());
        QCOMPARE(changes.size(), 0);
        // The rows with a space and with five characters use this address; a refused creation must
        // not leave an account behind. In the other rows it was never used.
        QVERIFY(fixture.auth.uidForEmail(QStringLiteral("new@example.com")).isEmpty());
    }

    void thePasswordIsNeverStored()
    {
        QTemporaryDir folder;
        const QString store = folder.filePath(QStringLiteral("accounts.json"));
        LocalAuthFixture fixture(store);
        awaitTask(fixture.auth.createAccount(riderEmail, riderPassword));
        // A second account with the same password, so that the salts can be compared below.
        awaitTask(fixture.auth.createAccount(QStringLiteral("twin@example.com"), riderPassword));

        const QByteArray bytes = readFile(store);
        // An empty file would pass the search below without proving anything.
        QVERIFY(!bytes.isEmpty());
        const QByteArray secret = riderPassword.toUtf8();
        // The password is searched for as plain UTF-8, as hex in both cases, as Base64 in both
        // alphabets, in Latin-1 and in UTF-16. The size is doubled for the last one because each
        // UTF-16 unit takes two bytes.
        for (const QByteArray &form :
             {secret, secret.toHex(), secret.toHex().toUpper(), secret.toBase64(),
              secret.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals),
              riderPassword.toLatin1(), QByteArray(reinterpret_cast<const char *>(riderPassword.utf16()), riderPassword.size() * 2)}) {
            QVERIFY2(!bytes.contains(form), form.constData());
        }
        // Same password, different salts: the two stored hashes differ.
        const QRegularExpression hashes(QStringLiteral("\"hash\": \"([^\"]+)\""));
        // The pattern expects one blank after the colon, as in indented JSON. If the file were
        // written in compact form, nothing would be found and the count of 2 would fail.
        QStringList found;
        for (const auto &match : hashes.globalMatch(QString::fromUtf8(bytes)))
            found.append(match.captured(1));
        QCOMPARE(found.size(), 2);
        QVERIFY(found.at(0) != found.at(1));
    }

    void accountsAndTheSessionSurviveARestart()
    {
        QTemporaryDir folder;
        // The folder "data" does not exist yet, so the store has to create it before it can write.
        const QString store = folder.filePath(QStringLiteral("data/accounts.json"));
        // Declared outside the block because the uid is needed after the first fixture is gone.
        AuthAccount created;
        {
            LocalAuthFixture first(store);
            created = awaitTask(first.auth.createAccount(riderEmail, riderPassword));
            first.auth.markEmailVerified(created.uid);
            // The confirmation only changes the record; the reload takes it into the session,
            // which the second fixture must then find confirmed.
            awaitTask(first.auth.reload());
        }
        // A different count for new hashes must not break the stored one.
        LocalAuthFixture second(store, testIterations * 2);
        QCOMPARE(second.auth.loadError(), QString());
        // The session is restored without a new sign-in.
        QVERIFY(second.auth.currentAccount());
        QCOMPARE(*second.auth.currentAccount(), *second.auth.account(created.uid));
        QVERIFY(second.auth.currentAccount()->emailVerified);
        second.auth.signOut();
        QCOMPARE(awaitTask(second.auth.signInWithPassword(riderEmail, riderPassword)).uid, created.uid);
        // The wrong password is tried as well, to show that the restored hash is really compared.
        QCOMPARE(backendErrorOf(second.auth.signInWithPassword(riderEmail, QStringLiteral("wrong-1")))->code(),
                 static_cast<int>(AuthErrorCode::WrongPassword));
    }

    // Each row is a file that must be refused as a whole: cut-off JSON, the wrong top-level type,
    // a missing uid, an iteration count of two billion and a version other than the 1 used in the
    // other rows.
    void anUnreadableStoreIsLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{\"version\": 1, \"accounts\": [");
        QTest::newRow("not an object") << QByteArray("[1, 2]");
        QTest::newRow("account without uid") << QByteArray(R"({"version": 1, "accounts": [{"email": "a@b.de"}]})");
        // The entry is well formed apart from the count. Accepting it would make a sign-in to this
        // account run two billion rounds of hashing, so it is refused when the file is loaded.
        QTest::newRow("absurd iteration count")
            << QByteArray(R"({"version": 1, "accounts": [{"uid": "u1", "email": "a@b.de", "password":
               {"algorithm": "pbkdf2-sha256", "iterations": 2000000000,
                "salt": "AAAAAAAAAAAAAAAAAAAAAA==", "hash": "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="}}]})");
        QTest::newRow("unknown version") << QByteArray(R"({"version": 7, "accounts": []})");
    }

    void anUnreadableStoreIsLeftAlone()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        const QString store = folder.filePath(QStringLiteral("accounts.json"));
        {
            // The block closes the file, and so writes out its buffer, before the fixture reads
            // it.
            QFile file(store);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        LocalAuthFixture fixture(store);
        QVERIFY(!fixture.auth.loadError().isEmpty());
        // The message names the file, so the user can tell which one to look at.
        QVERIFY(fixture.auth.loadError().contains(store));
        QVERIFY(!fixture.auth.currentAccount());

        // Saving a new account would replace the unreadable file and lose whatever it still holds.
        // The request is therefore refused with InternalError, and the bytes are compared at the
        // end.
        const auto error = backendErrorOf(fixture.auth.createAccount(riderEmail, riderPassword));
        QVERIFY(error);
        QCOMPARE(error->code(), static_cast<int>(AuthErrorCode::InternalError));
        QVERIFY(backendErrorOf(fixture.auth.signInWithPassword(QStringLiteral("a@b.de"), riderPassword)));
        QCOMPARE(readFile(store), content);
    }

    void reloadBringsServerChanges()
    {
        LocalAuthFixture fixture;
        const AuthAccount created = awaitTask(fixture.auth.createAccount(riderEmail, riderPassword));
        QSignalSpy changes(&fixture.auth, &Auth::accountChanged);

        fixture.auth.markEmailVerified(created.uid);
        // The session still shows its old copy, while account() already gives the changed record.
        QVERIFY(!fixture.auth.currentAccount()->emailVerified);
        QVERIFY(fixture.auth.account(created.uid)->emailVerified);

        awaitTask(fixture.auth.reload());
        QVERIFY(fixture.auth.currentAccount()->emailVerified);
        QCOMPARE(changes.size(), 1);
        // A reload that finds nothing new sends no signal, so the count stays at 1.
        awaitTask(fixture.auth.reload());
        QCOMPARE(changes.size(), 1);
    }

    void reloadSignsOutAnAccountTheServerNoLongerHonours_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::addColumn<AuthErrorCode>("expected");
        QTest::newRow("removed") << true << AuthErrorCode::UserNotFound;
        QTest::newRow("disabled") << false << AuthErrorCode::UserDisabled;
    }

    // Removing or disabling the record does not touch the session at once; it ends with the next
    // reload.
    void reloadSignsOutAnAccountTheServerNoLongerHonours()
    {
        QFETCH(bool, removed);
        QFETCH(AuthErrorCode, expected);
        LocalAuthFixture fixture;
        const AuthAccount created = awaitTask(fixture.auth.createAccount(riderEmail, riderPassword));
        if (removed)
            QVERIFY(fixture.auth.removeAccount(created.uid));
        else
            fixture.auth.setDisabled(created.uid, true);
        QVERIFY(fixture.auth.currentAccount());
        QSignalSpy changes(&fixture.auth, &Auth::accountChanged);

        QCOMPARE(backendErrorOf(fixture.auth.reload())->code(), static_cast<int>(expected));
        QVERIFY(!fixture.auth.currentAccount());
        QCOMPARE(changes.size(), 1);
        // The first reload gave the reason and ended the session. The second finds nobody signed
        // in and reports just that.
        QCOMPARE(backendErrorOf(fixture.auth.reload())->code(), static_cast<int>(AuthErrorCode::NullUser));
    }

    void theTokenCarriesTheTimeOfTheLastSignIn()
    {
        LocalAuthFixture fixture;
        // Without a session there is no token to give.
        QCOMPARE(backendErrorOf(fixture.auth.idTokenResult(false))->code(), static_cast<int>(AuthErrorCode::NullUser));

        const qint64 signedInAt = fixture.clock.nowMs();
        awaitTask(fixture.auth.createAccount(riderEmail, riderPassword));
        // The clock moves 271 seconds after the sign-in and before the first token. The token is
        // then issued at signedInAt + 271'000, while its sign-in time stays at signedInAt.
        fixture.clock.advance(271'000);
        const AuthTokenResult first = awaitTask(fixture.auth.idTokenResult(false));
        QCOMPARE(first.authTimeMs, signedInAt);
        QCOMPARE(first.issuedAtMs, signedInAt + 271'000);
        QCOMPARE(first.signInProvider, AuthProvider::password);
        QVERIFY(!first.token.isEmpty());

        // A cached token is handed out again until a refresh is forced.
        QCOMPARE(awaitTask(fixture.auth.idTokenResult(false)).token, first.token);
        // Only the forced refresh gives a different token, although the clock has not moved in
        // between.
        QVERIFY(awaitTask(fixture.auth.idTokenResult(true)).token != first.token);

        // The new sign-in time shows without a forced refresh, so a token cached before the change
        // must not be handed out with the old time.
        fixture.auth.setAuthTime(fixture.auth.currentAccount()->uid, signedInAt + 200'000);
        QCOMPARE(awaitTask(fixture.auth.idTokenResult(false)).authTimeMs, signedInAt + 200'000);

        fixture.auth.signOut();
        awaitTask(fixture.auth.signInWithPassword(riderEmail, riderPassword));
        // A new sign-in replaces the time set by hand with the present time of the clock, here
        // signedInAt + 271'000.
        QCOMPARE(awaitTask(fixture.auth.idTokenResult(false)).authTimeMs, fixture.clock.nowMs());
    }

    void deletionRemovesTheAccountAndFreesTheAddress()
    {
        LocalAuthFixture fixture;
        const AuthAccount created = awaitTask(fixture.auth.createAccount(riderEmail, riderPassword));
        QSignalSpy changes(&fixture.auth, &Auth::accountChanged);
        awaitTask(fixture.auth.deleteAccount());

        QVERIFY(!fixture.auth.currentAccount());
        QCOMPARE(changes.size(), 1);
        QVERIFY(!fixture.auth.account(created.uid));
        QCOMPARE(backendErrorOf(fixture.auth.signInWithPassword(riderEmail, riderPassword))->code(),
                 static_cast<int>(AuthErrorCode::UserNotFound));
        // The address can be used again, but the new account gets another uid, so it does not
        // inherit anything kept under the old one.
        QVERIFY(awaitTask(fixture.auth.createAccount(riderEmail, riderPassword)).uid != created.uid);
        fixture.auth.signOut();
        QCOMPARE(backendErrorOf(fixture.auth.deleteAccount())->code(), static_cast<int>(AuthErrorCode::NullUser));
    }

    void injectedFailuresChangeNothing()
    {
        LocalAuthFixture fixture;
        const AuthAccount created = awaitTask(fixture.auth.createAccount(riderEmail, riderPassword));
        // The next two calls fail, and they are the deletion and the sign-out below. The second
        // deletion is the third call and goes through.
        fixture.auth.failNext(AuthErrorCode::NetworkError, 2);

        QCOMPARE(backendErrorOf(fixture.auth.deleteAccount())->code(), static_cast<int>(AuthErrorCode::NetworkError));
        try {
            // Signing out is no task but throws straight away, so backendErrorOf cannot be used
            // here. QFAIL covers the case that nothing is thrown.
            fixture.auth.signOut();
            QFAIL("sign-out should have failed");
        } catch (const BackendError &error) {
            QVERIFY(isAuthError(error, AuthErrorCode::NetworkError));
        }
        // After both failures the same account is still signed in.
        QCOMPARE(fixture.auth.currentAccount()->uid, created.uid);
        awaitTask(fixture.auth.deleteAccount());
        QVERIFY(!fixture.auth.currentAccount());
    }
};

QUILLMERE_TEST_GUILESS_MAIN(LocalAuthTest)
#include "tst_local_auth.moc"
