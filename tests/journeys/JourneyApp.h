#pragma once

#include "AppPlatform.h"
#include "LoaderRequestGuard.h"
#include "QmlMessageGuard.h"
#include "QmlScreen.h"
#include "sensors/LocationTrack.h"
#include "testing/TestPlatform.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AppDelegate;
class LocalLinkConsole;
class QQuickItem;

// The assembled app as a rider meets it, for the journey tests: the root view with the app's own
// modules, on the embedded backend with every server function the app registers and its data in a
// temporary folder, over the test doubles of the device services and the test clock, offscreen.
// A rider's steps are real mouse and key events through the window on items found by objectName.
//
//     JourneyApp app;
//     JOURNEY_STEP(app, app.start());
//     JOURNEY_STEP(app, app.tap("registerLink"));
//     JOURNEY_STEP(app, app.type("registerView/usernameField", "Newcomer"));
//
// Screens loaded in the background are made a slice at a time between frames, as the app's window
// makes them. Each step waits (events processed, test time moving on) until what it needs is shown
// and made, and fails with a sentence saying what was missing (failure()).
class JourneyApp
{
public:
    struct Options
    {
        // Passwords are stretched this often (the tests' few, or as many as the app's).
        int passwordIterations = TestPlatform::passwordIterations;
        // Riders registered with one of these addresses are the app's administrators.
        QStringList adminEmails;
        // The data folder; empty for a temporary one of its own. A folder of an earlier app is
        // the app started again.
        QString dataDir;
        // Movies play through Qt Multimedia, as in the app, instead of the fake player.
        bool realVideoPlayers = false;
        // The test clock's wall time at the start (ms since 1970); 0 for the tests' usual start. An app
        // started again goes on from where the earlier one stopped, or later.
        qint64 startWallMs = 0;
        // The device stands in for its position as the desktop's recorded device does: allowed to
        // locate, and outside a replay resting where it was when the app on this data folder last
        // ended, or here at first.
        std::optional<LocationTrack::Point> restsAt;
    };

    // Passwords are stretched with `passwordIterations` (the tests' few, or as many as the app's);
    // riders registered with one of `adminEmails` are the app's administrators.
    explicit JourneyApp(int passwordIterations = TestPlatform::passwordIterations, const QStringList &adminEmails = {});
    explicit JourneyApp(const Options &options);
    JourneyApp(const JourneyApp &) = delete;
    JourneyApp &operator=(const JourneyApp &) = delete;
    ~JourneyApp();

    // Shows the root view and lets the launch animation end.
    bool start();

    // The first visible item at `path` ("name", or "outer/inner": a name inside an item of the
    // other); null when there is none.
    QQuickItem *find(const QString &path) const;
    // The first visible item whose text is `text`, or holds `part`.
    QQuickItem *findText(const QString &text) const;
    QQuickItem *findTextContaining(const QString &part) const;
    // Waits until `path` is shown and ready for a rider's hand (see unready()), then returns it;
    // null (and failure() says so) when it never is.
    QQuickItem *waitFor(const QString &path, int timeoutMs = defaultTimeoutMs);
    // Waits until `condition` holds; `what` names it for failure().
    bool waitUntil(const std::function<bool()> &condition, const QString &what, int timeoutMs = defaultTimeoutMs);
    // Waits until `path` is gone.
    bool waitGone(const QString &path, int timeoutMs = defaultTimeoutMs);

    // Taps the centre of the item at `path` (scrolled into view as a rider would scroll); fails when
    // that point lies outside the window or the item is disabled.
    bool tap(const QString &path);
    bool tap(QQuickItem *item, const QString &what);
    bool tapText(const QString &text);
    // Taps the window at `point` (the backdrop around a sheet, say).
    void tapAt(const QPoint &point);
    // Waits until `item` rests where it is, and returns its centre in the window.
    QPointF waitUntilAtRest(QQuickItem *item);
    // Taps where the last tap landed once more, as the second tap of a double tap: its press comes
    // `gapMs` after the last tap's press by the events' own times, whatever time the app took to
    // handle the first tap.
    void tapAgain(int gapMs);
    // Taps the item at `path` as tap() does, its press `gapMs` after the last tap's press by the
    // events' own times: the rider's next tap, soon after the last.
    bool tapAfter(int gapMs, const QString &path);
    // Drags the mouse from `from` by `travel` at a finger's pace: each move comes a frame after the
    // last and is seen on its own, so that what is dragged follows the finger past the drag
    // threshold and the app may prepare what the drag heads to. With `holdMs` the finger rests at
    // the end that long before it lifts, so that nothing flicks on.
    void drag(const QPoint &from, const QPoint &travel, int holdMs = 0);
    // Taps the list row titled `title` (the design's rows with a title and a subtitle).
    bool tapRow(const QString &title);
    // Taps the field at `path` and types `text` (ASCII) into whatever took the keyboard focus.
    bool type(const QString &path, const QString &text);
    // The next file picker the rider opens answers with a fixture picture (a PNG in the data
    // folder), as if the rider had chosen it in the desktop's dialog, which is not shown.
    bool choosePictureNext();
    // The picture queued by choosePictureNext() still waits: no picker has opened since.
    bool pictureStillQueued();
    // The next file picker the rider opens answers with `file`.
    void chooseFileNext(const QString &file);

    // Moves the test clock on by `ms`, running what falls due.
    void advance(qint64 ms);
    // While waiting, test time moves on by this much per poll (0 stops it).
    void setClockStep(qint64 ms) { m_clockStep = ms; }

    // The link of the newest local mail sent to `address`, once there is one.
    QUrl mailLink(const QString &address);
    // Opens a mail's link as the rider would (the local backend's link console does the same).
    bool openMailLink(const QUrl &link);

    // Registers a rider through the app's session as the registration screen does, and confirms the
    // address by the mail's link: the app shows the legal consent next. For journeys whose subject
    // starts after the registration.
    bool signUp(const QString &email, const QString &username);
    // The same up to the consent cover, which it leaves shown.
    bool signUpUntilConsent(const QString &email, const QString &username);
    // Puts a vehicle into the signed-in rider's garage through the garage tab's add sheet, while
    // the garage is still empty: the first vehicle is the active one.
    bool addFirstVehicle(const QString &brand, const QString &model);
    // Signs the rider out through the app's session (a journey's subject taps the settings instead).
    bool signOut();
    // Signs in through the sign-in screen, and accepts the legal terms when the app asks for them.
    bool signIn(const QString &email);
    // Ticks the terms and accepts them on the consent cover.
    bool acceptTerms();
    // Starts an SOS with the safety hub's button, confirming it (and the consent the first SOS asks
    // for), until its countdown shows.
    bool startManualSos();

    // The QML warnings printed since the last call; a journey ends with none.
    QStringList qmlWarnings() { return m_guard.take(); }

    const QString &failure() const { return m_failure; }
    TestPlatform &devices() { return m_devices; }
    AppPlatform &backend() { return m_app; }
    QQuickWindow *window() const { return m_screen.window(); }
    QString dataDir() const { return m_dataDir; }

    static constexpr int defaultTimeoutMs = 10'000;
    static constexpr const char *password = "secret123";

private:
    bool fail(const QString &what);
    // Why `item` is not yet ready for a rider's hand, empty once it is: a screen made in the
    // background hangs in the tree, shown, before it is complete, and a layer still being made
    // may yet cover it.
    QString unready(QQuickItem *item) const;
    // Waits until `lookup` gives an item that is ready, and returns it; `what` names the item for
    // failure().
    QQuickItem *waitForReady(const std::function<QQuickItem *()> &lookup, const QString &what,
                             int timeoutMs = defaultTimeoutMs);
    // Waits until the engine makes nothing in the background.
    bool waitUntilBuilt(const QString &before);
    void poll();
    // Taps `item` once it is at rest, its press `gapMs` after the last tap's press (-1: whenever).
    bool tapItem(QQuickItem *given, const QString &what, int gapMs);
    // Presses and releases the mouse at `point`, as a finger taps, and notes where and when; the
    // press comes `gapMs` after the last tap's press (-1: a double-tap interval after its release).
    void pressAndRelease(const QPoint &point, int gapMs = -1);
    void scrollIntoView(QQuickItem *item);

    QmlMessageGuard m_guard;
    // Outlives the screen's engines.
    LoaderRequestGuard m_loaderRequests;
    std::unique_ptr<QTemporaryDir> m_ownDir;
    QString m_dataDir;
    TestPlatform m_devices;
    AppPlatform m_app;
    std::unique_ptr<LocalLinkConsole> m_links;
    std::unique_ptr<AppDelegate> m_delegate;
    qmlscreen::Screen m_screen;
    qint64 m_clockStep = 100;
    // Where the last tap landed, and its press's event time.
    QPoint m_lastTapPoint;
    int m_lastTapPressTime = 0;
    QString m_failure;
};

// Ends the app in `app`, if any, and leaves it empty; a QML warning it printed fails the running test.
void endJourneyApp(std::unique_ptr<JourneyApp> &app);
// Ends the app in `app` and starts it again with `options` (on the data folder of the ended one, as
// a phone starts its app again), until its tab bar shows.
void restartJourneyApp(std::unique_ptr<JourneyApp> &app, const JourneyApp::Options &options);

// One step of a journey: fails the test with the step's own sentence.
#define JOURNEY_STEP(app, step) QVERIFY2((step), qPrintable((app).failure()))

