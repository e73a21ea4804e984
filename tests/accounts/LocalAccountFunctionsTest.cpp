/*
 * Runs the local account functions against a freshly installed test platform with its own clock,
 * database, storage and login store, so nothing leaves the machine. A test usually registers a
 * rider, takes the mailed link from the lines collected in m_announced, and feeds it to the
 * confirmation or reset functions directly, through a console, or through the script's pipe.
 * Function calls act for whoever is signed in on the platform's auth, so the order of registering,
 * signing out and calling matters. Time passes only where a test advances the clock, which makes
 * delays, lifetimes and time stamps exact. Several tests register the functions a second time, to
 * replace handlers or to put a failing server in front.
 */
#include "localserver/LocalAccountFunctions.h"
#include "localserver/LocalLegalDocuments.h"
#include "localserver/LocalLinkConsole.h"
#include "session/AuthRepository.h"
#include "session/AuthRepositoryError.h"
#include "session/AuthViewModel.h"
#include "session/LegalConsentViewModel.h"
#include "TestRunner.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/AccountErasure.h"
#include "backend/local/LocalFileStorage.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalDocumentServer.h"
#include "testing/BlockingHttpGet.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <sys/stat.h>

namespace {

const QString newcomerEmailOnServer = QStringLiteral("newcomer@example.com");
// The password of the accounts created here. The reset tests rely on it to tell whether the old
// password still signs in.
const QString password = QStringLiteral("secret123");

// Birth date as days since 1970-01-01, the form the profile request carries. It is derived from
// the test clock in UTC, so the machine's date and time zone play no part. With the clock on
// 2025-06-15 the birth date is 2000-06-15, which is day 11123. From a 29 February, addYears falls
// back to 28 February when the target year has none.
qint64 birthDayTwentyFiveYearsAgo(TestPlatform &platform)
{
    const QDate today = QDateTime::fromMSecsSinceEpoch(platform.clock->nowMs(), QTimeZone::utc()).date();
    return QDate(1970, 1, 1).daysTo(today.addYears(-25));
}

// Takes the first confirmation link out of an announced line; the match runs up to the next white
// space. Without a match captured(1) is empty and the URL is invalid, so a wrong mail shows up in
// the caller's checks.
QUrl linkIn(const QString &line)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("(quillmere-local://verify-email\\S+)")).match(line);
    return QUrl(match.captured(1), QUrl::StrictMode);
}

// The same for reset links. The pattern names the other host, so a confirmation mail passed in by
// mistake gives an invalid URL and not a link of the wrong kind.
QUrl resetLinkIn(const QString &line)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("(quillmere-local://reset-password\\S+)")).match(line);
    return QUrl(match.captured(1), QUrl::StrictMode);
}

// The status and body of a GET (or another method) to the loopback server.
struct Fetched
{
    // Stays 0 when no answer came in time, a value no expected HTTP status equals.
    int status = 0;
    QByteArray body;
};

// Sends one request and waits up to five seconds for its end. HTTP errors such as 404 are returned
// as a status and not raised, so callers can compare them directly.
Fetched fetch(const QUrl &url, const QByteArray &method = "GET")
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    // Declared after the manager, so the reply is destroyed first. The manager is the reply's
    // parent and would otherwise delete it while the unique_ptr still held it.
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method));
    // qWaitFor keeps processing events while it waits. The reply needs that to make progress, so a
    // plain sleep here would run into the timeout.
    if (!QTest::qWaitFor([&reply] { return reply->isFinished(); }, 5000))
        return {};
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

// "createUserProfile" as seen by a client whose answer got lost: the profile is stored by `server`,
// then the call fails as timed out.
QCoro::Task<QVariant> storeProfileAndLoseTheAnswer(LocalFunctions *server, QVariantMap request, CallContext context)
{
    // The profile has to be stored before the throw below, and the caller's context is passed on
    // so that it is stored for the account that called. The arguments are taken by value because a
    // coroutine may be suspended while its caller's variables are gone.
    co_await server->callAs(std::move(context), QStringLiteral("createUserProfile"), std::move(request));
    // Reached only if storing succeeded; an error from the server itself would pass through in
    // place of this one.
    throw BackendError(ErrorDomain::functions, BackendCode::DeadlineExceeded, QStringLiteral("answer lost"));
}

} // namespace

// Qt Test runs the private slots: init() before and cleanup() after each test function, and again
// for each row that a matching _data slot adds. Rows therefore never see each other's accounts,
// mails or clock.
class LocalAccountFunctionsTest : public QObject
{
    Q_OBJECT

private:
    // Replaced as a whole by init(); the helpers below use whichever platform is installed at the
    // moment.
    TestPlatform m_platform;
    // Holds the mail folder. A new directory per test lets a test count the mail files, and the
    // old one is deleted when the pointer is reassigned.
    std::unique_ptr<QTemporaryDir> m_mail;
    // The lines the functions announced, oldest first. Each mail adds one line containing its
    // link, so last() belongs to the latest mail.
    QStringList m_announced;

    // Calls a function as the app would and waits for the answer. The caller is the account signed
    // in on m_platform.auth, or nobody after signOut(). A refusal is thrown as BackendError, which
    // fails a test that doesn't expect it.
    QVariant call(const QString &name, const QVariantMap &request = {})
    {
        return awaitTask(m_platform.functions->call(name, request));
    }

    // Turns a refusal into its code so that it can be compared; 0 means that the call succeeded.
    // Only BackendError is caught, so any other exception still fails the test.
    int failureCode(const QString &name, const QVariantMap &request = {})
    {
        try {
            call(name, request);
        } catch (const BackendError &error) {
            return error.code();
        }
        return 0;
    }

    // A complete, acceptable registration in which only the username varies, so a refusal can be
    // put down to the name or to the state of the account.
    QVariantMap profileRequest(const QString &username)
    {
        return {{QStringLiteral("username"), username},
                {QStringLiteral("birthDateEpochDay"), birthDayTwentyFiveYearsAgo(m_platform)},
                {QStringLiteral("vehicleCategories"), QVariantList{QStringLiteral("E_BIKE")}},
                {QStringLiteral("language"), QStringLiteral("de")}};
    }

    // Creates the login and then its profile. No sign-in is needed in between because
    // createAccount leaves the new account signed in, and it stays signed in on return. The
    // confirmation mail has been announced by then as well, which is why tests that count reset
    // mails clear m_announced first.
    QString registerRider(const QString &address, const QString &username)
    {
        const QString uid = awaitTask(m_platform.auth->createAccount(address, password)).uid;
        call(QStringLiteral("createUserProfile"), profileRequest(username));
        return uid;
    }

private Q_SLOTS:
    void init()
    {
        // Has to come first: the registration below takes references into the platform installed
        // here.
        m_platform = TestPlatform::install();
        m_mail = std::make_unique<QTemporaryDir>();
        m_announced.clear();
        LocalAccountOptions options;
        options.mailFolder = m_mail->filePath(QStringLiteral("mail"));
        // The callback writes into this object, which outlives the handlers that hold it.
        options.announce = [this](const QString &line) { m_announced.append(line); };
        // The consent check expects document addresses to be this base plus the document's name,
        // for example .../quillmereLegal/nutzungsbedingungen.
        options.legalBaseUrl = QStringLiteral("https://legal.example.com/quillmereLegal");
        // Installs the handlers with mail and legal options. Tests that need other options call
        // this again on the same functions object, and the later registration replaces the earlier
        // one.
        registerLocalAccountFunctions(*m_platform.functions, *m_platform.auth, *m_platform.database, *m_platform.clock,
                                      options);
    }

    void cleanup() { Platform::uninstall(); }

    // What a newcomer does on one machine: register, confirm the address, accept the terms.
    void aNewcomerGetsIn()
    {
        AuthViewModel &session = Platform::current().shared<AuthViewModel>();
        // The session looks for an existing login on its own at first, so the test waits until
        // that is over before it starts typing.
        QTRY_VERIFY(!session.isCheckingSession());
        session.startUsernameCheck(QStringLiteral("Newcomer"));
        // The username check waits for a pause in typing, measured on the test clock. Without this
        // step the delay would never elapse and the check would never be sent.
        m_platform.clock->advance(AuthViewModel::usernameCheckDelayMs);
        QTRY_COMPARE(session.usernameAvailability(), UsernameAvailability::Available);

        awaitTask(session.registerAccount(newcomerEmailOnServer, password, QStringLiteral("Newcomer"), birthDayTwentyFiveYearsAgo(m_platform),
                                          {VehicleCategory::moped}));
        QVERIFY2(session.errorMessage().isEmpty(), qPrintable(session.errorMessage()));
        QVERIFY(session.needsEmailVerification());
        // Registering sends exactly one mail, which is both announced and written to the mail
        // folder.
        QCOMPARE(m_announced.size(), 1);
        const QUrl link = linkIn(m_announced.first());
        QVERIFY(link.isValid());
        const QStringList files = QDir(m_mail->filePath(QStringLiteral("mail"))).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile mail(QDir(m_mail->filePath(QStringLiteral("mail"))).filePath(files.first()));
        QVERIFY(mail.open(QIODevice::ReadOnly));
        // The mail holds the link in its percent-encoded form, so the URL has to be written fully
        // encoded to be found in the text.
        QVERIFY(QString::fromUtf8(mail.readAll()).contains(link.toString(QUrl::FullyEncoded)));

        // Asking before the link was opened must change nothing: the session goes on waiting for
        // the confirmation.
        awaitTask(session.checkEmailVerifiedAndContinue());
        QVERIFY(session.needsEmailVerification());
        awaitTask(session.resendVerificationEmail());
        QCOMPARE(m_announced.size(), 2);
        // Only the latest link counts.
        QVERIFY(!awaitTask(confirmLocalVerificationLink(link, *m_platform.auth, *m_platform.database)));
        QVERIFY(awaitTask(confirmLocalVerificationLink(linkIn(m_announced.last()), *m_platform.auth, *m_platform.database)));
        // The confirmation happened outside the session, which learns of it only by asking again.
        // Only then is the profile available as the current user.
        awaitTask(session.checkEmailVerifiedAndContinue());
        QVERIFY(!session.needsEmailVerification());
        QVERIFY(session.currentUser());
        QCOMPARE(session.currentUser()->username, QStringLiteral("Newcomer"));
        QCOMPARE(session.currentUser()->vehicleCategories, QList<VehicleCategory>{VehicleCategory::moped});

        LegalConsentViewModel consent;
        awaitTask(consent.check(session.currentUser()->uid));
        QVERIFY(consent.consentRequired());
        QCOMPARE(consent.termsUrl(), QUrl(QStringLiteral("https://legal.example.com/quillmereLegal/nutzungsbedingungen")));
        // The argument is the choice about e-mail updates, which is read back through
        // emailUpdates() below.
        awaitTask(consent.accept(true));
        QVERIFY(!consent.consentRequired());
        QVERIFY(consent.emailUpdates());
        QVERIFY(consent.error().isEmpty());
    }

    void usernamesAreUniqueWhateverTheirCase()
    {
        const QString uid = registerRider(newcomerEmailOnServer, QStringLiteral("Rider"));
        m_platform.auth->signOut();
        // Runs signed out: the availability check is open to someone who has no account yet.
        QCOMPARE(call(QStringLiteral("checkUsernameAvailability"), {{QStringLiteral("username"), QStringLiteral("RIDER")}})
                     .toMap()
                     .value(QStringLiteral("available")),
                 QVariant(false));
        // Three characters long, so the length is acceptable and only the space can be the reason
        // for the refusal.
        QCOMPARE(failureCode(QStringLiteral("checkUsernameAvailability"), {{QStringLiteral("username"), QStringLiteral("a b")}}),
                 int(BackendCode::InvalidArgument));

        // From here the second login exists without a profile. That separates the two refusals
        // below: the taken name on creating gives AlreadyExists, while renaming a profile that
        // isn't there gives NotFound.
        awaitTask(m_platform.auth->createAccount(QStringLiteral("second@example.com"), password));
        QCOMPARE(failureCode(QStringLiteral("createUserProfile"), profileRequest(QStringLiteral("rider"))),
                 int(BackendCode::AlreadyExists));
        QCOMPARE(failureCode(QStringLiteral("updateUsername"), {{QStringLiteral("username"), QStringLiteral("other")}}),
                 int(BackendCode::NotFound));
        call(QStringLiteral("createUserProfile"), profileRequest(QStringLiteral("second")));
        QCOMPARE(failureCode(QStringLiteral("updateUsername"), {{QStringLiteral("username"), QStringLiteral("rIdEr")}}),
                 int(BackendCode::AlreadyExists));
        // The first change is allowed right after registering, so creating the profile doesn't
        // itself start the waiting time between changes.
        const QVariantMap renamed = call(QStringLiteral("updateUsername"), {{QStringLiteral("username"), QStringLiteral("Second2")}}).toMap();
        QCOMPARE(renamed.value(QStringLiteral("username")), QVariant(QStringLiteral("Second2")));
        // The clock hasn't moved since the call, so the stored time can be compared for equality
        // and needs no tolerance.
        QCOMPARE(renamed.value(QStringLiteral("usernameChangedAtEpochMillis")).toLongLong(), m_platform.clock->nowMs());
        Q_UNUSED(uid);
    }

    // The server's refusals of a username (its form, its 14 days) reach the rider in the app's
    // language, as its refusal of a taken name does; its own words are German.
    void usernameRefusalsAreWordedInTheRidersLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("tooSoon");
        QTest::newRow("English") << QStringLiteral("en")
                                 << QStringLiteral("3–24 characters: letters, numbers, dot or underscore.")
                                 << QStringLiteral("You can change your username once every 14 days.");
        QTest::newRow("German") << QStringLiteral("de")
                                << QStringLiteral("3–24 Zeichen: Buchstaben, Zahlen, Punkt oder Unterstrich.")
                                << QStringLiteral("Der Benutzername lässt sich nur alle 14 Tage ändern.");
    }

    void usernameRefusalsAreWordedInTheRidersLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, shortName);
        QFETCH(QString, tooSoon);
        m_platform.setLanguage(language);
        const QString uid = registerRider(newcomerEmailOnServer, QStringLiteral("Rider"));
        const AuthRepository repository;
        // Gives the text the rider would read, or an empty string if the change went through. It
        // catches everything because describeFailure works on the exception pointer, whatever its
        // type.
        const auto refusal = [&](const QString &name) {
            try {
                awaitTask(repository.updateUsername(uid, name));
            } catch (...) {
                return describeFailure(std::current_exception());
            }
            return QString();
        };
        // Two characters, one below the minimum of three; the next name is long enough but
        // contains a space. Both get the same text.
        QCOMPARE(refusal(QStringLiteral("ab")), shortName);
        QCOMPARE(refusal(QStringLiteral("no spaces")), shortName);
        // The two refused attempts must not count as changes, otherwise this one would already be
        // too soon.
        QVERIFY(refusal(QStringLiteral("Rider2")).isEmpty());
        // No time has passed since the change above, so this name, though well formed, falls
        // within the 14 days.
        QCOMPARE(refusal(QStringLiteral("Rider3")), tooSoon);
    }

    void deletionFreesTheNameAndTheAddress()
    {
        const QString uid = registerRider(newcomerEmailOnServer, QStringLiteral("Rider"));
        call(QStringLiteral("deleteAccount"));
        QVERIFY(!m_platform.auth->account(uid));
        QVERIFY(!awaitTask(m_platform.database->getDocument(DocumentPath(QStringLiteral("users"), uid))).exists);
        // Ends the client's session for the deleted account before the same address registers
        // again.
        m_platform.auth->signOut();
        // This is the check itself: if the name or the address were still held, the registration
        // would throw and fail the test.
        registerRider(newcomerEmailOnServer, QStringLiteral("Rider"));
    }

    // The subsystems' erasure runs before the record and the login go: a failing step keeps the
    // account (so the rider can ask again) without keeping the other steps from running, and a
    // deletion asked again completes, pictures included.
    void aFailedErasureKeepsTheAccountToAskAgain()
    {
        const QString uid = registerRider(newcomerEmailOnServer, QStringLiteral("Rider"));
        // Both pictures lie under the rider's own folder, users/<uid>/, where the deletion has to
        // find them.
        for (const QString &picture : {QStringLiteral("avatar.jpg"), QStringLiteral("banner.jpg")})
            awaitTask(m_platform.storage->putData(QStringLiteral("users/%1/%2").arg(uid, picture), "jpeg", QStringLiteral("image/jpeg")));
        QStringList erased;
        bool feedBroken = true;
        auto erasure = std::make_shared<AccountErasure>();
        // The steps write to local variables by reference, so they may run only while this test
        // function does. The co_return makes the body a coroutine even though it waits for
        // nothing.
        erasure->add(QStringLiteral("follow graph"), [&erased](QString who) -> QCoro::Task<> {
            erased.append(QStringLiteral("follow graph ") + who);
            co_return;
        });
        // Added between two working steps, so that the one after it shows whether a failure stops
        // the rest.
        erasure->add(QStringLiteral("posts"), [&feedBroken](QString) -> QCoro::Task<> {
            if (feedBroken)
                throw BackendError(ErrorDomain::database, BackendCode::Unavailable, QStringLiteral("store busy"));
            co_return;
        });
        erasure->add(QStringLiteral("garage"), [&erased](QString who) -> QCoro::Task<> {
            erased.append(QStringLiteral("garage ") + who);
            co_return;
        });
        LocalAccountOptions options;
        options.erasure = erasure;
        options.files = m_platform.storage;
        // Replaces the handlers from init(), whose options had neither erasure steps nor a file
        // storage.
        registerLocalAccountFunctions(*m_platform.functions, *m_platform.auth, *m_platform.database, *m_platform.clock,
                                      options);

        // The step's own code was Unavailable; the caller sees Internal for the deletion as a
        // whole.
        QCOMPARE(failureCode(QStringLiteral("deleteAccount")), int(BackendCode::Internal));
        // The steps run in the order they were added, and "garage" ran although "posts" failed
        // before it.
        QCOMPARE(erased, QStringList({QStringLiteral("follow graph ") + uid, QStringLiteral("garage ") + uid}));
        QVERIFY(m_platform.auth->account(uid));
        QVERIFY(awaitTask(m_platform.database->getDocument(DocumentPath(QStringLiteral("users"), uid))).exists);
        // The pictures are still there as well, so a failed step holds back their removal along
        // with that of the record and the login.
        QVERIFY(m_platform.storage->metadata(QStringLiteral("users/%1/avatar.jpg").arg(uid)));

        feedBroken = false;
        // The rider is still signed in, so the same call can simply be repeated.
        call(QStringLiteral("deleteAccount"));
        QVERIFY(!m_platform.auth->account(uid));
        QVERIFY(!awaitTask(m_platform.database->getDocument(DocumentPath(QStringLiteral("users"), uid))).exists);
        QVERIFY(!m_platform.storage->metadata(QStringLiteral("users/%1/avatar.jpg").arg(uid)));
        QVERIFY(!m_platform.storage->metadata(QStringLiteral("users/%1/banner.jpg").arg(uid)));
    }

    // The registration's profile call stored the profile but its answer never came: the rollback
    // must not leave that profile without its login, holding the username for nobody.
    void aLostProfileAnswerLeavesNoProfileWithoutItsLogin_data()
    {
        QTest::addColumn<bool>("serverReachable");
        QTest::newRow("the rollback reaches the server") << true;
        QTest::newRow("the server is gone for the rollback too") << false;
    }

    void aLostProfileAnswerLeavesNoProfileWithoutItsLogin()
    {
        QFETCH(bool, serverReachable);
        // A second functions object plays the server. It shares login store, database and clock
        // with the platform, so what it stores is what the test finds later. The handler below
        // keeps a pointer to it, so it must outlive the registration.
        LocalFunctions server(*m_platform.clock, m_platform.auth);
        registerLocalAccountFunctions(server, *m_platform.auth, *m_platform.database, *m_platform.clock);
        // Only createUserProfile is redirected; the other functions keep the handlers from init(),
        // among them the deleteAccount that the rollback uses.
        m_platform.functions->setHandler(QStringLiteral("createUserProfile"),
                                         LocalFunctions::Handler([server = &server](QVariantMap request, CallContext context) {
                                             return storeProfileAndLoseTheAnswer(server, std::move(request), std::move(context));
                                         }));
        // In the second row the rollback's call fails too, so the server-side profile can't be
        // removed.
        if (!serverReachable)
            m_platform.functions->setHandler(QStringLiteral("deleteAccount"),
                                             LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) -> QVariant {
                                                 throw BackendError(ErrorDomain::functions, BackendCode::Unavailable,
                                                                    QStringLiteral("offline"));
                                             }));

        try {
            awaitTask(AuthRepository().registerAccount(newcomerEmailOnServer, password, QStringLiteral("Rider"),
                                                       birthDayTwentyFiveYearsAgo(m_platform), {}));
            QFAIL("registered");
        } catch (const BackendError &error) {
            // The caller gets the error of the profile call. A failing rollback must not hide it
            // behind its own Unavailable.
            QCOMPARE(error.code(), int(BackendCode::DeadlineExceeded));
        }
        // Holds in both rows: after a failed registration nobody stays signed in, even if the
        // login itself had to be kept.
        QVERIFY(!m_platform.auth->currentAccount());
        // The search uses the lower-case copy of the name, so "Rider" is found as "rider".
        const QuerySnapshot profiles = awaitTask(m_platform.database->getDocuments(
            Query(CollectionPath(QStringLiteral("users"))).where(QStringLiteral("usernameLower"), Query::Op::Equal, QStringLiteral("rider"))));
        // Empty when no login has this address, so it tells both rows apart without signing in.
        const QString login = m_platform.auth->uidForEmail(newcomerEmailOnServer);
        if (serverReachable) {
            // Both went: the name and the address can register anew.
            QVERIFY(profiles.isEmpty());
            QVERIFY(login.isEmpty());
            QCOMPARE(call(QStringLiteral("checkUsernameAvailability"), {{QStringLiteral("username"), QStringLiteral("Rider")}})
                         .toMap()
                         .value(QStringLiteral("available")),
                     QVariant(true));
            // Throws if the address were still taken, which would fail the test.
            awaitTask(m_platform.auth->createAccount(newcomerEmailOnServer, password));
        } else {
            // Both stay: the profile keeps its owner, who can sign in to it.
            QCOMPARE(profiles.documents.size(), 1);
            // A profile is stored under its owner's uid, so equal ids mean that the profile and
            // the login belong together.
            QCOMPARE(profiles.documents.first().id, login);
        }
    }

    void callsWithoutAnAccountAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        // The functions that act on the caller's own account. The availability check and the
        // password reset are left out because they work signed out.
        for (const char *name : {"createUserProfile", "resendVerificationEmail", "updateUsername", "deleteAccount",
                                 "getLegalConsent", "acceptLegalTerms"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void callsWithoutAnAccountAreRefused()
    {
        QFETCH(QString, name);
        // Nobody is signed in after init(). The same request goes to each function, whether or not
        // its fields suit it, and the answer has to be Unauthenticated regardless.
        QCOMPARE(failureCode(name, profileRequest(QStringLiteral("rider"))), int(BackendCode::Unauthenticated));
    }

    void passwordResetMailsOnlyKnownAddresses()
    {
        registerRider(newcomerEmailOnServer, QStringLiteral("Rider"));
        // Drops the confirmation mail of the registration, so that the count below covers reset
        // mails only.
        m_announced.clear();
        // The answers are equal for an unknown and a known address, so the reply doesn't tell
        // whether an account exists. Only the mail count differs: two requests, one mail.
        QCOMPARE(call(QStringLiteral("sendPasswordResetEmail"), {{QStringLiteral("email"), QStringLiteral("nobody@example.com")}}),
                 call(QStringLiteral("sendPasswordResetEmail"), {{QStringLiteral("email"), newcomerEmailOnServer}}));
        QCOMPARE(m_announced.size(), 1);
        QVERIFY(m_announced.first().contains(newcomerEmailOnServer));
    }

    void acceptanceNeedsTheCurrentVersion()
    {
        registerRider(newcomerEmailOnServer, QStringLiteral("Rider"));
        // Read from the server and not written out here, so a new version of the terms doesn't
        // break the test.
        const QString version = call(QStringLiteral("getLegalConsent")).toMap().value(QStringLiteral("currentVersion")).toString();
        // Each of the two requests is wrong in one point: here the version is outdated though
        // accepted is true, and below the version is current but accepted is false. The differing
        // codes let the client tell them apart.
        QCOMPARE(failureCode(QStringLiteral("acceptLegalTerms"), {{QStringLiteral("termsVersion"), QStringLiteral("old")},
                                                                  {QStringLiteral("accepted"), true}}),
                 int(BackendCode::FailedPrecondition));
        QCOMPARE(failureCode(QStringLiteral("acceptLegalTerms"), {{QStringLiteral("termsVersion"), version},
                                                                  {QStringLiteral("accepted"), false}}),
                 int(BackendCode::InvalidArgument));
        // Neither refused request may leave an acceptance behind.
        QVERIFY(call(QStringLiteral("getLegalConsent")).toMap().value(QStringLiteral("required")).toBool());
    }

    // The person pastes the mailed link into the app's terminal.
    void aPastedLinkConfirmsTheAddress()
    {
        const QString uid = registerRider(newcomerEmailOnServer, QStringLiteral("Rider"));
        QStringList replies;
        LocalLinkConsole console(*m_platform.auth, *m_platform.database, *m_platform.clock,
                                 [&replies](const QString &line) { replies.append(line); });
        // A line without a link is not the console's business: it returns false and stays silent,
        // so other terminal input causes no replies.
        QVERIFY(!awaitTask(console.handleLine(QStringLiteral("hello"))));
        QVERIFY(replies.isEmpty());
        const QString mailed = m_announced.last();
        // The whole announced line is passed, with extra spaces in front; the console has to pick
        // the link out of it.
        QVERIFY(awaitTask(console.handleLine(QStringLiteral("  ") + mailed)));
        QVERIFY(m_platform.auth->account(uid)->emailVerified);
        // The link is used up, so the result is false, but unlike "hello" the line is answered.
        // That makes two replies: the confirmation and this refusal.
        QVERIFY(!awaitTask(console.handleLine(mailed)));
        QCOMPARE(replies.size(), 2);
    }

    // The local client describes its failures in the device language, as the hosted one does.
    void authErrorsFollowTheDeviceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("wrongPassword");
        QTest::addColumn<QString>("expected");
        // The rows vary the language and the reason. In the malformed and unknown rows the address
        // decides the message, although the password is wrong there too.
        QTest::newRow("de: wrong password") << "de" << newcomerEmailOnServer << "wrong1"
                                            << "Das Passwort ist falsch, oder das Konto hat kein Passwort.";
        QTest::newRow("en: wrong password") << "en" << newcomerEmailOnServer << "wrong1"
                                            << "The password is wrong, or the account has no password.";
        QTest::newRow("de: malformed address") << "de" << "not-an-address" << "wrong1"
                                               << "Die E-Mail-Adresse ist nicht richtig geschrieben.";
        QTest::newRow("en: unknown account") << "en" << "nobody@example.com" << "wrong1"
                                             << "There is no account with this identifier. It may have been deleted.";
    }

    void authErrorsFollowTheDeviceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, address);
        QFETCH(QString, wrongPassword);
        QFETCH(QString, expected);
        registerRider(newcomerEmailOnServer, QStringLiteral("Rider"));
        m_platform.auth->signOut();
        // Set after the platform was built and the account registered, so the wording has to
        // follow the language in force when the sign-in fails.
        m_platform.setLanguage(language);
        try {
            awaitTask(m_platform.auth->signInWithPassword(address, wrongPassword));
            QFAIL("signed in");
        } catch (const BackendError &error) {
            QCOMPARE(error.message(), expected);
        }
    }

    // The terminal's answer names the button as the device shows it.
    void confirmationNamesTheButtonInTheDeviceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("button");
        // The expected text includes the quotation marks, which differ between the languages too.
        QTest::newRow("de") << "de" << "„Ich habe bestätigt – weiter“";
        QTest::newRow("en") << "en" << "\"I have confirmed – continue\"";
    }

    void confirmationNamesTheButtonInTheDeviceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, button);
        m_platform.setLanguage(language);
        registerRider(newcomerEmailOnServer, QStringLiteral("Rider"));
        QStringList replies;
        LocalLinkConsole console(*m_platform.auth, *m_platform.database, *m_platform.clock,
                                 [&replies](const QString &line) { replies.append(line); });
        QVERIFY(awaitTask(console.handleLine(m_announced.last())));
        QCOMPARE(replies.size(), 1);
        // Only the button's name is checked, which leaves the rest of the sentence free to change.
        QVERIFY2(replies.first().contains(button), qPrintable(replies.first()));
    }

    // "Forgot password" on one machine: the mail's link, pasted into the terminal, asks for the new
    // password there; the typed password is never repeated.
    void aPastedResetLinkSetsANewPassword()
    {
        m_platform.setLanguage(QStringLiteral("en"));
        const QString uid = registerRider(newcomerEmailOnServer, QStringLiteral("Rider"));
        m_platform.auth->signOut();
        m_announced.clear();
        // Spelled in other letters than at registration: the account has to be found whatever the
        // case of the address.
        call(QStringLiteral("sendPasswordResetEmail"), {{QStringLiteral("email"), QStringLiteral("NEWCOMER@example.com")}});
        QCOMPARE(m_announced.size(), 1);
        const QString mailed = m_announced.first();
        QVERIFY(resetLinkIn(mailed).isValid());

        QStringList replies;
        LocalLinkConsole console(*m_platform.auth, *m_platform.database, *m_platform.clock,
                                 [&replies](const QString &line) { replies.append(line); });
        // False because nothing has been changed yet. The link only puts the console into the
        // state where it takes the next line as the password, which awaitsPassword() shows.
        QVERIFY(!awaitTask(console.handleLine(mailed)));
        QVERIFY(console.awaitsPassword());
        QVERIFY2(replies.last().contains(newcomerEmailOnServer), qPrintable(replies.last()));

        // Too short: asked again, the link still holds.
        QVERIFY(!awaitTask(console.handleLine(QStringLiteral("abc"))));
        QVERIFY(console.awaitsPassword());
        const QString chosen = QStringLiteral("fresh-secret-9");
        // The first line of this exchange to return true, since only now is the password changed.
        QVERIFY(awaitTask(console.handleLine(chosen)));
        QVERIFY(!console.awaitsPassword());
        // Looks through the replies of the whole exchange, including the one to the password that
        // was too short.
        for (const QString &reply : std::as_const(replies))
            QVERIFY(!reply.contains(chosen) && !reply.contains(QStringLiteral("abc")));

        try {
            awaitTask(m_platform.auth->signInWithPassword(newcomerEmailOnServer, password));
            QFAIL("the old password still signs in");
        } catch (const BackendError &error) {
            QVERIFY(isAuthError(error, AuthErrorCode::WrongPassword));
        }
        // The uid is unchanged: the reset replaces the password of the same account and doesn't
        // create a new one.
        QCOMPARE(awaitTask(m_platform.auth->signInWithPassword(newcomerEmailOnServer, chosen)).uid, uid);

        // Used up: the same link asks for nothing any more.
        QVERIFY(!awaitTask(console.handleLine(mailed)));
        QVERIFY(!console.awaitsPassword());
    }

    // An app started without a terminal: scripts/open-link hands the mail's links to the pipe in
    // its data folder, the reset's new password as the next line.
    void linksHandedOverByTheScriptReachTheApp()
    {
        // The wait for "password changed" further down matches the English reply.
        m_platform.setLanguage(QStringLiteral("en"));
        const QString uid = registerRider(newcomerEmailOnServer, QStringLiteral("Rider"));
        QTemporaryDir data;
        QStringList replies;
        LocalLinkConsole console(*m_platform.auth, *m_platform.database, *m_platform.clock,
                                 [&replies](const QString &line) { replies.append(line); });
        // The pipe has to be listening before the script runs, because the script refuses to write
        // when no app reads.
        QVERIFY(console.listenToPipe(data.filePath(QStringLiteral("mail-links"))));
        // Only the owner may read and write, since passwords pass through the pipe. Qt reports the
        // rights of the file's owner and of the current user separately; here they are the same
        // person, so both pairs are set.
        QVERIFY(QFileInfo(data.filePath(QStringLiteral("mail-links"))).permissions()
                == (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser));
        // Runs the script once and tells whether it succeeded. The optional text becomes its
        // standard input, as if typed after the link.
        const auto handOver = [&data](const QString &link, const QByteArray &typed = {}) {
            QProcess script;
            script.start(QStringLiteral(QUILLMERE_OPEN_LINK_SCRIPT), {link, QStringLiteral("--data-dir"), data.path()});
            script.write(typed);
            // Marks the end of the input; a script still reading would otherwise wait for more
            // until the time limit.
            script.closeWriteChannel();
            // The exit code means something only after a normal exit, so a crash is ruled out
            // first.
            return script.waitForFinished(20'000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
        };

        QVERIFY(handOver(linkIn(m_announced.last()).toString()));
        // The script's end says only that the link was handed over. The console handles it on its
        // own afterwards, so the test polls for the result.
        QTRY_VERIFY(m_platform.auth->account(uid)->emailVerified);

        m_platform.auth->signOut();
        call(QStringLiteral("sendPasswordResetEmail"), {{QStringLiteral("email"), newcomerEmailOnServer}});
        const QString chosen = QStringLiteral("piped-secret-7");
        // The line break ends the password's line, the unit in which the console takes its input.
        QVERIFY(handOver(resetLinkIn(m_announced.last()).toString(), chosen.toUtf8() + '\n'));
        QTRY_VERIFY(!replies.isEmpty() && replies.last().contains(QStringLiteral("password changed")));
        QCOMPARE(awaitTask(m_platform.auth->signInWithPassword(newcomerEmailOnServer, chosen)).uid, uid);
    }

    // The pipe goes with the app: the script then says at once that no app reads it.
    void thePipeIsRemovedWithTheConsole()
    {
        QTemporaryDir data;
        const QString path = data.filePath(QStringLiteral("mail-links"));
        {
            // The inner block ends the console's life before the checks below. An empty reply
            // callback is enough here because no line is handled.
            LocalLinkConsole console(*m_platform.auth, *m_platform.database, *m_platform.clock, {});
            QVERIFY(console.listenToPipe(path));
            QVERIFY(QFileInfo(path).exists());
        }
        QVERIFY(!QFileInfo::exists(path));
        // QProcess::execute returns the script's exit code, but a negative number if it can't be
        // started or crashes. Comparing with exactly 1 therefore shows that the script itself
        // refused.
        QCOMPARE(QProcess::execute(QStringLiteral(QUILLMERE_OPEN_LINK_SCRIPT),
                                   {QStringLiteral("quillmere-local://verify-email?x=1"), QStringLiteral("--data-dir"), data.path()}),
                 1);
    }

    // A pipe that an app ended without removing it (killed, say) is read by nobody: the script
    // says so at once, as for a missing pipe, instead of waiting for a reader that never comes.
    void aPipeLeftByAnEndedAppIsRefusedAtOnce()
    {
        QTemporaryDir data;
        const QString path = data.filePath(QStringLiteral("mail-links"));
        // Makes a real pipe that no process has open. Opening such a pipe for writing normally
        // blocks until a reader appears, which is the wait the script has to avoid.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR) == 0);
        QProcess script;
        script.start(QStringLiteral(QUILLMERE_OPEN_LINK_SCRIPT),
                     {QStringLiteral("quillmere-local://verify-email?x=1"), QStringLiteral("--data-dir"), data.path()});
        // A script that hangs on the pipe fails here after 20 seconds and doesn't block the whole
        // run.
        QVERIFY(script.waitForFinished(20'000));
        QCOMPARE(script.exitCode(), 1);
        const QString said = QString::fromUtf8(script.readAllStandardError());
        QVERIFY2(said.contains(QStringLiteral("no running app reads")), qPrintable(said));
    }

    // Under the pipe's name lies something else: it is neither read nor replaced nor removed.
    void onlyAPipeOfItsOwnIsRead()
    {
        QTemporaryDir data;
        const QString path = data.filePath(QStringLiteral("mail-links"));
        QFile notAPipe(path);
        QVERIFY(notAPipe.open(QIODevice::WriteOnly));
        notAPipe.write("kept\n");
        notAPipe.close();
        {
            // The block makes the console's destructor run before the file is read again, so a
            // removal at its end would be noticed too.
            LocalLinkConsole console(*m_platform.auth, *m_platform.database, *m_platform.clock, {});
            QVERIFY(!console.listenToPipe(path));
        }
        QVERIFY(notAPipe.open(QIODevice::ReadOnly));
        QCOMPARE(notAPipe.readAll(), QByteArray("kept\n"));
    }

    // The lifetime includes its last millisecond: a link is valid at exactly
    // localPasswordResetLinkLifetimeMs and invalid one millisecond later. The last row waits no
    // time at all, so only the newer mail can make its link invalid.
    void resetLinksWorkOnceWithinTheirHour_data()
    {
        QTest::addColumn<qint64>("waitedMs");
        QTest::addColumn<bool>("usesTheFirstMail");
        QTest::addColumn<bool>("valid");
        QTest::newRow("at once") << qint64(0) << false << true;
        QTest::newRow("at the hour") << localPasswordResetLinkLifetimeMs << false << true;
        QTest::newRow("after the hour") << localPasswordResetLinkLifetimeMs + 1 << false << false;
        QTest::newRow("an older mail's link") << qint64(0) << true << false;
    }

    void resetLinksWorkOnceWithinTheirHour()
    {
        QFETCH(qint64, waitedMs);
        QFETCH(bool, usesTheFirstMail);
        QFETCH(bool, valid);
        registerRider(newcomerEmailOnServer, QStringLiteral("Rider"));
        m_platform.auth->signOut();
        m_announced.clear();
        // Two mails are sent in each row, so the valid rows also show that the second link works
        // although an earlier one exists.
        call(QStringLiteral("sendPasswordResetEmail"), {{QStringLiteral("email"), newcomerEmailOnServer}});
        call(QStringLiteral("sendPasswordResetEmail"), {{QStringLiteral("email"), newcomerEmailOnServer}});
        QCOMPARE(m_announced.size(), 2);
        const QUrl link = resetLinkIn(usesTheFirstMail ? m_announced.first() : m_announced.last());
        m_platform.clock->advance(waitedMs);
        // Asking whose link it is must not use it up: in the valid rows the reset with the same
        // link still succeeds right after. An invalid link gives an empty address.
        QCOMPARE(awaitTask(localPasswordResetAddress(link, *m_platform.auth, *m_platform.database, *m_platform.clock)),
                 valid ? newcomerEmailOnServer : QString());
        // The new password is acceptable in each row, so the outcome depends on the link alone.
        QCOMPARE(awaitTask(resetLocalPassword(link, QStringLiteral("another-secret"), *m_platform.auth,
                                              *m_platform.database, *m_platform.clock)),
                 valid ? PasswordResetOutcome::Reset : PasswordResetOutcome::InvalidLink);
    }

    void anEmptyLineCancelsTheReset()
    {
        registerRider(newcomerEmailOnServer, QStringLiteral("Rider"));
        m_platform.auth->signOut();
        call(QStringLiteral("sendPasswordResetEmail"), {{QStringLiteral("email"), newcomerEmailOnServer}});
        LocalLinkConsole console(*m_platform.auth, *m_platform.database, *m_platform.clock, {});
        awaitTask(console.handleLine(m_announced.last()));
        QVERIFY(console.awaitsPassword());
        // While a password is awaited, an empty line means giving up and is not taken as a
        // password that is too short, after which the console would go on asking.
        QVERIFY(!awaitTask(console.handleLine(QString())));
        QVERIFY(!console.awaitsPassword());
        // The old password still signs in, so opening the link alone changed nothing.
        QCOMPARE(awaitTask(m_platform.auth->signInWithPassword(newcomerEmailOnServer, password)).email, newcomerEmailOnServer);
    }

    // The legal documents of the installation answer on the loopback host, and only they.
    void legalDocumentsAreServedOnTheLoopbackHost()
    {
        // The folder's name contains markup characters, so that the privacy page shows whether it
        // escapes the path it prints.
        const QString folder = m_mail->filePath(QStringLiteral("data <b>&</b>"));
        LocalDocumentServer server;
        serveLocalLegalDocuments(server, folder);
        QVERIFY(server.start());
        QCOMPARE(server.origin().host(), QStringLiteral("127.0.0.1"));
        const QString root = server.origin().toString() + localLegalPath;

        for (const char *name : {"nutzungsbedingungen", "datenschutz", "impressum"}) {
            const Fetched page = fetch(QUrl(root + QLatin1Char('/') + QLatin1String(name)));
            QCOMPARE(page.status, 200);
            QVERIFY(page.body.startsWith("<!DOCTYPE html>"));
        }
        // The privacy notice names where everything is kept, as text and not as markup.
        const QString privacy = QString::fromUtf8(fetch(QUrl(root + QStringLiteral("/datenschutz"))).body);
        // The expected text is built the same way as a person would see it: native separators
        // first, then escaping, which turns "<b>&</b>" into "&lt;b&gt;&amp;&lt;/b&gt;".
        QVERIFY(privacy.contains(QDir::toNativeSeparators(folder).toHtmlEscaped() + QStringLiteral("/backend/accounts.json")));
        QVERIFY(!privacy.contains(QStringLiteral("<b>&</b>")));

        // A known page with the wrong method gives 405, while an unknown path gives 404.
        QCOMPARE(fetch(QUrl(root + QStringLiteral("/datenschutz")), "POST").status, 405);
        QCOMPARE(fetch(QUrl(root + QStringLiteral("/unknown"))).status, 404);
        // %2E%2E is an encoded ".." and %2F an encoded "/". Neither spelling may lead to the page
        // that the plain address serves.
        QCOMPARE(fetch(QUrl(server.origin().toString() + QStringLiteral("/quillmereLegal/%2E%2E/datenschutz"))).status, 404);
        QCOMPARE(fetch(QUrl(root + QStringLiteral("/datenschutz%2F"))).status, 404);

        // A reader that waits on the main thread, as a web view opening the page may, is answered.
        const BlockingHttpAnswer waited = blockingHttpGet(QUrl(root + QStringLiteral("/impressum")));
        QCOMPARE(waited.status, 200);
        QVERIFY(waited.body.startsWith("<!DOCTYPE html>"));
    }

    // Each row breaks one condition and keeps the others. The first has uid and code but the wrong
    // scheme; the third has a uid that decodes to "a/b", which would add a level to a document
    // path; the last is well formed but belongs to no account.
    void foreignLinksAreNotConfirmations_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("other scheme") << QStringLiteral("https://verify-email?uid=a&code=b");
        QTest::newRow("no code") << QStringLiteral("quillmere-local://verify-email?uid=a");
        QTest::newRow("path in uid") << QStringLiteral("quillmere-local://verify-email?uid=a%2Fb&code=c");
        QTest::newRow("unknown uid") << QStringLiteral("quillmere-local://verify-email?uid=nobody&code=c");
    }

    void foreignLinksAreNotConfirmations()
    {
        QFETCH(QString, link);
        // A link that doesn't fit is an ordinary false and not an exception, so callers can pass
        // on whatever was pasted.
        QVERIFY(!awaitTask(confirmLocalVerificationLink(QUrl(link), *m_platform.auth, *m_platform.database)));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included at the end, after the class is complete.
QUILLMERE_TEST_GUILESS_MAIN(LocalAccountFunctionsTest)
#include "LocalAccountFunctionsTest.moc"
