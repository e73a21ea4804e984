/*
 * Loads the account screens offscreen, taps and types through a ScreenDriver, and compares what
 * appears with the shared AuthViewModel and with the calls recorded by the local server functions.
 * Before a test, init() installs a platform, registers the local account functions on it and waits
 * until the session has settled; cleanup() takes the platform down again. Two QML sources build
 * scenes that no single screen offers: the choice between the screens, and a sheet lying over a
 * button. The username check runs on the test clock, which a test advances by hand, while sheets
 * and server answers are awaited in real time with the QTRY_ macros and sheetOpened().
 */
#include "ScreenDriver.h"
#include "TestRunner.h"

#include "localserver/LocalAccountFunctions.h"
#include "localserver/LocalLinkConsole.h"
#include "session/AuthViewModel.h"
#include "session/LegalConsentViewModel.h"

#include "AccountFixtures.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QDate>
#include <QTest>
#include <QWheelEvent>

namespace {

// Serves both as the text typed into the forms and as the address the verification screen has to
// show, so the two cannot drift apart.
const QString newcomerEmailOnScreen = QStringLiteral("newcomer@example.com");

// Turns a model into a QObject pointer variant, which QML takes as an initial property whatever
// the model's own class is. Only the pointer is kept, so the model has to outlive the screen: the
// tests declare the model before the driver, and locals are destroyed in reverse order.
QVariant objectValue(QObject *object)
{
    return QVariant::fromValue(object);
}

// Waits until the sign-in screen's sheet `name` has risen completely (taps land where they aim).
bool sheetOpened(ScreenDriver &driver, const char *name)
{
    // Searches the root's QObject descendants by objectName. Without such a sheet the function
    // gives false at once and does not wait.
    QObject *sheet = driver.root()->findChild<QObject *>(QString::fromLatin1(name));
    // qWaitFor() runs the event loop while it polls and gives up after its default five seconds,
    // so a sheet that stays halfway fails the caller's QVERIFY instead of hanging the test.
    return sheet && QTest::qWaitFor([sheet] { return sheet->property("opened").toBool(); });
}

// Reads the button's own QML property "isEnabled" and not the enabled flag of QQuickItem. A null
// button counts as disabled, so `!isEnabled(...)` also holds for a button that is missing and does
// not prove that one is there.
bool isEnabled(QQuickItem *button)
{
    return button && button->property("isEnabled").toBool();
}

// Answers "getLegalConsent" with version "v2" and the given flags.
void answerConsent(TestPlatform &platform, bool required, bool emailUpdates = false)
{
    // Both flags are captured by value, so the handler stays usable after this function has
    // returned. It ignores the request and the caller and thus gives every rider the same answer.
    platform.functions->setHandler(
        QStringLiteral("getLegalConsent"),
        LocalFunctions::PlainHandler([required, emailUpdates](const QVariantMap &, const CallContext &) {
            return QVariant(QVariantMap{{QStringLiteral("currentVersion"), QStringLiteral("v2")},
                                        {QStringLiteral("required"), required},
                                        {QStringLiteral("emailUpdates"), emailUpdates}});
        }));
}

// The root view's choice between the account screens, in its order: waiting, verification,
// the tabs under the consent gate, sign-in.
const QByteArray gateRows = R"(
import QtQuick
import Quillmere.Accounts

Item {
    LegalConsentViewModel { id: consent }

    Loader {
        anchors.fill: parent
        sourceComponent: AuthViewModel.isCheckingSession ? waiting
                       : AuthViewModel.needsEmailVerification ? verification
                       : AuthViewModel.hasCurrentUser ? tabs
                       : login
    }

    Component { id: waiting; Item { objectName: "waiting" } }
    Component { id: verification; EmailVerificationView { objectName: "verificationScreen" } }
    Component {
        id: tabs
        LegalConsentGate {
            objectName: "gate"
            uid: AuthViewModel.currentUser.uid ?? ""
            model: consent
            Item { objectName: "tabs"; anchors.fill: parent }
        }
    }
    Component { id: login; LoginView { objectName: "loginScreen" } }
}
)";

// A button beneath a sheet and one on the sheet at the same place, each counting its taps.
const QByteArray sheetOverAButton = R"(
import QtQuick
import Quillmere.Design
import Quillmere.Accounts

Item {
    id: scene

    property int beneathTaps: 0
    property int sheetTaps: 0

    // What the sheet covers, out of reach while a sheet is open (as the sign-in screen does).
    Item {
        anchors.fill: parent
        enabled: ModalLayers.depth === 0

        QuillmerePrimaryButton {
            objectName: "beneath"
            y: 700
            width: scene.width
            title: "Unten"
            onAction: scene.beneathTaps++
        }
    }

    AccountSheet {
        objectName: "sheet"
        shown: true
        content: Component {
            Item {
                QuillmereSecondaryButton {
                    objectName: "onSheet"
                    // The sheet begins 48 below the top: this lies over the button beneath.
                    y: 700 - 48
                    width: parent.width
                    title: "Oben"
                    onAction: scene.sheetTaps++
                }
            }
        }
    }
}
)";

} // namespace

// The account screens as a rider meets them: loaded offscreen on the embedded backend, tapped and
// typed into, with the session and the server functions checked afterwards.
class AccountScreensQmlTest : public QObject
{
    Q_OBJECT

private:
    // Assigned anew by init() before each test function and each data row. The tests reach the
    // account store, the functions, the database and the clock through its pointers.
    TestPlatform m_platform;
    // Lines announced by the local account functions, collected by the callback that init() sets.
    // The newcomer test hands the first one to the link console, as if the rider had opened the
    // link.
    QStringList m_mails;

    // Asked from the current platform at each call and not kept in a member, because init() and
    // cleanup() exchange the platform between tests and a kept reference would belong to the old
    // one.
    AuthViewModel &session() { return Platform::current().shared<AuthViewModel>(); }

private Q_SLOTS:
    // The platform comes first, since the language, the account functions and the session all hang
    // on it. If the wait at the end fails, QTest does not run the test function itself.
    void init()
    {
        m_platform = TestPlatform::install();
        // English is set because the tests below compare literal English texts; everyScreenLoads()
        // puts its row's language in its place.
        m_platform.setLanguage(QStringLiteral("en"));
        m_mails.clear();
        LocalAccountOptions options;
        // Captures `this`, which is fine for as long as the functions live: the test object
        // outlasts every platform installed here.
        options.announce = [this](const QString &line) { m_mails.append(line); };
        options.legalBaseUrl = QStringLiteral("https://legal.example.com/quillmereLegal");
        registerLocalAccountFunctions(*m_platform.functions, *m_platform.auth, *m_platform.database,
                                      *m_platform.clock, options);
        // Waits out the session's first check. Until it ends, the scene in gateRows would show
        // "waiting" and not the sign-in screen.
        QTRY_VERIFY(!session().isCheckingSession());
    }

    // QTest runs this after a failed test too, where QVERIFY or QCOMPARE has returned early, so
    // the next init() does not meet the platform of the one before.
    void cleanup() { Platform::uninstall(); }

    // Two languages by seven screens give 14 rows, named for example "LoginView de". A new screen
    // needs only its name in the inner list, unless it requires properties to load.
    void everyScreenLoads_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("language");
        for (const QString &language : {QStringLiteral("de"), QStringLiteral("en")}) {
            for (const QString &screen :
                 {QStringLiteral("LoginView"), QStringLiteral("RegisterView"), QStringLiteral("ForgotPasswordView"),
                  QStringLiteral("EmailVerificationView"), QStringLiteral("GoogleProfileCompletionView"),
                  QStringLiteral("LegalConsentView"), QStringLiteral("LegalConsentGate")})
                QTest::newRow(qPrintable(screen + QLatin1Char(' ') + language)) << screen << language;
        }
    }

    // Proves only that the component can be built in the row's language; nothing on it is tapped.
    // The driver's error text becomes the failure message.
    void everyScreenLoads()
    {
        QFETCH(QString, screen);
        QFETCH(QString, language);
        // Has to come before load(), so that the screen is built with the row's language and not
        // with the English of init().
        m_platform.setLanguage(language);
        LegalConsentViewModel model;
        ScreenDriver driver;
        QVariantMap properties;
        // LegalConsentView and LegalConsentGate share this prefix and are given a model; the other
        // five screens load without properties.
        if (screen.startsWith(QLatin1String("LegalConsent")))
            properties.insert(QStringLiteral("model"), objectValue(&model));
        QVERIFY2(driver.load(screen, properties), qPrintable(driver.error()));
    }

    // Takes the form through three states: no password, a wrong one, the right one. The account
    // and its rider document are prepared first, because a password sign-in without a document is
    // refused even when the password is right.
    void signInButtonFollowsTheFields()
    {
        fixtures::createPasswordAccount(m_platform, newcomerEmailOnScreen, true);
        // Needs the account still signed in, as the uid is read from currentAccount(); the
        // sign-out therefore follows and does not precede it.
        fixtures::storeProfile(m_platform, m_platform.auth->currentAccount()->uid);
        m_platform.auth->signOut();
        ScreenDriver driver;
        QVERIFY2(driver.load(QStringLiteral("LoginView")), qPrintable(driver.error()));
        QQuickItem *button = driver.find(QStringLiteral("signInButton"));
        QVERIFY(!isEnabled(button));
        QVERIFY(driver.type(QStringLiteral("emailField"), newcomerEmailOnScreen));
        QVERIFY(!isEnabled(button));
        // The driver reports success for a tap on a disabled button as well, so the proof that
        // nothing happened is the account that is still missing.
        QVERIFY(driver.tap(QStringLiteral("signInButton")));
        QVERIFY(!m_platform.auth->currentAccount());

        QVERIFY(driver.type(QStringLiteral("passwordField"), QStringLiteral("wrong")));
        QVERIFY(isEnabled(button));
        QVERIFY(driver.tap(QStringLiteral("signInButton")));
        QTRY_VERIFY(driver.find(QStringLiteral("errorText")));
        // Compares the screen with the session's message and not with a literal, so the wording
        // can change without touching this test.
        QCOMPARE(driver.find(QStringLiteral("errorText"))->property("text").toString(), session().errorMessage());
        QVERIFY(!m_platform.auth->currentAccount());

        QQuickItem *password = driver.find(QStringLiteral("passwordField"));
        // Empties the field of the earlier "wrong", so that the password sent is the right one
        // alone, whatever type() does with text already there.
        password->setProperty("text", QString());
        QVERIFY(driver.type(QStringLiteral("passwordField"), fixtures::password));
        QVERIFY(driver.tap(QStringLiteral("signInButton")));
        QTRY_VERIFY(session().hasCurrentUser());
        QVERIFY(session().errorMessage().isEmpty());
        QTRY_VERIFY(!driver.find(QStringLiteral("errorText")));
    }

    // Opens the registration and the reset sheet in turn and closes each with its cancel button.
    // The content of a sheet exists only around the time it is open: "submitButton" is not found
    // before the first tap and is gone again after the closing.
    void linksOpenTheirSheetsAndTheSheetsClose()
    {
        ScreenDriver driver;
        QVERIFY2(driver.load(QStringLiteral("LoginView")), qPrintable(driver.error()));
        QVERIFY(!driver.find(QStringLiteral("submitButton")));

        QVERIFY(driver.tap(QStringLiteral("registerLink")));
        QVERIFY(driver.root()->property("showRegister").toBool());
        QVERIFY(sheetOpened(driver, "registerSheet"));
        QVERIFY(!isEnabled(driver.find(QStringLiteral("submitButton"))));
        QVERIFY(driver.tap(QStringLiteral("cancelButton")));
        // The flag and the sheet's content are awaited apart, because the content may stay for a
        // while after the flag has fallen.
        QTRY_VERIFY(!driver.root()->property("showRegister").toBool());
        QTRY_VERIFY(!driver.find(QStringLiteral("submitButton")));

        // The reset sheet keeps its confirmation until it closes; the next one starts without.
        QVERIFY(driver.tap(QStringLiteral("forgotPasswordLink")));
        QVERIFY(sheetOpened(driver, "forgotPasswordSheet"));
        QVERIFY(!isEnabled(driver.find(QStringLiteral("sendButton"))));
        // The path picks the field inside the reset sheet, as the sign-in screen beneath has an
        // "emailField" too. The blanks around the address are there to be trimmed.
        QVERIFY(driver.type(QStringLiteral("forgotPasswordView/emailField"), QStringLiteral(" someone@example.com ")));
        QVERIFY(driver.tap(QStringLiteral("sendButton")));
        QTRY_VERIFY(driver.find(QStringLiteral("confirmationText")));
        // Compares the whole map, so a blank left in the address fails, and so does any additional
        // key in the request.
        QCOMPARE(m_platform.functions->callsTo(QStringLiteral("sendPasswordResetEmail")).first().data,
                 (QVariantMap{{QStringLiteral("email"), QStringLiteral("someone@example.com")}}));
        QVERIFY(driver.tap(QStringLiteral("cancelButton")));
        QTRY_VERIFY(!driver.root()->property("showForgotPassword").toBool());
        // The message belongs to the session, which outlives the sheet, so closing the sheet has
        // to empty it there.
        QTRY_VERIFY(session().passwordResetMessage().isEmpty());
    }

    // No rider document is stored for the Google account, so the session asks for the missing
    // profile and the sheet rises without a further tap.
    void googleCompletionSheetFollowsTheSession()
    {
        ScreenDriver driver;
        QVERIFY2(driver.load(QStringLiteral("LoginView")), qPrintable(driver.error()));
        QVERIFY(driver.tap(QStringLiteral("googleButton")));
        QTRY_VERIFY(session().needsGoogleProfileCompletion());
        QTRY_VERIFY(driver.find(QStringLiteral("googleNameButton")));

        // Swiping the sheet away only lowers the flag; the Google account stays signed in.
        QObject *sheet = driver.root()->findChild<QObject *>(QStringLiteral("googleProfileSheet"));
        QVERIFY(sheet);
        // Calls the sheet's own close() by name, which stands for the swipe without playing the
        // gesture.
        QMetaObject::invokeMethod(sheet, "close");
        QTRY_VERIFY(!session().needsGoogleProfileCompletion());
        QVERIFY(m_platform.auth->currentAccount());
    }

    // A tap on a sheet acts on the sheet alone, whether it hits a button there or its background.
    void sheetsTakeEveryTapOverTheirArea()
    {
        ScreenDriver driver;
        QVERIFY2(driver.loadSource(sheetOverAButton), qPrintable(driver.error()));
        QVERIFY(sheetOpened(driver, "sheet"));
        QQuickItem *beneath = driver.find(QStringLiteral("beneath"));
        QQuickItem *onSheet = driver.find(QStringLiteral("onSheet"));
        QVERIFY(beneath && onSheet);
        // Guards the scene itself: unless both buttons lie at the same height, the taps below
        // prove nothing. Inside the sheet the button sits at 700 - 48 = 652, and the sheet begins
        // at 48, which gives 700 again. A difference below 2 is let pass.
        QVERIFY(qAbs(onSheet->mapToScene(QPointF(0, 0)).y() - beneath->mapToScene(QPointF(0, 0)).y()) < 2);

        QVERIFY(driver.tap(QStringLiteral("onSheet")));
        QTRY_COMPARE(driver.root()->property("sheetTaps").toInt(), 1);
        // A counter that has to stay at 0 cannot be awaited, so a tap that came through wrongly
        // gets 50 ms to arrive.
        QTest::qWait(50);
        QCOMPARE(driver.root()->property("beneathTaps").toInt(), 0);

        // With its button hidden, the sheet shows bare background at this place. The next tap aims
        // at the covered button's position and has to end in that background.
        onSheet->setVisible(false);
        QVERIFY(driver.tap(QStringLiteral("beneath")));
        QTest::qWait(50);
        QCOMPARE(driver.root()->property("beneathTaps").toInt(), 0);

        // Closed, the sheet leaves the button beneath its taps.
        QObject *sheet = driver.root()->findChild<QObject *>(QStringLiteral("sheet"));
        QMetaObject::invokeMethod(sheet, "close");
        // The item holding the lower button is enabled only at ModalLayers.depth 0, so the tap
        // waits until the sheet has gone completely and not merely begun to close.
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QVERIFY(driver.tap(QStringLiteral("beneath")));
        QTRY_COMPARE(driver.root()->property("beneathTaps").toInt(), 1);
    }

    // A tap on the registration sheet where "Continue with Google" lies beneath it signs nobody in.
    void theSignInScreenBeneathASheetTakesNoTaps()
    {
        ScreenDriver driver;
        QVERIFY2(driver.load(QStringLiteral("LoginView")), qPrintable(driver.error()));
        QQuickItem *google = driver.find(QStringLiteral("googleButton"));
        // Taken before the sheet opens and clicked later as a bare window position. The click thus
        // goes to whatever lies on top there, without naming an item.
        const QPoint spot = google->mapToScene(QPointF(google->width() / 2, google->height() / 2)).toPoint();
        QVERIFY(driver.tap(QStringLiteral("registerLink")));
        QVERIFY(sheetOpened(driver, "registerSheet"));
        QTest::mouseClick(&driver.window(), Qt::LeftButton, Qt::NoModifier, spot);
        // Leaves time for a sign-in to show, had the click come through. Afterwards no account, no
        // pending completion and a registration that is still open all have to hold.
        QTest::qWait(100);
        QVERIFY(!m_platform.auth->currentAccount());
        QVERIFY(!session().needsGoogleProfileCompletion());
        QVERIFY(driver.root()->property("showRegister").toBool());
    }

    // Cancelling the Google completion over an open registration gives the registration its
    // name's hint and its button back.
    void registrationKeepsItsHintWhenASheetAboveCloses()
    {
        ScreenDriver driver;
        QVERIFY2(driver.load(QStringLiteral("LoginView")), qPrintable(driver.error()));
        QVERIFY(driver.tap(QStringLiteral("registerLink")));
        QVERIFY(sheetOpened(driver, "registerSheet"));
        QVERIFY(driver.type(QStringLiteral("registerView/usernameField"), QStringLiteral("Newcomer")));
        // Handles what the typing left queued before the clock moves, so that the delay of the
        // username check has begun by then. The check itself waits for the test clock, not for
        // real time.
        QCoreApplication::processEvents();
        m_platform.clock->advance(AuthViewModel::usernameCheckDelayMs);
        QTRY_COMPARE(session().usernameAvailability(), UsernameAvailability::Available);

        // Started on the session directly, because the Google button lies beneath the open
        // registration sheet and takes no taps there.
        session().signInWithGoogle();
        QTRY_VERIFY(session().needsGoogleProfileCompletion());
        QVERIFY(sheetOpened(driver, "googleProfileSheet"));
        // The registration sheet below has a "cancelButton" as well, so the path names the one of
        // the completion.
        QVERIFY(driver.tap(QStringLiteral("googleProfileView/cancelButton")));
        QTRY_VERIFY(!driver.find(QStringLiteral("googleProfileView")));

        // If closing the upper sheet has started the check anew, that check needs its full delay
        // too. Either way the name has to end as available, and the hint has to say so.
        QCoreApplication::processEvents();
        m_platform.clock->advance(AuthViewModel::usernameCheckDelayMs);
        QTRY_COMPARE(session().usernameAvailability(), UsernameAvailability::Available);
        QCOMPARE(driver.find(QStringLiteral("usernameHint"))->property("text").toString(),
                 QStringLiteral("Username is available."));
    }

    // While the name is typed and checked, the fields below it stay where the rider's finger goes:
    // the hint keeps its room whatever it says.
    void registrationFieldsStayInPlaceWhileTheNameIsChecked()
    {
        ScreenDriver driver;
        QVERIFY2(driver.load(QStringLiteral("RegisterView")), qPrintable(driver.error()));
        QQuickItem *email = driver.find(QStringLiteral("emailField"));
        QVERIFY(email);
        // Measured in scene coordinates, so a shift of any item above the field counts too, not
        // only one within its own parent.
        const qreal before = email->mapToScene(QPointF(0, 0)).y();
        QVERIFY(driver.type(QStringLiteral("usernameField"), QStringLiteral("Newcomer")));
        QCoreApplication::processEvents();
        // First comparison, while the check is still pending; the second, below, follows when the
        // hint shows the answer. A hint that took its room only once it had text would fail here.
        QCOMPARE(email->mapToScene(QPointF(0, 0)).y(), before);
        m_platform.clock->advance(AuthViewModel::usernameCheckDelayMs);
        QTRY_COMPARE(session().usernameAvailability(), UsernameAvailability::Available);
        QCoreApplication::processEvents();
        QCOMPARE(email->mapToScene(QPointF(0, 0)).y(), before);
    }

    // The whole row of the sign-in screen's way to the registration takes the tap.
    void registerRowSpansTheScreen()
    {
        ScreenDriver driver;
        QVERIFY2(driver.load(QStringLiteral("LoginView")), qPrintable(driver.error()));
        QQuickItem *link = driver.find(QStringLiteral("registerLink"));
        QVERIFY(link);
        // Lets the row be at most 48 narrower than the screen: on a root 400 wide the link has to
        // be at least 352. A failure prints the width found.
        QVERIFY2(link->width() >= driver.root()->width() - 48, qPrintable(QString::number(link->width())));
        QVERIFY(link->height() >= 44);
    }

    // The birth-date wheels turn with the mouse wheel and with the arrow keys, and the form follows.
    void birthDateWheelsTurnWithTheMouseWheelAndTheKeys()
    {
        ScreenDriver driver;
        QVERIFY2(driver.load(QStringLiteral("RegisterView")), qPrintable(driver.error()));
        QObject *form = driver.root()->property("form").value<QObject *>();
        QVERIFY(form);
        // The form's value is read as date and time and cut to the day, so the time of day plays
        // no part in the comparisons below.
        const QDate before = form->property("birthDate").toDateTime().date();
        QVERIFY(driver.tap(QStringLiteral("birthDatePill")));
        QQuickItem *wheels = nullptr;
        // The wheels are looked up afresh at each try, since they appear only after the tap on the
        // pill. The focus is awaited as well, because the arrow keys further down go to the
        // window, which passes them to the focused item.
        QTRY_VERIFY((wheels = driver.find(QStringLiteral("dayWheel"))) && wheels->hasActiveFocus());

        // Each wheel turns on its own and round: one notch away from the rider before the first
        // of the month shows its 31st, two steps down from there the 2nd.
        QCOMPARE(before.day(), 1);
        // The window hands a wheel event to the item under its position, so the centre of the day
        // wheel keeps the month and the year out of it.
        const QPointF centre = wheels->mapToScene(QPointF(wheels->width() / 2, wheels->height() / 2));
        // Qt counts wheel turns in eighths of a degree; 120 is the 15 degrees of a usual notch,
        // and the positive sign means away from the user. The pixel delta stays empty, as with a
        // plain mouse.
        QWheelEvent notch(centre, driver.window().mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&driver.window(), &notch);
        // The month and the year have to stay: from 1 January the notch gives 31 January of the
        // same year, not 31 December. The form's starting month therefore needs 31 days, or the
        // expected QDate would be invalid.
        QTRY_COMPARE(form->property("birthDate").toDateTime().date(), QDate(before.year(), before.month(), 31));

        // The first step wraps from 31 to 1 and the second gives 2, which is the starting day plus
        // one.
        QTest::keyClick(&driver.window(), Qt::Key_Down);
        QTest::keyClick(&driver.window(), Qt::Key_Down);
        QTRY_COMPARE(form->property("birthDate").toDateTime().date(), before.addDays(1));
    }

    // The screen is loaded before there is an account and stays loaded throughout, so its text and
    // its message have to follow the session while it is shown.
    void verificationGateActsThroughTheSession()
    {
        ScreenDriver driver;
        QVERIFY2(driver.load(QStringLiteral("EmailVerificationView")), qPrintable(driver.error()));
        // No account yet: the sentence keeps its place for the address, empty.
        QCOMPARE(driver.find(QStringLiteral("explanation"))->property("text").toString(),
                 QStringLiteral("We have sent a confirmation email to . Please open the link in it to activate your "
                                "account."));

        // Registers through the session, as no form is loaded here. awaitTask() returns only when
        // the registration is complete, so the checks that follow need no waiting.
        awaitTask(session().registerAccount(newcomerEmailOnScreen, QStringLiteral("secret123"), QStringLiteral("Newcomer"), 11000,
                                            {VehicleCategory::moped}));
        QVERIFY(session().needsEmailVerification());
        QVERIFY(driver.find(QStringLiteral("explanation"))->property("text").toString().contains(newcomerEmailOnScreen));
        QVERIFY(!driver.find(QStringLiteral("messageText")));

        // Every press sends again; there is no cooldown on this side.
        QVERIFY(driver.tap(QStringLiteral("resendLink")));
        QVERIFY(driver.tap(QStringLiteral("resendLink")));
        QTRY_COMPARE(m_platform.functions->callsTo(QStringLiteral("resendVerificationEmail")).size(), 2);
        QTRY_VERIFY(driver.find(QStringLiteral("messageText")));
        QCOMPARE(driver.find(QStringLiteral("messageText"))->property("text").toString(),
                 QStringLiteral("Email sent again."));

        QVERIFY(driver.tap(QStringLiteral("signOutLink")));
        QTRY_VERIFY(!session().needsEmailVerification());
        QVERIFY(!m_platform.auth->currentAccount());
        // The confirmation has to go with the account, or it would still stand there for the next
        // rider who comes to this screen.
        QTRY_VERIFY(!driver.find(QStringLiteral("messageText")));
    }

    // The cancel button gives up the whole sign-in: the account is signed out, the session's
    // request falls and the sheet goes. That is the difference from closing the sheet, which in
    // googleCompletionSheetFollowsTheSession() keeps the account.
    void googleCompletionCancelSignsOutAndCloses()
    {
        ScreenDriver driver;
        QVERIFY2(driver.load(QStringLiteral("LoginView")), qPrintable(driver.error()));
        QVERIFY(driver.tap(QStringLiteral("googleButton")));
        QVERIFY(sheetOpened(driver, "googleProfileSheet"));
        QVERIFY(driver.tap(QStringLiteral("googleProfileView/cancelButton")));
        QTRY_VERIFY(!m_platform.auth->currentAccount());
        QVERIFY(!session().needsGoogleProfileCompletion());
        QTRY_VERIFY(!driver.find(QStringLiteral("googleProfileView")));
    }

    // The row "no rider" combines an empty uid with an answer that would require consent, so it
    // shows that the missing rider alone keeps the cover away.
    void consentCoverNeedsARiderAndARequiredAnswer_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("required");
        QTest::addColumn<bool>("covered");
        QTest::newRow("required") << "rider-1" << true << true;
        QTest::newRow("not required") << "rider-1" << false << false;
        QTest::newRow("no rider") << "" << true << false;
    }

    void consentCoverNeedsARiderAndARequiredAnswer()
    {
        QFETCH(QString, uid);
        QFETCH(bool, required);
        QFETCH(bool, covered);
        // Set before the gate is loaded, because the gate asks as soon as it appears with a rider.
        answerConsent(m_platform, required);
        LegalConsentViewModel model;
        ScreenDriver driver;
        QVERIFY2(driver.load(QStringLiteral("LegalConsentGate"),
                             {{QStringLiteral("model"), objectValue(&model)}, {QStringLiteral("uid"), uid}}),
                 qPrintable(driver.error()));
        // The state comes with the answer. In the row "not required" this is the only sign that
        // the answer has arrived, as no button appears; without a rider the value is false from
        // the start and the wait ends at once.
        QTRY_COMPARE(model.hasState(), !uid.isEmpty());
        // The accept button stands for the cover: find() gives null when it is not shown, and that
        // is compared as a plain yes or no.
        QTRY_COMPARE(driver.find(QStringLiteral("acceptButton")) != nullptr, covered);
        // Asked once when the gate appears, and not at all without a rider.
        QCOMPARE(m_platform.functions->callsTo(QStringLiteral("getLegalConsent")).size(), uid.isEmpty() ? 0 : 1);
        if (!covered)
            return;
        // Another rider is asked anew.
        driver.root()->setProperty("uid", QStringLiteral("rider-2"));
        // The first rider's call is still in the list, so the second rider makes it two.
        QTRY_COMPARE(m_platform.functions->callsTo(QStringLiteral("getLegalConsent")).size(), 2);
        QTRY_VERIFY(driver.find(QStringLiteral("acceptButton")));
        // The rider signs out: the cover goes at once.
        driver.root()->setProperty("uid", QString());
        // Checked without waiting: the cover has to fall with the change of the uid itself and not
        // only after another answer.
        QVERIFY(!driver.find(QStringLiteral("acceptButton")));
    }

    // `storedChoice` is the e-mail flag in the consent answer and `stillRequired` what the server
    // replies to the acceptance. The first three rows vary the e-mail switch; the last has the
    // server ask again after the rider has accepted.
    void consentAcceptanceTakesTheSwitches_data()
    {
        QTest::addColumn<bool>("storedChoice");
        QTest::addColumn<bool>("flipEmailSwitch");
        QTest::addColumn<bool>("stillRequired");
        QTest::newRow("stored off, kept") << false << false << false;
        QTest::newRow("stored off, switched on") << false << true << false;
        QTest::newRow("stored on, kept") << true << false << false;
        QTest::newRow("answer still requires") << false << false << true;
    }

    void consentAcceptanceTakesTheSwitches()
    {
        QFETCH(bool, storedChoice);
        QFETCH(bool, flipEmailSwitch);
        QFETCH(bool, stillRequired);
        answerConsent(m_platform, true, storedChoice);
        // Echoes the e-mail choice of the request, so the reply agrees with the switch on the
        // screen, while `required` follows the row.
        m_platform.functions->setHandler(
            QStringLiteral("acceptLegalTerms"),
            LocalFunctions::PlainHandler([stillRequired](const QVariantMap &request, const CallContext &) {
                return QVariant(QVariantMap{{QStringLiteral("currentVersion"), QStringLiteral("v2")},
                                            {QStringLiteral("required"), stillRequired},
                                            {QStringLiteral("emailUpdates"), request.value(QStringLiteral("emailUpdates"))}});
            }));
        LegalConsentViewModel model;
        ScreenDriver driver;
        QVERIFY2(driver.load(QStringLiteral("LegalConsentGate"),
                             {{QStringLiteral("model"), objectValue(&model)}, {QStringLiteral("uid"), QStringLiteral("rider-1")}}),
                 qPrintable(driver.error()));
        QTRY_VERIFY(driver.find(QStringLiteral("acceptButton")));
        QQuickItem *emailRow = driver.find(QStringLiteral("emailRow"));
        // Compared before anything is tapped, so it shows the stored choice and not the effect of
        // a tap.
        QCOMPARE(emailRow->property("checked").toBool(), storedChoice);

        // Without the required switch the button takes no tap.
        QVERIFY(!isEnabled(driver.find(QStringLiteral("acceptButton"))));
        QVERIFY(driver.tap(QStringLiteral("acceptButton")));
        // Gives a call that the tap might have queued the chance to go out before the list is
        // found empty.
        QCoreApplication::processEvents();
        QVERIFY(m_platform.functions->callsTo(QStringLiteral("acceptLegalTerms")).isEmpty());

        QVERIFY(driver.tap(QStringLiteral("acceptRow")));
        if (flipEmailSwitch)
            QVERIFY(driver.tap(QStringLiteral("emailRow")));
        QVERIFY(isEnabled(driver.find(QStringLiteral("acceptButton"))));
        QVERIFY(driver.tap(QStringLiteral("acceptButton")));
        QTRY_COMPARE(m_platform.functions->callsTo(QStringLiteral("acceptLegalTerms")).size(), 1);
        const QVariantMap request = m_platform.functions->callsTo(QStringLiteral("acceptLegalTerms")).first().data;
        // On two booleans `!=` is an exclusive or: the stored choice, turned over if the switch
        // was tapped. Stored off and tapped gives false != true, so true is sent; stored on and
        // kept gives true != false, again true.
        QCOMPARE(request.value(QStringLiteral("emailUpdates")).toBool(), storedChoice != flipEmailSwitch);
        // The version accepted is the one the consent answer named, not one fixed in the screen.
        QCOMPARE(request.value(QStringLiteral("termsVersion")).toString(), QStringLiteral("v2"));
        // The call can be counted before its reply has been taken in. Once the model is no longer
        // busy, the cover reflects the reply.
        QTRY_VERIFY(!model.busy());
        QCOMPARE(driver.find(QStringLiteral("acceptButton")) != nullptr, stillRequired);
        // When the server asks again, the cover stays and so does the rider's required switch,
        // which need not be tapped a second time.
        if (stillRequired)
            QVERIFY(driver.find(QStringLiteral("acceptRow"))->property("checked").toBool());
    }

    // A newcomer from the sign-in screen to the tabs, on the embedded backend's account functions.
    void aNewcomerRegistersConfirmsAndAccepts()
    {
        ScreenDriver driver;
        // This scene chooses its screen from the session alone, so each change of screen below is
        // also proof of a change in the session.
        QVERIFY2(driver.loadSource(gateRows), qPrintable(driver.error()));
        QTRY_VERIFY(driver.find(QStringLiteral("loginScreen")));

        QVERIFY(driver.tap(QStringLiteral("registerLink")));
        QVERIFY(sheetOpened(driver, "registerSheet"));
        QVERIFY(driver.type(QStringLiteral("registerView/usernameField"), QStringLiteral("Newcomer")));
        // Compared without waiting: typing sets the state at once, before the delay has run and
        // before the server has been asked.
        QCOMPARE(session().usernameAvailability(), UsernameAvailability::Checking);
        QCOMPARE(driver.find(QStringLiteral("usernameHint"))->property("text").toString(),
                 QStringLiteral("Checking username …"));
        QCoreApplication::processEvents();
        m_platform.clock->advance(AuthViewModel::usernameCheckDelayMs);
        QTRY_COMPARE(session().usernameAvailability(), UsernameAvailability::Available);
        QCOMPARE(driver.find(QStringLiteral("usernameHint"))->property("text").toString(),
                 QStringLiteral("Username is available."));
        QVERIFY(driver.tap(QStringLiteral("chip_MOPED")));
        QVERIFY(driver.type(QStringLiteral("registerView/emailField"), newcomerEmailOnScreen));
        // Six characters are enough here for the submit button to become enabled.
        QVERIFY(driver.type(QStringLiteral("registerView/passwordField"), QStringLiteral("secret")));
        QTRY_VERIFY(isEnabled(driver.find(QStringLiteral("submitButton"))));
        QVERIFY(driver.tap(QStringLiteral("submitButton")));

        // The verification gate replaces the sign-in screen and its sheet.
        QTRY_VERIFY(driver.find(QStringLiteral("verificationScreen")));
        // A Loader holds one component at a time, so with the verification screen present the
        // sign-in screen has to be gone already and no wait is needed.
        QVERIFY(!driver.find(QStringLiteral("loginScreen")));
        QVERIFY(driver.find(QStringLiteral("explanation"))->property("text").toString().contains(newcomerEmailOnScreen));
        const QVariantMap created = m_platform.functions->callsTo(QStringLiteral("createUserProfile")).first().data;
        // The chip tapped in the form has to arrive under its server name and as the only
        // category.
        QCOMPARE(created.value(QStringLiteral("vehicleCategories")).toStringList(), QStringList{QStringLiteral("MOPED")});

        // Pressed too early: the gate says so and stays.
        QVERIFY(driver.tap(QStringLiteral("confirmedButton")));
        QTRY_VERIFY(driver.find(QStringLiteral("messageText")));
        QVERIFY(driver.find(QStringLiteral("verificationScreen")));

        // The rider opens the link of the mail, as on the terminal of the local app.
        QCOMPARE(m_mails.size(), 1);
        // Works on the same account store, database and clock as the screens, so the line it
        // handles confirms the very account the gate asks about next. The line is passed on
        // exactly as it was announced.
        LocalLinkConsole console(*m_platform.auth, *m_platform.database, *m_platform.clock, {});
        QVERIFY(awaitTask(console.handleLine(m_mails.first())));

        QVERIFY(driver.tap(QStringLiteral("confirmedButton")));
        QTRY_VERIFY(driver.find(QStringLiteral("gate")));
        QVERIFY(session().hasCurrentUser());
        // Confirming the address does not settle the terms: the local account functions still
        // require consent from the new rider, so the cover lies over the tabs first.
        QTRY_VERIFY(driver.find(QStringLiteral("acceptButton")));

        QVERIFY(driver.tap(QStringLiteral("acceptRow")));
        QVERIFY(driver.tap(QStringLiteral("acceptButton")));
        QTRY_VERIFY(!driver.find(QStringLiteral("acceptButton")));
        // The tabs are a child of the gate, so lifting the cover must leave them in place and must
        // not load another screen.
        QVERIFY(driver.find(QStringLiteral("tabs")));
        QCOMPARE(m_platform.functions->callsTo(QStringLiteral("acceptLegalTerms")).size(), 1);
        QVERIFY(session().hasCurrentUser());
    }
};

// The class with Q_OBJECT is defined in this source file, so the code moc generates for it is
// included below; without it the link would lack the class's meta-object.
QUILLMERE_TEST_MAIN(AccountScreensQmlTest)
#include "AccountScreensQmlTest.moc"
