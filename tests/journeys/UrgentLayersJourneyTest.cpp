#include "ComposerSteps.h"
#include "JourneyTask.h"
#include "JourneyTestCase.h"
#include "SafetyJourneySteps.h"
#include "StartedIn.h"
#include "TestRunner.h"

#include "backend/DocumentDatabase.h"
#include "engine/ReceivedSafetyRouter.h"
#include "engine/RideSafetyMonitor.h"
#include "session/AuthViewModel.h"
#include "sensors/LocationTrack.h"
#include "sensors/MotionRecording.h"
#include "testing/FakeLocationService.h"
#include "testing/FakeMotionService.h"
#include "testing/TestClock.h"

#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

const QString urgentCountdownSeconds = QStringLiteral("countdownCover/secondsLeft");
const QString urgentDraftCaption = QStringLiteral("Abendrunde am See");

QString urgentRideSample(const char *name)
{
    return QStringLiteral(QUILLMERE_SAMPLES "/") + QString::fromLatin1(name);
}

QString urgentTextAt(JourneyApp &app, const QString &path)
{
    QQuickItem *item = app.find(path);
    return item ? item->property("text").toString() : QString();
}

// The item drawn topmost at `scenePoint` within `item`: children in the order they are drawn (by z,
// then as made), and only items that draw something; null where nothing is drawn.
QQuickItem *urgentTopmostAt(QQuickItem *item, QPointF scenePoint)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return nullptr;
    QList<QQuickItem *> children = item->childItems();
    std::stable_sort(children.begin(), children.end(), [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (QQuickItem *hit = urgentTopmostAt(*child, scenePoint))
            return hit;
    }
    const bool draws = item->flags().testFlag(QQuickItem::ItemHasContents);
    return draws && item->contains(item->mapFromScene(scenePoint)) ? item : nullptr;
}

// Nothing is drawn over the middle of the item at `path` but the layer at `layer` itself.
bool urgentInSight(JourneyApp &app, const QString &layer, const QString &path)
{
    QQuickItem *cover = app.find(layer);
    QQuickItem *item = app.find(path);
    if (!cover || !item)
        return false;
    const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QQuickItem *hit = urgentTopmostAt(app.window()->contentItem(), middle);
    return hit && (hit == cover || cover->isAncestorOf(hit));
}

// The folder the open file picker shows; invalid when none is open.
QVariant urgentPickerFolder(JourneyApp &app)
{
    for (QQuickItem *item = app.find(QStringLiteral("filePickerList")); item; item = item->parentItem()) {
        const QVariant folder = item->property("folder");
        if (folder.isValid())
            return folder;
    }
    return {};
}

// Mara, with her pass and Ben as her contact, starts a ride with fall detection on the ride page.
bool urgentRideWithFallDetection(JourneyApp &app)
{
    app.devices().motion->setDeviceMotionAvailable(false); // the recorded fall holds raw samples only
    setUpMarasPassWithBen(app, QStringLiteral("ben@example.com"));
    if (QTest::currentTestFailed())
        return false;
    const auto startEnabled = [&app] {
        QQuickItem *start = app.find(QStringLiteral("startRide"));
        return start && start->isEnabled();
    };
    if (!app.tapRow(QStringLiteral("Fahrt & Sturzerkennung")) || !app.tap(QStringLiteral("fallDetectionSwitch"))
        || !app.waitUntil([&] { return startEnabled() || app.find(QStringLiteral("consentSwitch")); },
                          QStringLiteral("the ride can be started or asks for consent")))
        return false;
    if (!startEnabled() && !app.tap(QStringLiteral("consentSwitch")))
        return false;
    return app.waitUntil(startEnabled, QStringLiteral("the ride can be started")) && app.tap(QStringLiteral("startRide"))
        && app.waitFor(QStringLiteral("finishRide"));
}

// The recorded fall, ridden from now on, until its countdown shows.
bool urgentFallUntilCountdown(JourneyApp &app)
{
    TestClock &clock = *app.devices().clock;
    app.devices().location->replay(LocationTrack::load(urgentRideSample("fall-track.csv")));
    app.devices().motion->replay(MotionRecording::load(urgentRideSample("fall-motion.csv"))
                                     .shiftedTo(double(clock.uptimeMs()) / 1000.0 + 0.001));
    app.setClockStep(1000);
    const bool shown = app.waitFor(urgentCountdownSeconds, 30'000) != nullptr;
    app.setClockStep(100);
    return shown;
}

// Mara's SOS by hand, started as the hub's button starts it, until its countdown shows over
// whatever she has open.
bool urgentSosUntilCountdown(JourneyApp &app)
{
    RideSafetyMonitor::shared().beginAlert();
    return app.waitFor(urgentCountdownSeconds) != nullptr;
}

// Writes a silent movie of two seconds for the editor.
bool makeUrgentJourneyMovie(const QString &path)
{
    QProcess make;
    make.start(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")),
               {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=180x320:rate=15"),
                QStringLiteral("-t"), QStringLiteral("2"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                QStringLiteral("-y"), path});
    return make.waitForFinished(60'000) && make.exitCode() == 0;
}

} // namespace

// The SOS countdown and a received alert lie above everything the rider may have open (a picker, a
// sheet, a confirmation, a menu, the notification list, the video editor): their words show whole,
// their buttons take the tap where they are drawn, no key reaches what lies beneath, and what lies
// beneath is there again as it was once they have gone. The editor covers the tab bar.
class UrgentLayersJourneyTest : public JourneyTestCase
{
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_movie;

    // Opens the layer of `kind` over the app while Mara's ride runs.
    bool openLayer(JourneyApp &app, const QString &kind)
    {
        if (kind == QLatin1String("picker"))
            return app.tap(QStringLiteral("tabButton0")) && app.tap(QStringLiteral("createButton"))
                && app.type(QStringLiteral("captionField"), urgentDraftCaption) && app.tap(QStringLiteral("pickerArea"))
                && app.waitFor(QStringLiteral("filePickerList"));
        if (kind == QLatin1String("sheet"))
            return app.tap(QStringLiteral("tabButton1")) && app.tap(QStringLiteral("emptyAddButton"))
                && app.type(QStringLiteral("addSheet/brandField"), QStringLiteral("Voltaro"));
        if (kind == QLatin1String("confirmation"))
            return app.tap(QStringLiteral("tabButton5")) && app.tap(QStringLiteral("menuButton"))
                && app.tap(QStringLiteral("logoutRow")) && app.waitFor(QStringLiteral("logoutConfirmation/confirm"));
        if (kind == QLatin1String("deletion"))
            return app.tap(QStringLiteral("tabButton5")) && app.tap(QStringLiteral("menuButton"))
                && app.tap(QStringLiteral("deleteRow")) && app.waitFor(QStringLiteral("deleteConfirmation/confirm"));
        if (kind == QLatin1String("menu"))
            return app.tap(QStringLiteral("tabButton0")) && app.tap(QStringLiteral("categoryMenuButton"))
                && app.waitFor(QStringLiteral("categoryAll"));
        if (kind == QLatin1String("notices"))
            return app.tap(QStringLiteral("notificationBar"))
                && app.waitUntil(
                    [&app] {
                        return app.find(QStringLiteral("notificationCentre/notification"))
                            || app.find(QStringLiteral("notificationCentre/noNotifications"));
                    },
                    QStringLiteral("the notification list opens"));
        if (kind == QLatin1String("editor"))
            return app.tap(QStringLiteral("tabButton0")) && composersteps::pick(app, m_movie)
                && composersteps::openEditor(app, 2);
        return false;
    }

    // The opening of a journey over the layer of `kind`: the app runs from the test's folder (where
    // the file picker opens) while Mara rides with fall detection. Empty when the journey goes no
    // further: skipped where the layer needs what this machine lacks, or failed.
    std::unique_ptr<StartedIn> rideUnderLayer(const QString &kind)
    {
        if (kind == QLatin1String("editor") && m_movie.isEmpty()) {
            QTest::qSkip("the ffmpeg command is not installed, so no movie can be made (scripts/packages.txt lists it)",
                         __FILE__, __LINE__);
            return {};
        }
        auto startedIn = std::make_unique<StartedIn>(m_home.path());
        if (urgentRideWithFallDetection(app()))
            return startedIn;
        if (!QTest::currentTestFailed())
            QTest::qFail(qPrintable(QStringLiteral("Mara's ride did not start: ") + app().failure()), __FILE__, __LINE__);
        return {};
    }

    // The layer of `kind` is open (a question or menu closed beneath the countdown is not).
    static bool urgentLayerOpen(JourneyApp &app, const QString &kind)
    {
        static const QHash<QString, QString> marks{
            {QStringLiteral("picker"), QStringLiteral("filePickerList")},
            {QStringLiteral("sheet"), QStringLiteral("addSheet/brandField")},
            {QStringLiteral("confirmation"), QStringLiteral("logoutConfirmation/confirm")},
            {QStringLiteral("deletion"), QStringLiteral("deleteConfirmation/confirm")},
            {QStringLiteral("menu"), QStringLiteral("categoryAll")},
            {QStringLiteral("notices"), QStringLiteral("notificationCentre")},
            {QStringLiteral("editor"), QStringLiteral("editorCancel")},
        };
        return app.find(marks.value(kind)) != nullptr;
    }

    // A tap 0.7 s after Cancel on what lay beneath does what it does: a sheet, the picker and the
    // editor take it, and a closed question, menu or list opens again.
    static bool urgentDeliberateTap(JourneyApp &app, const QString &kind)
    {
        struct Deliberate
        {
            QString tapped;
            // What shows once the tap has acted, or what has gone.
            QString shown;
            QString gone;
        };
        static const QHash<QString, Deliberate> taps{
            {QStringLiteral("picker"), {QStringLiteral("filePickerCancel"), {}, QStringLiteral("filePickerList")}},
            {QStringLiteral("sheet"), {QStringLiteral("addSheet/cancelButton"), {}, QStringLiteral("addSheet/brandField")}},
            {QStringLiteral("confirmation"), {QStringLiteral("logoutRow"), QStringLiteral("logoutConfirmation/confirm"), {}}},
            {QStringLiteral("deletion"), {QStringLiteral("deleteRow"), QStringLiteral("deleteConfirmation/confirm"), {}}},
            {QStringLiteral("menu"), {QStringLiteral("categoryMenuButton"), QStringLiteral("categoryAll"), {}}},
            {QStringLiteral("notices"), {QStringLiteral("notificationBar"), QStringLiteral("notificationCentre"), {}}},
            {QStringLiteral("editor"), {QStringLiteral("editorCancel"), {}, QStringLiteral("editorCancel")}},
        };
        const Deliberate tap = taps.value(kind);
        return app.tapAfter(700, tap.tapped) && (tap.shown.isEmpty() ? app.waitGone(tap.gone) : app.waitFor(tap.shown) != nullptr);
    }

    // What lies beneath is as it was: an open sheet keeps what was typed and picked; a menu, the
    // notification list and a question before an act that cannot be taken back have closed.
    bool layerKept(JourneyApp &app, const QString &kind)
    {
        if (kind == QLatin1String("picker"))
            return app.find(QStringLiteral("filePickerList")) && app.tap(QStringLiteral("filePickerCancel"))
                && app.waitGone(QStringLiteral("filePickerList")) && urgentTextAt(app, QStringLiteral("captionField")) == urgentDraftCaption;
        if (kind == QLatin1String("sheet"))
            return urgentTextAt(app, QStringLiteral("addSheet/brandField")) == QLatin1String("Voltaro");
        if (kind == QLatin1String("confirmation"))
            return !app.find(QStringLiteral("logoutConfirmation/confirm"));
        if (kind == QLatin1String("deletion"))
            return !app.find(QStringLiteral("deleteConfirmation/confirm"));
        if (kind == QLatin1String("menu"))
            return !app.find(QStringLiteral("categoryAll"));
        if (kind == QLatin1String("notices"))
            return !app.find(QStringLiteral("notificationCentre/noNotifications"))
                && !app.find(QStringLiteral("notificationCentre/notification"));
        if (kind == QLatin1String("editor"))
            return app.find(QStringLiteral("editorCancel")) != nullptr;
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        if (!QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) {
            m_movie = m_home.filePath(QStringLiteral("ride.mp4"));
            QVERIFY2(makeUrgentJourneyMovie(m_movie), "ffmpeg made no movie");
        }
    }

    void theCountdownLiesAboveWhatIsOpen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("the composer's file picker") << QStringLiteral("picker");
        QTest::newRow("the garage's add sheet") << QStringLiteral("sheet");
        QTest::newRow("the log-out confirmation") << QStringLiteral("confirmation");
        QTest::newRow("the account deletion's confirmation") << QStringLiteral("deletion");
        QTest::newRow("the feed header's menu") << QStringLiteral("menu");
        QTest::newRow("the notification list") << QStringLiteral("notices");
        QTest::newRow("the video editor") << QStringLiteral("editor");
    }

    // A fall comes while something is open: Cancel, tapped where the rider sees it, stops the
    // countdown, and keys typed over it (Escape among them) neither end it nor reach beneath. A
    // frightened rider taps Cancel twice, 0.3 s apart: the countdown has gone at the first tap, and
    // the second reaches nothing of what it uncovered (the log-out confirmation's "Log out" lay
    // where Cancel is, and the confirmation closed as the countdown came).
    void theCountdownLiesAboveWhatIsOpen()
    {
        QFETCH(QString, kind);
        const auto startedIn = rideUnderLayer(kind);
        if (!startedIn)
            return;
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, openLayer(app, kind));

        JOURNEY_STEP(app, urgentFallUntilCountdown(app));
        for (const QString &part : {QStringLiteral("countdownTitle"), QStringLiteral("secondsLeft"), QStringLiteral("cancelButton")})
            QVERIFY2(urgentInSight(app, QStringLiteral("countdownCover"), QStringLiteral("countdownCover/") + part),
                     qPrintable(QStringLiteral("something is drawn over the countdown's ") + part));
        QTest::keyClick(app.window(), Qt::Key_Z);
        QTest::keyClick(app.window(), Qt::Key_Z);
        QTest::keyClick(app.window(), Qt::Key_Escape);
        app.advance(500);
        QVERIFY2(app.find(urgentCountdownSeconds), "a key ended the countdown");

        JOURNEY_STEP(app, app.tap(QStringLiteral("countdownCover/cancelButton")));
        JOURNEY_STEP(app, app.waitGone(urgentCountdownSeconds));
        app.tapAgain(300);
        app.advance(2'000);
        QVERIFY2(!app.find(QStringLiteral("signInButton")), "the double tap on Cancel signed the rider out");
        QVERIFY2(layerKept(app, kind), qPrintable(QStringLiteral("what lay beneath is not as it was: ") + app.failure()));
    }

    void aFrightenedBurstOnCancelActsOnNothing_data() { theCountdownLiesAboveWhatIsOpen_data(); }

    // A frightened rider taps Cancel two or three times, 0.3 to 1 s apart, over whatever was open,
    // taps that no interval tells from deliberate ones: the rider stays signed in with the account
    // and what was typed in place, and a deliberate tap 0.7 s after Cancel reaches what lay beneath.
    void aFrightenedBurstOnCancelActsOnNothing()
    {
        QFETCH(QString, kind);
        const auto startedIn = rideUnderLayer(kind);
        if (!startedIn)
            return;
        JourneyApp &app = this->app();
        AuthViewModel &session = Platform::current().shared<AuthViewModel>();
        const QString uid = session.currentUser()->uid;

        for (const int taps : {2, 3}) {
            for (const int gapMs : {300, 500, 800, 1000}) {
                const QString burst = QStringLiteral("%1 taps %2 ms apart").arg(taps).arg(gapMs);
                if (!urgentLayerOpen(app, kind))
                    JOURNEY_STEP(app, openLayer(app, kind));
                JOURNEY_STEP(app, urgentSosUntilCountdown(app));
                JOURNEY_STEP(app, app.tap(QStringLiteral("countdownCover/cancelButton")));
                for (int tap = 1; tap < taps; ++tap) {
                    app.advance(gapMs);
                    app.tapAgain(gapMs);
                }
                app.advance(2'000);
                QVERIFY2(!app.find(QStringLiteral("signInButton")) && session.currentUser() && session.currentUser()->uid == uid,
                         qPrintable(burst + QStringLiteral(" on Cancel signed the rider out")));
                QVERIFY2(!session.isDeletingAccount(), qPrintable(burst + QStringLiteral(" on Cancel deleted the account")));
                if (kind == QLatin1String("sheet"))
                    QVERIFY2(urgentTextAt(app, QStringLiteral("addSheet/brandField")) == QLatin1String("Voltaro"),
                             qPrintable(burst + QStringLiteral(" on Cancel lost the typed brand")));
                if (kind == QLatin1String("editor"))
                    QVERIFY2(app.find(QStringLiteral("editorCancel")), qPrintable(burst + QStringLiteral(" on Cancel left the editor")));
            }
        }

        if (!urgentLayerOpen(app, kind))
            JOURNEY_STEP(app, openLayer(app, kind));
        JOURNEY_STEP(app, urgentSosUntilCountdown(app));
        JOURNEY_STEP(app, app.tap(QStringLiteral("countdownCover/cancelButton")));
        app.advance(700);
        JOURNEY_STEP(app, urgentDeliberateTap(app, kind));
    }

    // Mara is typing in the garage's add sheet when a fall comes. Once she has cancelled the
    // countdown her keys go on into the field she typed in, without a tap on it.
    void theKeyboardComesBackAfterTheCountdown()
    {
        const QString field = QStringLiteral("addSheet/brandField");
        const StartedIn startedIn(m_home.path());
        JourneyApp &app = this->app();
        QVERIFY(urgentRideWithFallDetection(app));
        JOURNEY_STEP(app, openLayer(app, QStringLiteral("sheet")));
        QCOMPARE(urgentTextAt(app, field), QStringLiteral("Voltaro"));

        JOURNEY_STEP(app, urgentFallUntilCountdown(app));
        JOURNEY_STEP(app, app.tap(QStringLiteral("countdownCover/cancelButton")));
        JOURNEY_STEP(app, app.waitGone(urgentCountdownSeconds));
        QTest::keyClick(app.window(), '2');
        app.advance(500);
        QCOMPARE(urgentTextAt(app, field), QStringLiteral("Voltaro2"));
    }

    // A received alert arrives while Ben has the file picker open: its sheet lies on top, its Close
    // takes his tap where it is drawn, and the picker is there again, untouched by a second tap. Mara's hub hears that a contact
    // opened her position only once the sheet is before his eyes.
    void aReceivedAlertLiesAboveThePicker()
    {
        const StartedIn startedIn(m_home.path());
        JourneyApp &app = this->app();
        const QString ben = QStringLiteral("ben@example.com");
        // Mara's phone knows where it is, so her alert shares a position.
        app.devices().location->answerRequestsWithCurrentPosition(
            LocationTrack::load(urgentRideSample("fall-track.csv")).points.first());
        letMarasSosReachBen(app, ben);
        if (QTest::currentTestFailed())
            return;
        JOURNEY_STEP(app, app.signOut());
        JOURNEY_STEP(app, app.signIn(ben));
        ReceivedSafetyRouter &router = Platform::current().shared<ReceivedSafetyRouter>();
        JOURNEY_STEP(app, app.waitUntil([&router] { return !router.incidentId().isEmpty(); },
                                        QStringLiteral("Mara's alert reaches Ben")));
        const QString incidentId = router.incidentId();
        JOURNEY_STEP(app, app.tap(QStringLiteral("receivedAlertSheet/closeButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("receivedAlertSheet/closeButton")));

        // As if Ben had not looked yet.
        DocumentDatabase &server = *app.backend().database;
        const DocumentPath incident(QStringLiteral("safetyIncidents"), incidentId);
        awaitUnhindered(server.update(incident, {{QStringLiteral("viewerOpenedAt"), qint64(0)}}));
        const auto opened = [&server, &incident] {
            return awaitUnhindered(server.getDocument(incident)).data.value(QStringLiteral("viewerOpenedAt")).toLongLong() > 0;
        };

        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton0")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("createButton")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("pickerArea")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("filePickerList")));
        app.advance(6'000);
        QVERIFY2(!opened(), "the position counts as opened while Ben sees only the picker");

        router.open(incidentId);
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("Standort auf Karte öffnen")); },
                                        QStringLiteral("Ben's sheet shows Mara's position")));
        JOURNEY_STEP(app, app.waitUntil(opened, QStringLiteral("the position counts as opened once the sheet shows")));
        QVERIFY2(urgentInSight(app, QStringLiteral("receivedAlertSheet"), QStringLiteral("receivedAlertSheet/closeButton")),
                 "something is drawn over the received alert's Close");
        // Close tapped twice: the second tap reaches nothing of the picker it uncovered.
        JOURNEY_STEP(app, app.tap(QStringLiteral("receivedAlertSheet/closeButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("receivedAlertSheet/closeButton")));
        const QVariant folder = urgentPickerFolder(app);
        QVERIFY(folder.isValid());
        app.tapAgain(300);
        app.advance(1'000);
        QVERIFY2(app.find(QStringLiteral("filePickerList")) && urgentPickerFolder(app) == folder,
                 "the second tap on Close reached the picker beneath");
        JOURNEY_STEP(app, app.tap(QStringLiteral("filePickerCancel")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("filePickerList")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("composerPanel")));
    }

    // The editor covers the whole window: a tap where the tab bar lies goes to the editor, and the
    // rider stays in it; Escape leaves it as its Cancel does.
    void theEditorCoversTheTabBar()
    {
        if (m_movie.isEmpty())
            QSKIP("the ffmpeg command is not installed, so no movie can be made (scripts/packages.txt lists it)");
        JourneyApp &app = this->app();
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("greta@example.com"), QStringLiteral("Greta")));
        QQuickItem *garageTab = app.waitFor(QStringLiteral("tabButton1"));
        QVERIFY(garageTab);
        const QPoint garage = garageTab->mapToScene(QPointF(garageTab->width() / 2, garageTab->height() / 2)).toPoint();
        QQuickItem *strip = app.waitFor(QStringLiteral("notificationBar"));
        QVERIFY(strip);
        const QPoint notices = strip->mapToScene(QPointF(strip->width() / 2, strip->height() / 2)).toPoint();

        JOURNEY_STEP(app, composersteps::pick(app, m_movie));
        JOURNEY_STEP(app, composersteps::openEditor(app, 2));
        app.tapAt(garage);
        app.tapAt(notices);
        app.advance(1'000);
        QVERIFY2(app.find(QStringLiteral("editorCancel")), "a tap where the tab bar lies left the editor");
        QVERIFY2(!app.find(QStringLiteral("notificationCentre/noNotifications")) && !app.find(QStringLiteral("notificationCentre/notification")),
                 "a tap where the strip lies opened the notification list");

        QTest::keyClick(app.window(), Qt::Key_Escape);
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("editorCancel")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("composerPanel")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("editVideoButton")));
    }
};

QUILLMERE_TEST_MAIN(UrgentLayersJourneyTest)
#include "UrgentLayersJourneyTest.moc"
