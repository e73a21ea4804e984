/*
 * Drives AuthRepository without any screen against the local backend and looks at the value or
 * error of a call, the requests that reached the server functions, and what is left in the account
 * store, the database and the device's settings. A test builds a repository with a set of
 * administrator addresses, starts one of its tasks and runs it to the end with awaitTask(). For
 * refusals, repositoryFailure() turns the thrown error into its kind. init() installs the platform
 * and lets the name check and the profile creation succeed; tests that need other answers replace
 * the handlers or order a failure.
 */
#include "AccountFixtures.h"
#include "session/AccountDeletionRefusal.h"
#include "session/AuthRepository.h"
#include "TestRunner.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFileStorage.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/LocalGoogleSignIn.h"
#include "device/Settings.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QDate>
#include <QDateTime>
#include <QTest>
#include <QTimeZone>

namespace {

const QString repositoryRiderEmail = QStringLiteral("rider@example.com");
// With an empty set no address is raised to administrator. Only administratorRule() passes a set
// of its own.
const QSet<QString> noAdmins;

// Days since 1970 of the day `years` before the test clock's day, shifted by `extraDays`.
qint64 birthDayYearsAgo(TestPlatform &platform, int years, int extraDays = 0)
{
    // Takes the day from the test clock in UTC, so the result depends neither on the machine's
    // date nor on its time zone.
    const QDate today = QDateTime::fromMSecsSinceEpoch(platform.clock->nowMs(), QTimeZone::utc()).date();
    // The years are taken off first and the days added afterwards, so an `extraDays` of 1 makes
    // the rider one day younger. From a 29 February, addYears() lands on the 28th when the target
    // year has no leap day.
    return QDate(1970, 1, 1).daysTo(today.addYears(-years).addDays(extraDays));
}

// Runs the task to its end and gives the kind of the AuthRepositoryError it throws. Other
// exceptions pass through, and a task that succeeds ends in the runtime_error, so neither can be
// mistaken for an expected refusal. The task comes by value and is moved on, as a QCoro task
// cannot be copied.
template<typename T>
AuthRepositoryError::Kind repositoryFailure(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const AuthRepositoryError &error) {
        return error.kind();
    }
    throw std::runtime_error("no AuthRepositoryError");
}

// Takes the place of an earlier handler, so a test can call it with false although init() has
// already answered true.
void answerAvailable(TestPlatform &platform, bool available)
{
    platform.functions->setHandler(QStringLiteral("checkUsernameAvailability"),
                                   LocalFunctions::PlainHandler([available](const QVariantMap &, const CallContext &) {
                                       return QVariantMap{{QStringLiteral("available"), available}};
                                   }));
}

} // namespace

class AuthRepositoryTest : public QObject
{
    Q_OBJECT

private:
    // Replaced by init() before each test function and each data row. There is no cleanup() here,
    // so the platform stays in place until the next init().
    TestPlatform m_platform;

private Q_SLOTS:
    // Prepares the name check and the profile creation so that a registration succeeds by default.
    // "deleteAccount" gets no handler here: a test that reaches it sets one or orders a failure
    // with failNext().
    void init()
    {
        m_platform = TestPlatform::install();
        answerAvailable(m_platform, true);
        m_platform.functions->setHandler(QStringLiteral("createUserProfile"),
                                         LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                             return QVariant();
                                         }));
    }

    void registrationRefusesTheTooYoungBeforeAnyCall()
    {
        AuthRepository repository(noAdmins);
        // One day short of the limit: with the clock on 10 May 2024 this is 11 May 2012, and the
        // rider turns twelve tomorrow.
        const qint64 day = birthDayYearsAgo(m_platform, 12, 1);
        // Caught by hand and not through repositoryFailure(), because the German text is compared
        // along with the kind.
        try {
            awaitTask(repository.registerAccount(repositoryRiderEmail, fixtures::password, QStringLiteral("rider"), day, {}));
            QFAIL("registered");
        } catch (const AuthRepositoryError &error) {
            QCOMPARE(error.kind(), AuthRepositoryError::Kind::tooYoung);
            QCOMPARE(error.germanDescription(), QStringLiteral("Registrierung erst ab 12 Jahren möglich."));
        }
        // calls() covers all server functions, so not even the name check may have gone out before
        // the age was judged.
        QVERIFY(m_platform.functions->calls().isEmpty());
    }

    // The profile handler set in init() answers with nothing, so each field of the returned user
    // has to come from the device itself.
    void registrationBuildsTheRecordOnTheDevice()
    {
        AuthRepository repository(noAdmins);
        // Fourteen years to the day, so the birthday itself already counts; the age mode expected
        // below follows from this date.
        const qint64 day = birthDayYearsAgo(m_platform, 14);
        const User user = awaitTask(repository.registerAccount(repositoryRiderEmail, fixtures::password, QStringLiteral("  Ｒｉｄｅｒ  "),
                                                               day, {VehicleCategory::eBike, VehicleCategory::moped}));
        // The outer blanks are gone and the full-width letters have become plain ones. The
        // lower-case form is built from this result, and the request further down has to carry the
        // same "Rider".
        QCOMPARE(user.username, QStringLiteral("Rider"));
        QCOMPARE(user.usernameLower, QStringLiteral("rider"));
        QCOMPARE(user.ageMode, AgeMode::select);
        QCOMPARE(user.role, UserRole::member);
        // The creation time comes from the platform's clock, which this test does not advance, so
        // an exact comparison holds.
        QCOMPARE(user.createdAtEpochMillis, m_platform.clock->nowMs());
        QCOMPARE(user.uid, m_platform.auth->currentAccount()->uid);
        // value(0) gives an empty call when none was made, so a missing request fails the
        // comparisons below and does not read past the end of the list.
        const QVariantMap request = m_platform.functions->callsTo(QStringLiteral("createUserProfile")).value(0).data;
        QCOMPARE(request.value(QStringLiteral("username")), QVariant(QStringLiteral("Rider")));
        QCOMPARE(request.value(QStringLiteral("vehicleCategories")),
                 QVariant(QVariantList{QStringLiteral("E_BIKE"), QStringLiteral("MOPED")}));
        QCOMPARE(request.value(QStringLiteral("birthDateEpochDay")).toLongLong(), day);
        // Only the presence of the key is checked, as this test sets no language.
        QVERIFY(request.contains(QStringLiteral("language")));
    }

    // The name is asked for before the account is made, so a refusal at this point leaves nothing
    // behind that would have to be rolled back.
    void registrationOfATakenNameCreatesNoAccount()
    {
        answerAvailable(m_platform, false);
        AuthRepository repository(noAdmins);
        QCOMPARE(repositoryFailure(repository.registerAccount(repositoryRiderEmail, fixtures::password, QStringLiteral(" taken \n"),
                                                              birthDayYearsAgo(m_platform, 20), {})),
                 AuthRepositoryError::Kind::usernameTaken);
        // Looks at the first call of any kind, which has to be the name check, and at the name in
        // it: " taken \n" has lost its blank and its line break.
        QCOMPARE(m_platform.functions->calls().value(0).data.value(QStringLiteral("username")),
                 QVariant(QStringLiteral("taken")));
        // uidForEmail() gives an empty text for an address without an account.
        QVERIFY(m_platform.auth->uidForEmail(repositoryRiderEmail).isEmpty());
    }

    // Whatever makes the profile fail, the new account goes again, so the address can register anew.
    void registrationRollsTheAccountBackOnAnyProfileFailure_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("taken");
        // `taken` marks the one code that is turned into usernameTaken. The other two have to
        // reach the caller as the BackendError they were, with their code unchanged.
        QTest::newRow("name taken meanwhile") << int(BackendCode::AlreadyExists) << true;
        QTest::newRow("server unavailable") << int(BackendCode::Unavailable) << false;
        QTest::newRow("invalid argument") << int(BackendCode::InvalidArgument) << false;
    }

    void registrationRollsTheAccountBackOnAnyProfileFailure()
    {
        QFETCH(int, code);
        QFETCH(bool, taken);
        m_platform.functions->setHandler(QStringLiteral("createUserProfile"),
                                         LocalFunctions::PlainHandler([code](const QVariantMap &, const CallContext &) -> QVariant {
                                             throw BackendError(ErrorDomain::functions, code, QStringLiteral("refused"));
                                         }));
        // A local pointer lets the handler below capture the account store itself, without the
        // test object.
        LocalAuth *auth = m_platform.auth;
        m_platform.functions->setHandler(QStringLiteral("deleteAccount"),
                                         LocalFunctions::PlainHandler([auth](const QVariantMap &, const CallContext &caller) {
                                             // Plays the server's part in the rollback. It removes
                                             // the account of whoever calls, so the rollback works
                                             // only if "deleteAccount" is called while the new
                                             // account is still signed in.
                                             auth->removeAccount(caller.uid);
                                             return QVariant();
                                         }));
        AuthRepository repository(noAdmins);
        try {
            awaitTask(repository.registerAccount(repositoryRiderEmail, fixtures::password, QStringLiteral("rider"),
                                                 birthDayYearsAgo(m_platform, 20), {}));
            QFAIL("registered");
        } catch (const AuthRepositoryError &error) {
            // Both branches first check that they are the right one for the row, so an error of
            // the wrong type fails even if its content would fit.
            QVERIFY(taken);
            QCOMPARE(error.kind(), AuthRepositoryError::Kind::usernameTaken);
        } catch (const BackendError &error) {
            QVERIFY(!taken);
            QCOMPARE(error.code(), code);
        }
        // The rollback has two sides: nobody is signed in on the device, and the store no longer
        // knows the address.
        QVERIFY(!m_platform.auth->currentAccount());
        QVERIFY(m_platform.auth->uidForEmail(repositoryRiderEmail).isEmpty());
        // The address is free again.
        m_platform.functions->setHandler(QStringLiteral("createUserProfile"),
                                         LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                             return QVariant();
                                         }));
        // awaitTask() throws when the task fails, so getting past this call is the whole check. A
        // leftover of the first attempt would make the same address fail.
        awaitTask(repository.registerAccount(repositoryRiderEmail, fixtures::password, QStringLiteral("rider"),
                                             birthDayYearsAgo(m_platform, 20), {}));
    }

    // None of the three answers holds a boolean under "available". QVariant would readily convert
    // the text "true" to true, so the repository has to look at the type and not only at the
    // converted value.
    void checkUsernameAvailabilityNeedsABooleanAnswer_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::newRow("no dictionary") << QVariant(QStringLiteral("yes"));
        QTest::newRow("missing") << QVariant(QVariantMap{});
        QTest::newRow("text") << QVariant(QVariantMap{{QStringLiteral("available"), QStringLiteral("true")}});
    }

    void checkUsernameAvailabilityNeedsABooleanAnswer()
    {
        QFETCH(QVariant, answer);
        m_platform.functions->setHandler(QStringLiteral("checkUsernameAvailability"),
                                         LocalFunctions::PlainHandler([answer](const QVariantMap &, const CallContext &) {
                                             return answer;
                                         }));
        // The repository is a temporary that lives until the end of the whole expression, and the
        // task is awaited inside it, so the task does not outlive its repository.
        QCOMPARE(repositoryFailure(AuthRepository(noAdmins).checkUsernameAvailability(QStringLiteral("rider"))),
                 AuthRepositoryError::Kind::invalidServerResponse);
    }

    // Takes one account through three situations: no rider document, a ban met while logging in,
    // and a ban met when the account is already signed in.
    void signInWithoutProfileAndWhenBanned()
    {
        const QString uid = fixtures::createPasswordAccount(m_platform, repositoryRiderEmail, true);
        m_platform.auth->signOut();
        AuthRepository repository(noAdmins);
        QCOMPARE(repositoryFailure(repository.login(repositoryRiderEmail, fixtures::password)),
                 AuthRepositoryError::Kind::profileNotFound);
        // A missing document is reported but leaves the account signed in, whereas the ban below
        // signs it out.
        QVERIFY(m_platform.auth->currentAccount());

        fixtures::storeProfile(m_platform, uid, {{QStringLiteral("isBanned"), true}});
        QCOMPARE(repositoryFailure(repository.login(repositoryRiderEmail, fixtures::password)), AuthRepositoryError::Kind::accountBanned);
        QVERIFY(!m_platform.auth->currentAccount());

        // The ban concerns one account only: another one can be created and signed in right after
        // it. It is signed out again to make room for the banned rider.
        fixtures::createPasswordAccount(m_platform, QStringLiteral("other@example.com"), true);
        QVERIFY(m_platform.auth->currentAccount());
        m_platform.auth->signOut();
        fixtures::storeProfile(m_platform, uid, {{QStringLiteral("isBanned"), true}});
        // Signs in at the account store directly, past the repository and its check, so that
        // getCurrentUser() meets a banned account that is already signed in.
        awaitTask(m_platform.auth->signInWithPassword(repositoryRiderEmail, fixtures::password));
        // Where login() throws for a ban, getCurrentUser() gives no user and no error, and it
        // signs the account out as well.
        QCOMPARE(awaitTask(repository.getCurrentUser()), std::nullopt);
        QVERIFY(!m_platform.auth->currentAccount());
    }

    // A Google login without a rider document is no error, unlike the password login: it gives an
    // empty optional and keeps the account signed in, which leaves the way open to complete the
    // profile. The tokens from the Google sign-in become the credential for the login.
    void googleSignInWithoutProfileGivesNone()
    {
        const GoogleUser google = awaitTask(m_platform.googleSignIn->signIn(QStringLiteral("local-client-id")));
        const auto user = awaitTask(AuthRepository(noAdmins).login(AuthCredential::google(google.idToken, google.accessToken)));
        QVERIFY(!user);
        QVERIFY(m_platform.auth->currentAccount());
    }

    // The administrator rule judges the signed-in account's own verified address; the "email" field of
    // the record never raises anyone.
    void administratorRule_data()
    {
        // `expectedRole` is the role of the user returned and `expectedStored` the one in the
        // document afterwards. With the two kept apart, a change made only in memory or only in
        // the database is noticed.
        QTest::addColumn<QString>("accountEmail");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<QString>("storedEmail");
        QTest::addColumn<QString>("storedRole");
        QTest::addColumn<bool>("writeFails");
        QTest::addColumn<QString>("expectedRole");
        QTest::addColumn<QString>("expectedStored");

        // Written in mixed case on purpose of the comparison: the set given to the repository in
        // administratorRule() holds this address in lower case.
        const QString admin = QStringLiteral("Chief@Example.com");
        const QString rider = QStringLiteral("rider@example.com");
        QTest::newRow("verified admin address in other case") << admin << true << rider << "MEMBER" << false << "ADMIN" << "ADMIN";
        QTest::newRow("admin address not verified yet") << admin << false << admin << "MEMBER" << false << "MEMBER" << "MEMBER";
        QTest::newRow("record claims an admin address") << rider << true << QStringLiteral("chief@example.com") << "MEMBER"
                                                       << false << "MEMBER" << "MEMBER";
        // The rule works downwards too: a stored ADMIN is taken back when the account's address is
        // not in the set.
        QTest::newRow("stale admin") << rider << true << rider << "ADMIN" << false << "MEMBER" << "MEMBER";
        // If the correction cannot be written, the returned role stays as stored, so the device
        // and the database keep agreeing, and the call still gives a user.
        QTest::newRow("stale admin, write fails") << rider << true << rider << "ADMIN" << true << "ADMIN" << "ADMIN";
    }

    void administratorRule()
    {
        QFETCH(QString, accountEmail);
        QFETCH(bool, verified);
        QFETCH(QString, storedEmail);
        QFETCH(QString, storedRole);
        QFETCH(bool, writeFails);
        QFETCH(QString, expectedRole);
        QFETCH(QString, expectedStored);

        const QString uid = fixtures::createPasswordAccount(m_platform, accountEmail, verified);
        fixtures::storeProfile(m_platform, uid, {{QStringLiteral("email"), storedEmail}, {QStringLiteral("role"), storedRole}});
        // Ordered only after storeProfile(), which itself writes to "users/" and would otherwise
        // run into the failure.
        if (writeFails)
            m_platform.database->injectFailure(DatabaseOperation::Write, QStringLiteral("users/*"), BackendCode::Unavailable);
        // Reading the current user is what settles the role: the comparison with the set and the
        // write to the document both happen within this call.
        const auto user = awaitTask(AuthRepository(QSet<QString>{QStringLiteral("chief@example.com")}).getCurrentUser());
        QVERIFY(user);
        QCOMPARE(rawValue(user->role), expectedRole);
        QCOMPARE(fixtures::storedProfile(m_platform, uid).value(QStringLiteral("role")).toString(), expectedStored);
    }

    void verificationIsNeededOnlyForUnconfirmedPasswordAccounts()
    {
        AuthRepository repository(noAdmins);
        // Nobody is signed in yet, and without an account there is nothing to confirm.
        QVERIFY(!awaitTask(repository.needsEmailVerification()));
        fixtures::createPasswordAccount(m_platform, repositoryRiderEmail, false);
        QVERIFY(awaitTask(repository.needsEmailVerification()));
        m_platform.auth->signOut();

        m_platform.googleSignIn->setTestAccount({QStringLiteral("1234"), QStringLiteral("g@example.com"), false,
                                                 QStringLiteral("G"), {}});
        fixtures::signInWithGoogle(m_platform);
        // The way of signing in decides: an account that came through Google is not asked to
        // confirm its address.
        QVERIFY(!awaitTask(repository.needsEmailVerification()));
    }

    void observationIsSilentUntilTheDocumentExists()
    {
        const QString uid = fixtures::createPasswordAccount(m_platform, repositoryRiderEmail, true);
        // Declared before the registration and so destroyed after it, because the callback holds a
        // reference to this list.
        QList<std::optional<User>> seen;
        // The repository is a temporary and gone after this statement. The observation goes on
        // without it and hangs on the registration, which therefore has to be kept while changes
        // are expected.
        std::optional<ListenerRegistration> registration =
            AuthRepository(noAdmins).observeCurrentUser([&seen](std::optional<User> user) { seen.append(user); });
        QVERIFY(registration);
        // Silence cannot be awaited, so the event loop runs for 10 ms in which a premature
        // notification would arrive.
        QTest::qWait(10);
        QVERIFY(seen.isEmpty());
        fixtures::storeProfile(m_platform, uid, {{QStringLiteral("isBanned"), true}});
        QTRY_COMPARE(seen.size(), 1);
        // A banned rider is delivered like any other, with the ban as data in the record; it is
        // left to the receiver to act on it.
        QVERIFY(seen.first()->isBanned);
    }

    // Writes to a rider's own fields are refused unless the uid is the signed-in account's.
    void ownFieldsAreWrittenOnlyForTheSignedInAccount_data()
    {
        QTest::addColumn<QString>("operation");
        // Each name selects a branch in the test below. A name without a branch of its own would
        // land in the last `else` and try deleteAccount(), so a new entry here needs a new branch
        // there.
        for (const char *operation : {"vehicleCategories", "privacy", "username", "bio", "avatar", "banner",
                                      "removeBanner", "deleteAccount"})
            QTest::newRow(operation) << QString::fromLatin1(operation);
    }

    void ownFieldsAreWrittenOnlyForTheSignedInAccount()
    {
        QFETCH(QString, operation);
        const QString other = QStringLiteral("someoneElse");
        // The other rider's document exists and has content, so a write to it would show against
        // the copy in `before`.
        fixtures::storeProfile(m_platform, other, {{QStringLiteral("bio"), QStringLiteral("mine")}});
        fixtures::createPasswordAccount(m_platform, repositoryRiderEmail, true);
        const QVariantMap before = fixtures::storedProfile(m_platform, other);
        AuthRepository repository(noAdmins);
        // Not empty, so a refused upload cannot be put down to missing content.
        const QByteArray jpeg("\xff\xd8\xff\xe0 jpeg");

        AuthRepositoryError::Kind kind{};
        if (operation == QLatin1String("vehicleCategories"))
            kind = repositoryFailure(repository.updateVehicleCategories(other, {VehicleCategory::moped}));
        else if (operation == QLatin1String("privacy"))
            kind = repositoryFailure(repository.updatePrivacySettings(other, QStringLiteral("NOBODY"), QStringLiteral("NOBODY")));
        else if (operation == QLatin1String("username"))
            kind = repositoryFailure(repository.updateUsername(other, QStringLiteral("hijack")));
        else if (operation == QLatin1String("bio"))
            kind = repositoryFailure(repository.updateBio(other, QStringLiteral("hijacked")));
        else if (operation == QLatin1String("avatar"))
            kind = repositoryFailure(repository.updateAvatar(other, jpeg));
        else if (operation == QLatin1String("banner"))
            kind = repositoryFailure(repository.updateBanner(other, jpeg));
        else if (operation == QLatin1String("removeBanner"))
            kind = repositoryFailure(repository.removeBanner(other));
        else
            kind = repositoryFailure(repository.deleteAccount(other));
        // Somebody is signed in here, yet all eight operations answer notSignedIn, because the uid
        // given is not that account's.
        QCOMPARE(kind, AuthRepositoryError::Kind::notSignedIn);
        QCOMPARE(fixtures::storedProfile(m_platform, other), before);
        // The uid is judged on the device before anything leaves it: no server function is called
        // for any of the operations.
        QVERIFY(m_platform.functions->calls().isEmpty());
        // downloadUrl() throws for a file that does not exist, which shows that the avatar was not
        // uploaded before the refusal.
        QVERIFY_THROWS_EXCEPTION(BackendError,
                                 awaitTask(m_platform.storage->downloadUrl(QStringLiteral("users/someoneElse/avatar.jpg"))));
    }

    // Unlike the writes above, this one reports no error for a foreign uid. The test passes when
    // awaitTask() returns without an exception.
    void pushTokenForAnotherRiderIsQuietlyIgnored()
    {
        fixtures::createPasswordAccount(m_platform, repositoryRiderEmail, true);
        awaitTask(AuthRepository(noAdmins).updateFcmToken(QStringLiteral("someoneElse"), QStringLiteral("token")));
    }

    // The avatar copy walks the rider's short videos in batches of 400; a failed batch does not stop the next.
    void avatarCopyGoesIntoTheRidersContentOnly()
    {
        const QString uid = fixtures::createPasswordAccount(m_platform, repositoryRiderEmail, true);
        fixtures::storeProfile(m_platform, uid);
        // One more than a batch holds: s000 to s399 fill the first batch and s400 is alone in the
        // second.
        for (int index = 0; index < 401; ++index) {
            // The number is padded to three digits, so the order by name is the order by number.
            // Without it "s10" would sort before "s2" and the border between the batches would lie
            // elsewhere.
            awaitTask(m_platform.database->set(DocumentPath(QStringLiteral("shorts"), QStringLiteral("s%1").arg(index, 3, 10, QLatin1Char('0'))),
                                               {{QStringLiteral("authorUid"), uid}}));
        }
        awaitTask(m_platform.database->set(DocumentPath(QStringLiteral("posts"), QStringLiteral("p1")), {{QStringLiteral("authorUid"), uid}}));
        // Lies in the same collection but has another author, so it shows that the copy selects by
        // author.
        awaitTask(m_platform.database->set(DocumentPath(QStringLiteral("posts"), QStringLiteral("p2")),
                                           {{QStringLiteral("authorUid"), QStringLiteral("other")}}));
        // A batch is written as a whole, so this single refused document keeps the other 399 of
        // its batch from changing as well.
        m_platform.database->injectFailure(DatabaseOperation::Write, QStringLiteral("shorts/s000"), BackendCode::Unavailable);

        // The call still gives the new address: a copy that fails in part does not make the change
        // of the avatar fail.
        const QString address = awaitTask(AuthRepository(noAdmins).updateAvatar(uid, QByteArray("jpeg")));
        QVERIFY(!address.isEmpty());
        // A field that was not written comes back as an invalid variant, which is how the checks
        // below recognise an untouched document.
        auto field = [this](const QString &collection, const QString &id) {
            return awaitTask(m_platform.database->getDocument(DocumentPath(collection, id)))
                .data.value(QStringLiteral("authorAvatarUrl"));
        };
        QCOMPARE(fixtures::storedProfile(m_platform, uid).value(QStringLiteral("avatarUrl")).toString(), address);
        QVERIFY(!field(QStringLiteral("shorts"), QStringLiteral("s000")).isValid());
        // The last document of the failed batch. Its neighbour s400 belongs to the next one and
        // has the address, which fixes the border at exactly 400.
        QVERIFY(!field(QStringLiteral("shorts"), QStringLiteral("s399")).isValid());
        QCOMPARE(field(QStringLiteral("shorts"), QStringLiteral("s400")).toString(), address);
        QCOMPARE(field(QStringLiteral("posts"), QStringLiteral("p1")).toString(), address);
        QVERIFY(!field(QStringLiteral("posts"), QStringLiteral("p2")).isValid());
    }

    void deletionNeedsARecentSignIn_data()
    {
        QTest::addColumn<qint64>("sinceSignInMs");
        QTest::addColumn<bool>("deleted");
        // The limit itself still counts as recent: after 270 s the deletion goes through, after
        // 271 s it asks for a new sign-in.
        QTest::newRow("270 s") << qint64(270'000) << true;
        QTest::newRow("271 s") << qint64(271'000) << false;
    }

    void deletionNeedsARecentSignIn()
    {
        QFETCH(qint64, sinceSignInMs);
        QFETCH(bool, deleted);
        const QString uid = fixtures::createPasswordAccount(m_platform, repositoryRiderEmail, true);
        m_platform.functions->setHandler(QStringLiteral("deleteAccount"),
                                         LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                             return QVariant();
                                         }));
        // Moves the sign-in into the past and leaves the clock alone, so nothing else in the
        // platform ages. For 270000 the sign-in lies 270 s before the present moment.
        m_platform.auth->setAuthTime(uid, m_platform.clock->nowMs() - sinceSignInMs);
        try {
            awaitTask(AuthRepository(noAdmins).deleteAccount(uid));
            QVERIFY(deleted);
        } catch (const AuthRepositoryError &error) {
            // Each outcome checks that it belongs to the row, so a deletion that wrongly succeeds
            // and one that is wrongly refused both fail.
            QVERIFY(!deleted);
            QCOMPARE(error.kind(), AuthRepositoryError::Kind::reauthenticationRequired);
        }
        // An old sign-in is refused by the device itself: in the row "271 s" the server function
        // is not called at all.
        QCOMPARE(m_platform.functions->callsTo(QStringLiteral("deleteAccount")).size(), deleted ? 1 : 0);
    }

    void deletionCleansTheDeviceEvenWhenTheLastSignOutFails()
    {
        const QString uid = fixtures::createPasswordAccount(m_platform, repositoryRiderEmail, true);
        Settings &settings = Platform::current().settings();
        // The uid stands at the end of this key and in the middle of the next one. The third key
        // belongs to another rider and has to survive, so a cleaning that took the whole
        // "interest_" group would be noticed.
        settings.setValue(QStringLiteral("repair-history-") + uid, QStringLiteral("x"));
        settings.setValue(QStringLiteral("interest_%1_cat_MOPED").arg(uid), 2.0);
        settings.setValue(QStringLiteral("interest_other_cat_MOPED"), 1.0);
        LocalAuth *auth = m_platform.auth;
        m_platform.functions->setHandler(QStringLiteral("deleteAccount"),
                                         LocalFunctions::PlainHandler([auth](const QVariantMap &, const CallContext &) {
                                             // Ordered from inside the handler, so it strikes the
                                             // first step at the account store after the server
                                             // has agreed, which is the final sign-out. Ordered
                                             // before the call, it could hit an earlier step.
                                             auth->failNext(AuthErrorCode::NetworkError);
                                             return QVariant();
                                         }));
        // The failed sign-out must not surface as an error, since awaitTask() would throw it here;
        // the settings are cleaned regardless.
        awaitTask(AuthRepository(noAdmins).deleteAccount(uid));
        QVERIFY(!settings.value(QStringLiteral("repair-history-") + uid).isValid());
        QCOMPARE(settings.keys(QStringLiteral("interest_")), QStringList{QStringLiteral("interest_other_cat_MOPED")});
    }

    void deletionRefusedByTheServerKeepsTheDevice()
    {
        const QString uid = fixtures::createPasswordAccount(m_platform, repositoryRiderEmail, true);
        Platform::current().settings().setValue(QStringLiteral("repair-history-") + uid, QStringLiteral("x"));
        // Answers the next function call with this error, so no handler for "deleteAccount" is
        // needed.
        m_platform.functions->failNext(BackendCode::FailedPrecondition);
        // The sign-in is fresh, so the device's own check lets the call pass and the refusal comes
        // from the server. It is told as the same kind as a sign-in that is too old.
        QCOMPARE(repositoryFailure(AuthRepository(noAdmins).deleteAccount(uid)), AuthRepositoryError::Kind::reauthenticationRequired);
        QVERIFY(Platform::current().settings().value(QStringLiteral("repair-history-") + uid).isValid());
        QVERIFY(m_platform.auth->currentAccount());
    }

    // The server keeps an account whose own SOS alert runs, or is being closed: the rider reads why,
    // in the device's language, and not the sign-in text that code 9 stands for; the device keeps the
    // account's data.
    void deletionRefusedDuringAnAlertSaysWhy_data()
    {
        // The kind follows from three parts: the reason in the error's details decides first, the
        // closing flag then tells the two alert kinds apart, and the code counts only when there
        // is no reason.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        // A variant and not a bool, so that a row can leave the flag out or give it the wrong
        // type.
        QTest::addColumn<QVariant>("closing");
        QTest::addColumn<int>("kind");
        QTest::newRow("running alert") << int(BackendCode::Aborted) << accountDeletion::alertRunning << QVariant()
                                       << int(AuthRepositoryError::Kind::safetyAlertRunning);
        QTest::newRow("an ended alert being closed") << int(BackendCode::Aborted) << accountDeletion::alertRunning
                                                     << QVariant(true) << int(AuthRepositoryError::Kind::safetyAlertClosing);
        // The text "true" does not count as the flag, although QVariant would convert it to true,
        // so the alert is reported as running.
        QTest::newRow("closing only as a real flag") << int(BackendCode::Aborted) << accountDeletion::alertRunning
                                                     << QVariant(QStringLiteral("true"))
                                                     << int(AuthRepositoryError::Kind::safetyAlertRunning);
        QTest::newRow("closing false") << int(BackendCode::Aborted) << accountDeletion::alertRunning << QVariant(false)
                                       << int(AuthRepositoryError::Kind::safetyAlertRunning);
        QTest::newRow("the reason wins over code 9") << int(BackendCode::FailedPrecondition) << accountDeletion::alertRunning
                                                     << QVariant() << int(AuthRepositoryError::Kind::safetyAlertRunning);
        // Without a reason the closing flag has no effect, even when it is true; the code alone
        // then leads to the request for a new sign-in.
        QTest::newRow("code 9 alone asks for a sign-in") << int(BackendCode::FailedPrecondition) << QString()
                                                         << QVariant(true)
                                                         << int(AuthRepositoryError::Kind::reauthenticationRequired);
    }

    void deletionRefusedDuringAnAlertSaysWhy()
    {
        QFETCH(int, code);
        QFETCH(QString, reason);
        QFETCH(QVariant, closing);
        QFETCH(int, kind);
        const QString uid = fixtures::createPasswordAccount(m_platform, repositoryRiderEmail, true);
        Platform::current().settings().setValue(QStringLiteral("repair-history-") + uid, QStringLiteral("x"));
        QVariantMap details;
        // An empty reason leaves the key out altogether, so the row tests a missing reason and not
        // an empty one.
        if (!reason.isEmpty())
            details.insert(accountDeletion::reasonKey, reason);
        // QVariant(false) is valid and goes into the details; only the QVariant() of some rows is
        // left out.
        if (closing.isValid())
            details.insert(accountDeletion::alertClosingKey, closing);
        m_platform.functions->failNext(BackendCode(code), 1, details);
        // Both sides are compared as int, the type of the data column.
        QCOMPARE(int(repositoryFailure(AuthRepository(noAdmins).deleteAccount(uid))), kind);
        // The settings are cleaned only after the server has agreed, so a refusal leaves the key
        // in place and the account signed in.
        QVERIFY(Platform::current().settings().value(QStringLiteral("repair-history-") + uid).isValid());
        QVERIFY(m_platform.auth->currentAccount());
    }

    void usernameChangeReadsTheServersAnswer()
    {
        const QString uid = fixtures::createPasswordAccount(m_platform, repositoryRiderEmail, true);
        // Sends back the name it was given and nothing else, so the result below shows both what
        // was sent and how a missing time is read.
        m_platform.functions->setHandler(QStringLiteral("updateUsername"),
                                         LocalFunctions::PlainHandler([](const QVariantMap &request, const CallContext &) {
                                             return QVariantMap{{QStringLiteral("username"), request.value(QStringLiteral("username"))}};
                                         }));
        const auto change = awaitTask(AuthRepository(noAdmins).updateUsername(uid, QStringLiteral(" Neo ")));
        // " Neo " is trimmed before it goes out; the handler only echoes, so the blanks would come
        // back otherwise.
        QCOMPARE(change.username, QStringLiteral("Neo"));
        // The answer holds no time of the change, which is read as 0 and not treated as an invalid
        // reply.
        QCOMPARE(change.changedAt, 0);
        // A name taken on the server is reported with the same kind as during a registration, so
        // callers need one case for both.
        m_platform.functions->failNext(BackendCode::AlreadyExists);
        QCOMPARE(repositoryFailure(AuthRepository(noAdmins).updateUsername(uid, QStringLiteral("Neo"))),
                 AuthRepositoryError::Kind::usernameTaken);
    }
};

// No window or QML is used here, so the test runs without a GUI application, unlike the screen
// tests.
QUILLMERE_TEST_GUILESS_MAIN(AuthRepositoryTest)
#include "AuthRepositoryTest.moc"
