/*
 * Drives the form models behind the account screens without any QML, against a local platform with
 * a hand-moved clock and recorded backend calls. Each test sets a form's fields, submits, and then
 * checks the shared session, the signed-in account or the arguments of the calls that went out.
 * The session belongs to the platform and not to a form, so state can outlast a form and several
 * tests check what is left behind. init() builds a new platform per test and per data row, and
 * cleanup() removes it. Time-dependent steps need the clock advanced first and the event loop run
 * afterwards.
 */
#include "screens/BirthDates.h"
#include "screens/GoogleProfileForm.h"
#include "screens/LegalConsentForm.h"
#include "screens/PasswordResetForm.h"
#include "screens/RegistrationForm.h"
#include "screens/SignInForm.h"
#include "screens/SignedInAccount.h"
#include "TestRunner.h"

#include "AccountFixtures.h"
#include "localserver/LocalAccountFunctions.h"
#include "session/AuthViewModel.h"
#include "session/LegalConsentViewModel.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "testing/RecordingUrlOpener.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QWindow>

#include <memory>

namespace {

const QString newcomerEmailInForm = QStringLiteral("newcomer@example.com");

// Runs the event loop a fixed number of times, since handling one event can queue the next. Used
// where a test expects that nothing happens and so has no condition to wait for; the test clock
// does not move here.
void settleForms()
{
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents();
}

// A form as a screen makes it: created, then completed (the moment the sheet appears).
template<typename Form>
std::unique_ptr<Form> appear()
{
    // Calls the two QQmlParserStatus hooks in the order the QML engine would. Properties set by a
    // test come after completion, like entries typed into an open sheet.
    auto form = std::make_unique<Form>();
    form->classBegin();
    form->componentComplete();
    return form;
}

} // namespace

// The models behind the account screens' fields and buttons, on the embedded backend.
class ScreenFormsTest : public QObject
{
    Q_OBJECT

private:
    // Reassigned by init() before each test, so pointers taken from it must not be kept from one
    // test to the next.
    TestPlatform m_platform;

    // Looked up on every call rather than stored, because each test installs a new platform and
    // with it a new session.
    AuthViewModel &session() { return Platform::current().shared<AuthViewModel>(); }

    // Lets the username check's wait pass and its answer arrive.
    void answerUsernameCheck()
    {
        // Moves the clock by exactly the wait, counted from the last keystroke if the clock has
        // not moved since. The event rounds then let the request go out and its answer reach the
        // session.
        m_platform.clock->advance(AuthViewModel::usernameCheckDelayMs);
        settleForms();
    }

    QList<RecordedCall> callsTo(const QString &name) { return m_platform.functions->callsTo(name); }

private Q_SLOTS:
    // Runs before every test function and again for every data row, so rows cannot see each
    // other's accounts, calls or session state.
    void init()
    {
        // The platform must be installed first: the language, the account functions and the
        // session lookup below all work on it.
        m_platform = TestPlatform::install();
        m_platform.setLanguage(QStringLiteral("en"));
        registerLocalAccountFunctions(*m_platform.functions, *m_platform.auth, *m_platform.database,
                                      *m_platform.clock);
        // The session's startup check runs asynchronously. Waiting for it here keeps its result
        // from arriving in the middle of a test.
        QTRY_VERIFY(!session().isCheckingSession());
    }

    void cleanup() { Platform::uninstall(); }

    // Expected values follow division that cuts toward zero, not a floor. Noon on 1969-12-31 is
    // -43,200,000 ms, or -0.5 days, and gives 0 where a floor would give -1; -1.5 days likewise
    // gives -1 and not -2.
    void birthDayCountsWholeUtcDaysTowardZero_data()
    {
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<qint64>("day");
        const QTimeZone utc = QTimeZone::utc();
        QTest::newRow("epoch") << QDateTime(QDate(1970, 1, 1), QTime(0, 0), utc) << qint64(0);
        QTest::newRow("half a day before 1970") << QDateTime(QDate(1969, 12, 31), QTime(12, 0), utc) << qint64(0);
        QTest::newRow("a whole day before 1970") << QDateTime(QDate(1969, 12, 31), QTime(0, 0), utc) << qint64(-1);
        QTest::newRow("a day and a half before") << QDateTime(QDate(1969, 12, 30), QTime(12, 0), utc) << qint64(-1);
        // 2000-01-01 is day 10957; the 31 days of January and 29 of February bring 1 March to
        // 11017. The minute before midnight must not round up.
        QTest::newRow("late on a day") << QDateTime(QDate(2000, 3, 1), QTime(23, 59), utc) << qint64(11017);
        // Shortly after midnight in Berlin it is still the previous day in UTC.
        QTest::newRow("zone ahead of UTC") << QDateTime(QDate(2000, 3, 2), QTime(0, 30), QTimeZone("Europe/Berlin"))
                                           << qint64(11017);
        // New York is five hours behind UTC on this date, so 23:30 is already 04:30 UTC on 2
        // March, one day later than the local calendar shows.
        QTest::newRow("zone behind UTC") << QDateTime(QDate(2000, 3, 1), QTime(23, 30), QTimeZone("America/New_York"))
                                         << qint64(11018);
    }

    void birthDayCountsWholeUtcDaysTowardZero()
    {
        QFETCH(QDateTime, instant);
        QFETCH(qint64, day);
        QCOMPARE(BirthDates::epochDayOf(instant), day);
    }

    void birthDateStartsEighteenYearsBackAndNeverLiesAhead()
    {
        // 2026-01-01T00:00Z on the test clock.
        auto form = appear<RegistrationForm>();
        // The expected value comes from the test clock, so the form has to read the same clock and
        // not the system time.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_platform.clock->nowMs());
        QCOMPARE(form->latestBirthDate(), now);
        QCOMPARE(form->birthDate(), now.addYears(-18));

        // A leap day has no twin 18 years earlier: the calendar takes the day before.
        const QDateTime leapDay(QDate(2024, 2, 29), QTime(10, 0), QTimeZone::utc());
        QCOMPARE(BirthDates::defaultFor(leapDay.toMSecsSinceEpoch()).toUTC().date(), QDate(2006, 2, 28));

        // A day after the clock's present is pulled back to the present instead of being refused.
        form->setBirthDay(2030, 5, 1);
        QCOMPARE(form->birthDate(), now);
        // 30 February does not exist. The call leaves the value as it was, which is still the
        // present moment from the step before.
        form->setBirthDay(2001, 2, 30);
        QCOMPARE(form->birthDate(), now);
        form->setBirthDay(2001, 2, 28);
        QCOMPARE(form->birthDate().date(), QDate(2001, 2, 28));
        // Choosing a day replaces only the date; the time of day stays that of the form's starting
        // value.
        QCOMPARE(form->birthDate().time(), now.time());
        QCOMPARE(form->birthDateText(), QStringLiteral("Feb 28, 2001"));
        // The language changes while the form is open, and the next read already gives the German
        // format, so the text must not be fixed when the date is set.
        m_platform.setLanguage(QStringLiteral("de"));
        QCOMPARE(form->birthDateText(), QStringLiteral("28.02.2001"));
    }

    // Walks the availability state through one sheet's life: reset on appearing, refusal of a
    // short name, a wait that restarts with each keystroke, one request, and a check dropped on
    // closing.
    void usernameHintFollowsEveryKeystroke()
    {
        // An earlier sheet left its answer behind; the new sheet starts from nothing.
        session().startUsernameCheck(QStringLiteral("leftover"));
        answerUsernameCheck();
        QCOMPARE(session().usernameAvailability(), UsernameAvailability::Available);
        // Removes the request made for "leftover", so the call counts below belong to the new
        // sheet alone.
        m_platform.functions->clearCalls();

        auto form = appear<RegistrationForm>();
        QCOMPARE(session().usernameAvailability(), UsernameAvailability::Idle);

        // Two characters already break the name rule, so the state is Invalid at once, with no
        // wait and no request.
        form->setUsername(QStringLiteral("ri"));
        QCOMPARE(session().usernameAvailability(), UsernameAvailability::Invalid);
        form->setUsername(QStringLiteral("rider"));
        QCOMPARE(session().usernameAvailability(), UsernameAvailability::Checking);
        // Stops one millisecond before the first wait would end, so that the next keystroke has to
        // replace a wait that is nearly over.
        m_platform.clock->advance(AuthViewModel::usernameCheckDelayMs - 1);
        form->setUsername(QStringLiteral("rider_1"));
        settleForms(); // the superseded wait ends
        // Nearly two full waits have now passed since "rider" but only one wait less 1 ms since
        // "rider_1". Still Checking with no call shows that the second keystroke restarted the
        // wait.
        m_platform.clock->advance(AuthViewModel::usernameCheckDelayMs - 1);
        settleForms();
        QCOMPARE(session().usernameAvailability(), UsernameAvailability::Checking);
        QCOMPARE(callsTo(QStringLiteral("checkUsernameAvailability")).size(), 0);
        // The last millisecond completes the wait for "rider_1", and the single request carries
        // that name and not the superseded one.
        m_platform.clock->advance(1);
        settleForms();
        QCOMPARE(session().usernameAvailability(), UsernameAvailability::Available);
        const QList<RecordedCall> checks = callsTo(QStringLiteral("checkUsernameAvailability"));
        QCOMPARE(checks.size(), 1);
        QCOMPARE(checks.first().data.value(QStringLiteral("username")).toString(), QStringLiteral("rider_1"));

        // Closing the sheet mid-check drops the check.
        form->setUsername(QStringLiteral("rider_2"));
        // Destroying the form stands for closing the sheet. The clock then passes the full wait,
        // yet the call count stays at 1.
        form.reset();
        settleForms();
        answerUsernameCheck();
        QCOMPARE(callsTo(QStringLiteral("checkUsernameAvailability")).size(), 1);
        // Dropping the check does not reset the state: it stays at Checking until the next sheet
        // appears and sets it to Idle.
        QCOMPARE(session().usernameAvailability(), UsernameAvailability::Checking);
    }

    // The first row is complete, and the others change one entry each. The password needs six
    // characters as a reader perceives them, so neither code units nor code points may be counted.
    void registrationIsOfferedOnlyWhenComplete_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<bool>("offered");
        const QStringList moped{QStringLiteral("MOPED")};
        QTest::newRow("complete") << "rider" << newcomerEmailInForm << "secret" << moped << true;
        QTest::newRow("five characters") << "rider" << newcomerEmailInForm << "secre" << moped << false;
        // "é" written as e + combining accent: seven code units, five characters.
        QTest::newRow("five perceived characters")
            << "rider" << newcomerEmailInForm << QStringLiteral("se\u0301cre\u0301") << moped << false;
        // Eight code units but six perceived characters, so this one passes where the row above
        // falls one short.
        QTest::newRow("six perceived characters")
            << "rider" << newcomerEmailInForm << QStringLiteral("se\u0301cre\u0301t") << moped << true;
        QTest::newRow("no e-mail") << "rider" << "" << "secret" << moped << false;
        // The form only asks that the e-mail is not empty. It does not trim it or check its shape,
        // so a single space counts as an entry.
        QTest::newRow("a space as e-mail") << "rider" << " " << "secret" << moped << true;
        QTest::newRow("no category") << "rider" << newcomerEmailInForm << "secret" << QStringList() << false;
        QTest::newRow("name breaks the rule") << "r!" << newcomerEmailInForm << "secret" << moped << false;
        // The name satisfies the rule, so only the backend's answer can refuse it. It matches the
        // profile stored at the start of the test.
        QTest::newRow("name taken") << "taken_name" << newcomerEmailInForm << "secret" << moped << false;
    }

    void registrationIsOfferedOnlyWhenComplete()
    {
        QFETCH(QString, username);
        QFETCH(QString, mail);
        QFETCH(QString, password);
        QFETCH(QStringList, categories);
        QFETCH(bool, offered);
        // Stored before the form exists, so the name is already taken when the check reaches the
        // backend. Every row gets this profile, though only "name taken" collides with it.
        fixtures::storeProfile(m_platform, QStringLiteral("someone"),
                               {{QStringLiteral("username"), QStringLiteral("taken_name")},
                                {QStringLiteral("usernameLower"), QStringLiteral("taken_name")}});

        auto form = appear<RegistrationForm>();
        // The signal belongs to the base form class. It has to fire at least once in refused rows
        // too, so a listener must read canSubmit() again and not take the signal as an offer.
        QSignalSpy changes(form.get(), &NewProfileForm::canSubmitChanged);
        form->setUsername(username);
        form->setEmail(mail);
        form->setPassword(password);
        form->setSelectedCategories(categories);
        answerUsernameCheck();
        QCOMPARE(form->canSubmit(), offered);
        QVERIFY(!changes.isEmpty());

        // A new keystroke withdraws the offer until the answer is back.
        form->setUsername(username + QStringLiteral("x"));
        // The clock has not moved since the keystroke, so no answer can have arrived for the
        // longer name and the offer must already be gone.
        QCOMPARE(form->canSubmit(), false);
    }

    void registrationSendsTheEntriesAsTyped()
    {
        auto form = appear<RegistrationForm>();
        QSignalSpy finished(form.get(), &NewProfileForm::finished);
        // The spaces around the name are dropped before sending, while its capital letter is kept:
        // the backend receives "Newcomer".
        form->setUsername(QStringLiteral(" Newcomer "));
        form->setEmail(newcomerEmailInForm);
        form->setPassword(QStringLiteral("secret123"));
        form->setSelectedCategories({QStringLiteral("MOPED"), QStringLiteral("E_BIKE")});
        form->setBirthDay(2000, 3, 1);
        answerUsernameCheck();
        QVERIFY(form->canSubmit());

        form->submit();
        form->submit(); // ignored: the first request runs
        // Account and profile are created asynchronously. This state marks the end of the flow for
        // a password account whose address is unconfirmed.
        QTRY_VERIFY(session().needsEmailVerification());
        const QList<RecordedCall> created = callsTo(QStringLiteral("createUserProfile"));
        // Exactly one call, although submit() ran twice.
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.first().data.value(QStringLiteral("username")).toString(), QStringLiteral("Newcomer"));
        // The expected day is derived from the form's own date through the same conversion, so the
        // check holds whatever time of day the date carries.
        QCOMPARE(created.first().data.value(QStringLiteral("birthDateEpochDay")).toLongLong(),
                 BirthDates::epochDayOf(form->birthDate()));
        QCOMPARE(created.first().data.value(QStringLiteral("vehicleCategories")).toStringList(),
                 QStringList({QStringLiteral("MOPED"), QStringLiteral("E_BIKE")}));
        QCOMPARE(m_platform.auth->currentAccount()->email, newcomerEmailInForm);
        // The address still needs confirming: no rider is published, the sheet stays.
        settleForms();
        QCOMPARE(finished.size(), 0);
    }

    // The username and categories are left out. submit() has to check readiness itself, since it
    // can be called without a button that is disabled in this state.
    void registrationNotReadyStartsNothing()
    {
        auto form = appear<RegistrationForm>();
        form->setEmail(newcomerEmailInForm);
        form->setPassword(QStringLiteral("secret123"));
        form->submit();
        settleForms();
        QVERIFY(!session().isLoading());
        QVERIFY(!m_platform.auth->currentAccount());
    }

    void signInSendsTheFieldsUntrimmed_data()
    {
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("offered");
        QTest::newRow("both") << newcomerEmailInForm << "secret123" << true;
        QTest::newRow("no password") << newcomerEmailInForm << "" << false;
        QTest::newRow("no e-mail") << "" << "secret123" << false;
        QTest::newRow("neither") << "" << "" << false;
        // As in registration, only emptiness counts: one space in each field is enough to be
        // offered and sent.
        QTest::newRow("spaces count") << " " << " " << true;
    }

    void signInSendsTheFieldsUntrimmed()
    {
        QFETCH(QString, mail);
        QFETCH(QString, password);
        QFETCH(bool, offered);
        SignInForm form;
        form.setEmail(mail);
        form.setPassword(password);
        QCOMPARE(form.canSubmit(), offered);
        // Called in every row, including those not offered, so the form's own guard is tested as
        // well.
        form.submit();
        // Passes at once when no attempt was started; otherwise it waits for the backend's
        // refusal.
        QTRY_VERIFY(!session().isLoading());
        // No such account: an attempt shows the refusal, and no attempt shows nothing.
        QCOMPARE(!session().errorMessage().isEmpty(), offered);
    }

    void signInReachesTheAccount()
    {
        fixtures::createPasswordAccount(m_platform, newcomerEmailInForm, true);
        // Creating the account also signs it in. Without signing out, the check below would pass
        // even if the form did nothing.
        m_platform.auth->signOut();
        SignInForm form;
        form.setEmail(newcomerEmailInForm);
        form.setPassword(fixtures::password);
        form.submit();
        QTRY_VERIFY(!session().isLoading());
        QCOMPARE(m_platform.auth->currentAccount()->email, newcomerEmailInForm);

        // With a space after the address it is another address, and nothing is trimmed.
        m_platform.auth->signOut();
        // The password is still the correct one from the first attempt, so the extra space is the
        // only reason for the refusal.
        form.setEmail(newcomerEmailInForm + QStringLiteral(" "));
        form.submit();
        QTRY_VERIFY(!session().isLoading());
        QVERIFY(!m_platform.auth->currentAccount());
        QVERIFY(!session().errorMessage().isEmpty());
    }

    // Tries no window, a window never shown and a shown one, in that order. Only the last may
    // start a sign-in.
    void googleNeedsAShownWindow()
    {
        SignInForm form;
        form.signInWithGoogle(nullptr);
        QCOMPARE(session().errorMessage(),
                 QStringLiteral("Anmeldefenster konnte nicht geöffnet werden. Bitte starte die App neu."));
        QVERIFY(!session().isLoading());
        // A QWindow stays invisible until show() is called, so a non-null pointer alone is not
        // enough for the form.
        QWindow hidden;
        form.signInWithGoogle(&hidden);
        QVERIFY(!session().isLoading());

        QWindow window;
        window.show();
        form.signInWithGoogle(&window);
        // A new Google account has no profile yet, so the flow ends by asking for one. The error
        // from the first attempt must be gone by then.
        QTRY_VERIFY(session().needsGoogleProfileCompletion());
        QVERIFY(session().errorMessage().isEmpty());
    }

    void googleCompletionOffersTheGoogleNameAndCreatesTheProfile()
    {
        // The window must be shown before signing in and has to outlive the request, so it stays
        // on the stack for the whole test.
        QWindow window;
        window.show();
        SignInForm signIn;
        signIn.signInWithGoogle(&window);
        QTRY_VERIFY(session().needsGoogleProfileCompletion());
        const QString googleName = session().googleProfileName();
        QVERIFY(!googleName.isEmpty());

        // Created only once the session waits for a profile, because the offered name comes from
        // that sign-in.
        auto form = appear<GoogleProfileForm>();
        QSignalSpy finished(form.get(), &NewProfileForm::finished);
        QVERIFY(form->offersGoogleName());
        // The offer disappears once the name is adopted, since the field then already holds it.
        form->adoptGoogleName();
        QCOMPARE(form->username(), googleName);
        QVERIFY(!form->offersGoogleName());
        // The taken-over name is checked like a typed one.
        QVERIFY(session().usernameAvailability() != UsernameAvailability::Idle);
        form->setSelectedCategories({QStringLiteral("SIMSON")});
        // Replaces the adopted name while its check is pending; the answer that follows is for
        // "google_rider".
        form->setUsername(QStringLiteral("google_rider"));
        answerUsernameCheck();
        QVERIFY(form->canSubmit());
        // Removing the last category withdraws the offer at once, and adding it back restores the
        // offer without another username check.
        form->setSelectedCategories({});
        QVERIFY(!form->canSubmit());
        form->setSelectedCategories({QStringLiteral("SIMSON")});

        form->submit();
        // Unlike registration by e-mail, creating this profile yields a current user straight
        // away, so the form reports that it is finished.
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(session().hasCurrentUser());
        QVERIFY(!session().needsGoogleProfileCompletion());
        QCOMPARE(callsTo(QStringLiteral("createUserProfile")).first().data.value(QStringLiteral("username")).toString(),
                 QStringLiteral("google_rider"));
    }

    void googleCompletionCancelClosesAtOnceAndSignsOut()
    {
        QWindow window;
        window.show();
        SignInForm signIn;
        signIn.signInWithGoogle(&window);
        QTRY_VERIFY(session().needsGoogleProfileCompletion());

        auto form = appear<GoogleProfileForm>();
        QSignalSpy finished(form.get(), &NewProfileForm::finished);
        form->cancel();
        // Checked without running the event loop: the form must finish inside cancel(). The
        // sign-out may take longer and is waited for separately.
        QCOMPARE(finished.size(), 1);
        QTRY_VERIFY(!m_platform.auth->currentAccount());
        QVERIFY(!session().needsGoogleProfileCompletion());
        QVERIFY(!form->offersGoogleName());
    }

    // Whitespace is removed from both ends when sending. The last row becomes an empty address but
    // is still sent, because readiness is judged on the untrimmed text.
    void passwordResetSendsTheTrimmedAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("plain") << newcomerEmailInForm << newcomerEmailInForm;
        QTest::newRow("spaces and line breaks") << QStringLiteral(" \n%1\t\n ").arg(newcomerEmailInForm) << newcomerEmailInForm;
        QTest::newRow("only a space") << " " << "";
    }

    void passwordResetSendsTheTrimmedAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        {
            // The block limits the form's life: its destruction at the closing brace clears the
            // confirmation checked afterwards.
            PasswordResetForm form;
            QVERIFY(!form.canSubmit());
            // Ignored because the field is still empty, which is why the count below is 2 and not
            // 3.
            form.submit();
            form.setEmail(typed);
            QVERIFY(form.canSubmit());
            form.submit();
            form.submit(); // a second tap sends a second request
            QTRY_COMPARE(callsTo(QStringLiteral("sendPasswordResetEmail")).size(), 2);
            QCOMPARE(callsTo(QStringLiteral("sendPasswordResetEmail")).first().data.value(QStringLiteral("email")).toString(),
                     sent);
            // Waits for the confirmation to appear first; otherwise finding it empty after the
            // block would prove nothing.
            QTRY_VERIFY(!session().passwordResetMessage().isEmpty());
        }
        // The sheet went away: the next one starts without the confirmation.
        QVERIFY(session().passwordResetMessage().isEmpty());
    }

    void signedInAccountFollowsTheAuthClient()
    {
        SignedInAccount account;
        QSignalSpy changed(&account, &SignedInAccount::changed);
        QCOMPARE(account.email(), QString());
        // The account object exists before anyone signs in and must pick up the new address by
        // itself, without the event loop being run.
        fixtures::createPasswordAccount(m_platform, newcomerEmailInForm, false);
        QCOMPARE(account.email(), newcomerEmailInForm);
        QVERIFY(!changed.isEmpty());
        m_platform.auth->signOut();
        QCOMPARE(account.email(), QString());
    }

    void consentSwitchesStartFromTheRidersChoice_data()
    {
        QTest::addColumn<bool>("storedChoice");
        QTest::newRow("e-mail updates on") << true;
        QTest::newRow("e-mail updates off") << false;
    }

    void consentSwitchesStartFromTheRidersChoice()
    {
        QFETCH(bool, storedChoice);
        // Must be set before check() runs, because the model builds its state from this answer.
        // The row's value is captured by copy.
        m_platform.functions->setHandler(
            QStringLiteral("getLegalConsent"), LocalFunctions::PlainHandler([storedChoice](const QVariantMap &, const CallContext &) {
                return QVariant(QVariantMap{{QStringLiteral("currentVersion"), QStringLiteral("v7")},
                                            {QStringLiteral("required"), true},
                                            {QStringLiteral("emailUpdates"), storedChoice}});
            }));
        LegalConsentViewModel model;
        awaitTask(model.check(QStringLiteral("rider-1")));

        LegalConsentForm form;
        // The model is set before completion, because the form takes its starting switches from
        // the model when it completes.
        form.setModel(&model);
        form.classBegin();
        form.componentComplete();
        // The required switch starts off in both rows; only the e-mail switch takes over the
        // stored choice.
        QCOMPARE(form.accepted(), false);
        QCOMPARE(form.emailUpdates(), storedChoice);

        // Without the required switch nothing is sent, whatever the e-mail switch says.
        form.setEmailUpdates(!storedChoice);
        form.submit();
        settleForms();
        QCOMPARE(callsTo(QStringLiteral("acceptLegalTerms")).size(), 0);

        form.setAccepted(true);
        form.submit();
        QTRY_COMPARE(callsTo(QStringLiteral("acceptLegalTerms")).size(), 1);
        const QVariantMap request = callsTo(QStringLiteral("acceptLegalTerms")).first().data;
        // The request carries the flipped value, so it reflects the rider's change and not the
        // stored choice. The version sent is the one the backend had answered, "v7".
        QCOMPARE(request.value(QStringLiteral("emailUpdates")), QVariant(!storedChoice));
        QCOMPARE(request.value(QStringLiteral("termsVersion")), QVariant(QStringLiteral("v7")));
        QCOMPARE(request.value(QStringLiteral("accepted")), QVariant(true));
    }

    void consentFormWithoutAnswerStartsOffAndOpensNothing()
    {
        // check() is never called on this model, so the form has neither a stored choice nor any
        // addresses to work with.
        LegalConsentViewModel model;
        LegalConsentForm form;
        form.setModel(&model);
        form.componentComplete();
        QCOMPARE(form.emailUpdates(), false);
        QVERIFY(!form.openTerms());
        QVERIFY(!form.openPrivacy());
        QVERIFY(m_platform.urlOpener->opened().isEmpty());
    }

    // One address is usable and the other is not. The unusable one must be reported as false and
    // never reach the opener, so the list holds a single entry.
    void consentLinksOpenTheAnswersAddresses()
    {
        m_platform.functions->setHandler(
            QStringLiteral("getLegalConsent"), LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                return QVariant(QVariantMap{{QStringLiteral("required"), true},
                                            {QStringLiteral("termsUrl"), QStringLiteral("https://legal.example.com/t")},
                                            {QStringLiteral("privacyUrl"), QStringLiteral("not an address")}});
            }));
        LegalConsentViewModel model;
        awaitTask(model.check(QStringLiteral("rider-1")));
        LegalConsentForm form;
        // The form is not completed here: the links are read from the model on each call and do
        // not depend on the starting switches.
        form.setModel(&model);
        QVERIFY(form.openTerms());
        QVERIFY(!form.openPrivacy());
        QCOMPARE(m_platform.urlOpener->opened(), QList<QUrl>{QUrl(QStringLiteral("https://legal.example.com/t"))});
    }
};

QUILLMERE_TEST_MAIN(ScreenFormsTest)
#include "ScreenFormsTest.moc"
