#include "JourneyApp.h"
#include "core/UnhinderedDeadline.h"

#include "AppStart.h"
#include "RecordedRides.h"
#include "localserver/LocalLinkConsole.h"
#include "routing/AppDelegate.h"
#include "session/AuthRepository.h"
#include "session/AuthViewModel.h"
#include "vehicles/VehicleCategory.h"

#include "ComposerStart.h"
#include "backend/local/LocalAuth.h"
#include "core/FirstFrameGate.h"
#include "core/PendingWork.h"
#include "core/WorkerPool.h"
#include "device/LocalNotificationCenter.h"
#include "device/QSettingsStore.h"
#include "media/MediaBackend.h"
#include "media/PlayerMemory.h"
#include "media/QtVideoPlayback.h"
#include "pickers/FilePickerScript.h"
#include "sensors/KeptPosition.h"
#include "testing/EventWait.h"
#include "testing/FakeLocationService.h"
#include "JourneyTask.h"
#include "testing/TestClock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <algorithm>

namespace {

const QUrl rootViewFile(QStringLiteral("qrc:/qt/qml/Quillmere/App/qml/RootView.qml"));

constexpr int pollMs = 10;

QQuickItem *firstVisibleNamed(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> found = qmlscreen::visibleItems(root, name);
    return found.isEmpty() ? nullptr : found.first();
}

// A popup is no item: it hangs as a plain object off the item it was declared in, and its content
// lies in the window's overlay. Every popup declared below `root`.
void collectPopups(QQuickItem *root, QList<QObject *> &found)
{
    for (QObject *child : root->children()) {
        if (child->inherits("QQuickPopup"))
            found.append(child);
    }
    for (QQuickItem *child : root->childItems())
        collectPopups(child, found);
}

// The content of the open popup named `name` declared below `root`.
QQuickItem *openPopupContent(QQuickItem *root, const QString &name)
{
    QList<QObject *> popups;
    collectPopups(root, popups);
    for (QObject *popup : popups) {
        if (popup->objectName() == name && popup->property("visible").toBool())
            return popup->property("contentItem").value<QQuickItem *>();
    }
    return nullptr;
}

// Whether the QML engine has finished making `item` (its bindings set, its completion handlers
// run). Qt keeps the question to the item's subclasses; a member pointer taken in one asks it of
// any item.
struct Completion : QQuickItem
{
    static bool of(const QQuickItem *item) { return (item->*&Completion::isComponentComplete)(); }
};

QString describe(QQuickItem *item)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(item->metaObject()->className()), item->objectName());
}

// The topmost visible item at `scenePoint` below `item` that takes mouse presses, for saying where
// a tap went.
QQuickItem *topItemAt(QQuickItem *item, const QPointF &scenePoint)
{
    QList<QQuickItem *> children = item->childItems();
    std::stable_sort(children.begin(), children.end(), [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (!(*child)->isVisible())
            continue;
        if (QQuickItem *found = topItemAt(*child, scenePoint))
            return found;
    }
    return item->acceptedMouseButtons() != Qt::NoButton && item->contains(item->mapFromScene(scenePoint)) ? item : nullptr;
}

} // namespace

JourneyApp::JourneyApp(int passwordIterations, const QStringList &adminEmails)
    : JourneyApp(Options{passwordIterations, adminEmails, {}, false, 0, {}})
{
}

JourneyApp::JourneyApp(const Options &options)
    : m_loaderRequests(m_guard, [this] { return m_screen.engine(); }, rootViewFile)
{
    m_screen.interceptUrls(&m_loaderRequests);
    if (options.dataDir.isEmpty()) {
        m_ownDir = std::make_unique<QTemporaryDir>();
        m_dataDir = m_ownDir->path();
    } else {
        m_dataDir = options.dataDir;
    }
    Platform::Services services;
    m_devices = fillTestDevices(services);
    if (options.startWallMs > 0)
        m_devices.clock->setWallTime(options.startWallMs);
    // A data folder that outlives this app keeps the device's settings too, as the app's own file
    // there does: what the phone keeps across a restart (a running alert) is there when it starts again.
    if (!options.dataDir.isEmpty()) {
        services.settings = std::make_unique<QSettingsStore>(QDir(m_dataDir).filePath(QStringLiteral("settings.ini")));
        m_devices.settings = nullptr;
    }
    // Read once, when the session is made below.
    if (!options.adminEmails.isEmpty())
        services.settings->setValue(AuthRepository::adminEmailsSettingKey, options.adminEmails);
    // As the app's window does from its start: what the screens load in the background is made
    // between frames, and the steps below wait until what they use is made.
    m_screen.incubateBetweenFrames();
    // As the app does at its start: Qt picks its media backend once per process, for the first
    // player, alarm sound or audio device asked for, whatever the journey.
    MediaBackend::chooseDefault();
    // As the app does at its start: Qt's painting has one helper thread.
    keepQtsPoolToOneThread();
    if (options.realVideoPlayers) {
        PlayerMemory::returnFreedBuffers();
        services.videoPlayers = std::make_unique<QtVideoPlaybackFactory>(m_devices.clock);
        m_devices.videoPlayers = nullptr;
    }
    // The app's delivered notifications outlive it in the data folder, as on a phone.
    auto notifications = std::make_unique<LocalNotificationCenter>(true, deliveredNotificationsFile(m_dataDir));
    m_devices.notifications = notifications.get();
    services.notifications = std::move(notifications);
    AppBackendOptions backend;
    backend.passwordIterations = options.passwordIterations;
    m_app = assembleAppPlatform(m_dataDir, std::move(services), backend);
    if (options.restsAt) {
        // The desktop's recorded device is allowed to locate, as a phone's permission outlives the app.
        m_devices.location->presetAuthorization(LocationService::Authorization::AuthorizedAlways);
        m_devices.location->setPromptAnswer(LocationService::Authorization::AuthorizedAlways);
        m_app.keptPosition = restWhereTheDeviceWas(*m_devices.location, m_dataDir, *m_devices.clock, *options.restsAt);
    }
    Platform::install(std::move(m_app.platform));
    prepareAppServices(m_dataDir);
    m_links = makeMailLinks(m_app);
    m_delegate = std::make_unique<AppDelegate>();
    m_delegate->didFinishLaunching();
    presentLocalPushes(*m_app.pushes, *m_delegate);
}

JourneyApp::~JourneyApp()
{
    m_screen.close();
    stopComposer();
    // The screens' work that closing cancelled ends through the event queue (a sleep on the clock
    // wakes by a queued call), and work on the thread pool (a picked photo read, a picture decoded)
    // hands its result back the same way: let both end while the platform is still there.
    QCoreApplication::processEvents();
    finishPendingWork();
    stopPresentingPushes(*m_app.pushes);
    m_delegate.reset();
    m_links.reset();
    // The host's work and the waiting pushes read the platform's database: they stop first.
    m_app.videoHost.reset();
    m_app.pushes.reset();
    m_app.keptPosition.reset();
    Platform::uninstall();
    // The composer's movies in work went to a folder of the system's named for the data folder: it
    // goes with the app (an app started again on the data folder sweeps it all the same).
    QDir(temporaryFolderOf(m_dataDir, QDir::tempPath())).removeRecursively();
    waitUntilPooledThreadsLeft();
}

bool JourneyApp::start()
{
    if (!m_screen.showFile(rootViewFile))
        return fail(QStringLiteral("the root view does not load"));
    if (!QTest::qWaitForWindowExposed(m_screen.window()))
        return fail(QStringLiteral("the window is never shown"));
    // As the app's window does with its first frame: the work held back for it starts.
    FirstFrameGate::app().open();
    m_screen.window()->requestActivate();
    if (!QTest::qWaitForWindowActive(m_screen.window()))
        return fail(QStringLiteral("the window never takes the keyboard"));
    advance(5'000);
    return waitUntil(
        [this] {
            auto *splash = m_screen.root()->findChild<QObject *>(QStringLiteral("splash"));
            return splash && !splash->property("item").value<QObject *>();
        },
        QStringLiteral("the launch animation ends"));
}

QQuickItem *JourneyApp::find(const QString &path) const
{
    if (!m_screen.window())
        return nullptr;
    QQuickItem *item = m_screen.window()->contentItem();
    for (const QString &name : path.split(QLatin1Char('/'))) {
        QQuickItem *found = firstVisibleNamed(item, name);
        if (!found)
            found = openPopupContent(item, name);
        if (!found)
            return nullptr;
        item = found;
    }
    return item;
}

QQuickItem *JourneyApp::findText(const QString &text) const
{
    return m_screen.window() ? qmlscreen::visibleWithText(m_screen.window()->contentItem(), text) : nullptr;
}

QQuickItem *JourneyApp::findTextContaining(const QString &part) const
{
    if (!m_screen.window())
        return nullptr;
    const QList<QQuickItem *> found = qmlscreen::visibleItems(m_screen.window()->contentItem(), [&part](QQuickItem *item) {
        return item->property("text").toString().contains(part, Qt::CaseInsensitive);
    });
    return found.isEmpty() ? nullptr : found.first();
}

void JourneyApp::poll()
{
    // A poll sleeps until an event or the turn's end, and leaves the processor to the app. The turn
    // keeps its fixed length rather than ending at the next event: test time moves on by one step a
    // turn, so a turn ended by every frame or queued call would run the app's time-outs (a picker's
    // load, a countdown) many times faster than the work they bound.
    serveEventsUntil([] { return false; }, pollMs);
    if (m_clockStep > 0)
        m_devices.clock->advance(m_clockStep);
}

bool JourneyApp::waitUntil(const std::function<bool()> &condition, const QString &what, int timeoutMs)
{
    // A busy machine does not use up the wait: what an idle one does in it must fit, no more.
    // However busy the machine, a wait ends at ten times its time on the wall clock.
    UnhinderedDeadline deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasPassed())
            return fail(QStringLiteral("never came to pass: %1").arg(what));
        poll();
    }
    return true;
}

QString JourneyApp::unready(QQuickItem *item) const
{
    if (!item->isVisible())
        return QStringLiteral("it is hidden");
    for (QQuickItem *part = item; part; part = part->parentItem()) {
        if (!Completion::of(part))
            return QStringLiteral("%1 is still being made").arg(describe(part));
        // QQuickLoader::Loading
        if (part->inherits("QQuickLoader") && part->property("status").toInt() == 2)
            return QStringLiteral("%1 around it is still loading").arg(describe(part));
    }
    const QQmlIncubationController *incubation = m_screen.engine() ? m_screen.engine()->incubationController() : nullptr;
    if (incubation && incubation->incubatingObjectCount() > 0)
        return QStringLiteral("the engine is still making %1 objects in the background").arg(incubation->incubatingObjectCount());
    return {};
}

QQuickItem *JourneyApp::waitForReady(const std::function<QQuickItem *()> &lookup, const QString &what, int timeoutMs)
{
    QString notReady;
    const auto ready = [&] {
        QQuickItem *item = lookup();
        notReady = item ? unready(item) : QString();
        return item && notReady.isEmpty();
    };
    if (waitUntil(ready, QStringLiteral("%1 is shown").arg(what), timeoutMs))
        return lookup();
    if (!notReady.isEmpty())
        fail(QStringLiteral("%1 is there but never ready for a tap: %2").arg(what, notReady));
    return nullptr;
}

bool JourneyApp::waitUntilBuilt(const QString &before)
{
    const QQmlIncubationController *incubation = m_screen.engine() ? m_screen.engine()->incubationController() : nullptr;
    return !incubation
        || waitUntil([incubation] { return incubation->incubatingObjectCount() == 0; },
                     QStringLiteral("the screens made in the background are done before %1").arg(before));
}

QQuickItem *JourneyApp::waitFor(const QString &path, int timeoutMs)
{
    return waitForReady([this, &path] { return find(path); }, QStringLiteral("\"%1\"").arg(path), timeoutMs);
}

bool JourneyApp::waitGone(const QString &path, int timeoutMs)
{
    return waitUntil([this, &path] { return find(path) == nullptr; }, QStringLiteral("\"%1\" goes away").arg(path), timeoutMs);
}

void JourneyApp::scrollIntoView(QQuickItem *item)
{
    // The rider scrolls the list or page that holds the item until it is on screen; moving the
    // content does what the swipe would. The outermost first: a field's own small flickable (a text
    // area's) lies off screen until the page holding it has moved, and moving its content meanwhile
    // would hide the field inside it.
    const QRectF window(QPointF(0, 0), m_screen.window()->size());
    QList<QQuickItem *> flickables;
    for (QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (parent->inherits("QQuickFlickable"))
            flickables.prepend(parent);
    }
    for (QQuickItem *flickable : std::as_const(flickables)) {
        const QRectF inFlickable = item->mapRectToItem(flickable, QRectF(0, 0, item->width(), item->height()));
        const qreal visibleBottom = std::min<qreal>(flickable->height(), flickable->mapFromScene(window.bottomLeft()).y());
        qreal shift = 0;
        if (inFlickable.bottom() > visibleBottom)
            shift = inFlickable.bottom() - visibleBottom + 8;
        else if (inFlickable.top() < 0)
            shift = inFlickable.top() - 8;
        if (shift != 0) {
            flickable->setProperty("contentY", flickable->property("contentY").toReal() + shift);
            QCoreApplication::processEvents();
        }
    }
}

bool JourneyApp::tap(const QString &path)
{
    QQuickItem *item = waitFor(path);
    return item && tap(item, path);
}

QPointF JourneyApp::waitUntilAtRest(QQuickItem *item)
{
    // An item that has just come is still sliding in, a page stack takes no tap while it moves a
    // page, and a sheet that is still rising closes again at a tap.
    const auto settled = [this, item] {
        for (QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
            if (parent->inherits("QQuickStackView") && parent->property("busy").toBool())
                return false;
        }
        QList<QObject *> popups;
        collectPopups(m_screen.window()->contentItem(), popups);
        return std::none_of(popups.begin(), popups.end(), [](QObject *popup) {
            return popup->property("visible").toBool() != popup->property("opened").toBool();
        });
    };
    QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    for (int i = 0, still = 0; i < 300 && still < 3; ++i) {
        poll();
        const QPointF now = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        still = now == centre && settled() ? still + 1 : 0;
        centre = now;
    }
    return centre;
}

bool JourneyApp::tap(QQuickItem *given, const QString &what)
{
    return tapItem(given, what, -1);
}

bool JourneyApp::tapAfter(int gapMs, const QString &path)
{
    QQuickItem *item = waitFor(path);
    return item && tapItem(item, path, gapMs);
}

bool JourneyApp::tapItem(QQuickItem *given, const QString &what, int gapMs)
{
    const QPointer<QQuickItem> guard(given);
    QQuickItem *item = waitForReady([&guard] { return guard.data(); }, what);
    if (!item)
        return guard ? false : fail(QStringLiteral("%1 went away before it was tapped").arg(what));
    // The item comes to rest before it is scrolled to (a sheet still rising holds it below the
    // window's edge), and again after.
    waitUntilAtRest(item);
    scrollIntoView(item);
    const QPointF centre = waitUntilAtRest(item);
    const QRectF window(QPointF(0, 0), m_screen.window()->size());
    if (!window.contains(centre))
        return fail(QStringLiteral("%1 (%2) lies outside the window: its centre is at %3, %4 in a %5 x %6 window")
                        .arg(what, describe(item))
                        .arg(centre.x())
                        .arg(centre.y())
                        .arg(window.width())
                        .arg(window.height()));
    if (!item->isEnabled())
        return fail(QStringLiteral("%1 (%2) is disabled").arg(what, describe(item)));
    pressAndRelease(centre.toPoint(), gapMs);
    return true;
}

void JourneyApp::tapAt(const QPoint &point)
{
    // What the rider taps beside may still be coming.
    waitUntilBuilt(QStringLiteral("a tap at %1, %2").arg(point.x()).arg(point.y()));
    pressAndRelease(point);
}

void JourneyApp::tapAgain(int gapMs)
{
    pressAndRelease(m_lastTapPoint, gapMs);
}

void JourneyApp::pressAndRelease(const QPoint &point, int gapMs)
{
    // Qt Test moves its event clock on by a double-click interval after every release, so that its
    // taps never make a double click: a tap soon after the last is timed from the last press.
    if (gapMs >= 0)
        QTest::lastMouseTimestamp = m_lastTapPressTime;
    // A press and its release a moment apart, as a finger taps.
    QTest::mousePress(m_screen.window(), Qt::LeftButton, Qt::NoModifier, point, gapMs);
    m_lastTapPoint = point;
    m_lastTapPressTime = QTest::lastMouseTimestamp;
    QTest::mouseRelease(m_screen.window(), Qt::LeftButton, Qt::NoModifier, point, 60);
    poll();
}

void JourneyApp::drag(const QPoint &from, const QPoint &travel, int holdMs)
{
    // A move's delay only stamps the event: the waits between the moves let the app see each one
    // as it comes.
    constexpr int steps = 12;
    constexpr int frameMs = 16;
    QQuickWindow *window = m_screen.window();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= steps; ++step) {
        QTest::qWait(frameMs);
        QTest::mouseMove(window, from + travel * step / steps, frameMs);
    }
    const QPoint to = from + travel;
    if (holdMs > 0) {
        QTest::qWait(holdMs);
        QTest::mouseMove(window, to, holdMs);
    }
    QTest::qWait(frameMs);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to, frameMs);
}

bool JourneyApp::tapText(const QString &text)
{
    const QString what = QStringLiteral("the text \"%1\"").arg(text);
    QQuickItem *item = waitForReady([this, &text] { return findText(text); }, what);
    return item && tap(item, what);
}

bool JourneyApp::tapRow(const QString &title)
{
    const auto row = [this, &title] {
        return m_screen.window() ? qmlscreen::visibleRowTitled(m_screen.window()->contentItem(), title) : nullptr;
    };
    const QString what = QStringLiteral("the row \"%1\"").arg(title);
    QQuickItem *item = waitForReady(row, what);
    return item && tap(item, what);
}

bool JourneyApp::type(const QString &path, const QString &text)
{
    QPointer<QQuickItem> field = waitFor(path);
    if (!field || !tap(field, path))
        return false;
    QQuickItem *focused = m_screen.window()->activeFocusItem();
    if (!field || !focused || !(focused == field || field->isAncestorOf(focused))) {
        QQuickItem *top = field ? topItemAt(m_screen.window()->contentItem(),
                                            field->mapToScene(QPointF(field->width() / 2, field->height() / 2)))
                                : nullptr;
        return fail(QStringLiteral("a tap on \"%1\" gave the keyboard to %2 (the topmost item there: %3)")
                        .arg(path, focused ? describe(focused) : QStringLiteral("nothing"),
                             top ? describe(top) : QStringLiteral("none")));
    }
    for (const QChar character : text)
        QTest::keyClick(m_screen.window(), character.toLatin1());
    poll();
    return true;
}

bool JourneyApp::choosePictureNext()
{
    // A picture a phone's camera might take: wider than the composer keeps, so it is scaled too.
    QImage picture(2400, 1600, QImage::Format_RGB32);
    picture.fill(QColor(0x2f, 0x80, 0xed));
    const QString file = QDir(m_dataDir).filePath(QStringLiteral("ride.png"));
    if (!picture.save(file, "PNG"))
        return fail(QStringLiteral("the fixture picture cannot be written"));
    chooseFileNext(file);
    return true;
}

bool JourneyApp::addFirstVehicle(const QString &brand, const QString &model)
{
    return tap(QStringLiteral("tabButton1")) && tap(QStringLiteral("emptyAddButton"))
        && type(QStringLiteral("addSheet/brandField"), brand) && type(QStringLiteral("addSheet/modelField"), model)
        && tap(QStringLiteral("addSheet/addButton")) && waitGone(QStringLiteral("addSheet/addButton"))
        && waitFor(QStringLiteral("vehicleList"));
}

bool JourneyApp::pictureStillQueued()
{
    const QList<QUrl> queued = FilePickerScript::current().takeNext();
    if (queued.isEmpty())
        return fail(QStringLiteral("a file picker opened and took the queued picture"));
    FilePickerScript::current().chooseNext(queued);
    return true;
}

void JourneyApp::chooseFileNext(const QString &file)
{
    FilePickerScript::current().chooseNext({QUrl::fromLocalFile(file)});
}

void JourneyApp::advance(qint64 ms)
{
    m_devices.clock->advance(ms);
    QCoreApplication::processEvents();
}

QUrl JourneyApp::mailLink(const QString &address)
{
    const QDir mail(QDir(m_dataDir).filePath(QStringLiteral("mail")));
    QUrl link;
    waitUntil(
        [&] {
            const QFileInfoList files =
                mail.entryInfoList({QStringLiteral("*-%1-*.txt").arg(address)}, QDir::Files, QDir::Time);
            if (files.isEmpty())
                return false;
            QFile file(files.first().filePath());
            if (!file.open(QIODevice::ReadOnly))
                return false;
            const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral("[a-z][a-z0-9+.-]*://\\S+")).match(QString::fromUtf8(file.readAll()));
            link = match.hasMatch() ? QUrl(match.captured()) : QUrl();
            return link.isValid();
        },
        QStringLiteral("a mail with a link reaches %1").arg(address));
    return link;
}

bool JourneyApp::openMailLink(const QUrl &link)
{
    if (!link.isValid())
        return fail(QStringLiteral("no link to open"));
    // What the link did shows on the screens, where the journey looks next.
    awaitUnhindered(m_links->handleLine(link.toString()));
    return true;
}

bool JourneyApp::signUp(const QString &email, const QString &username)
{
    return signUpUntilConsent(email, username) && acceptTerms();
}

bool JourneyApp::signUpUntilConsent(const QString &email, const QString &username)
{
    AuthViewModel &session = Platform::current().shared<AuthViewModel>();
    awaitUnhindered(session.registerAccount(email, QString::fromLatin1(password), username, 11'000, {VehicleCategory::moped}));
    if (!m_app.auth->currentAccount())
        return fail(QStringLiteral("%1 could not register: %2").arg(email, session.errorMessage()));
    if (!openMailLink(mailLink(email)))
        return false;
    awaitUnhindered(session.checkEmailVerifiedAndContinue());
    return waitFor(QStringLiteral("acceptButton")) != nullptr;
}

bool JourneyApp::signOut()
{
    // The rider signs out from a screen that is done.
    if (!waitUntilBuilt(QStringLiteral("the sign-out")))
        return false;
    Platform::current().shared<AuthViewModel>().logout();
    return waitFor(QStringLiteral("signInButton")) != nullptr;
}

bool JourneyApp::signIn(const QString &email)
{
    return type(QStringLiteral("emailField"), email) && type(QStringLiteral("passwordField"), QString::fromLatin1(password))
        && tap(QStringLiteral("signInButton")) && acceptTerms();
}

bool JourneyApp::acceptTerms()
{
    if (!waitUntil([this] { return find(QStringLiteral("acceptButton")) || find(QStringLiteral("tabBar")); },
                   QStringLiteral("the consent cover or the tabs are shown")))
        return false;
    if (find(QStringLiteral("acceptButton")) && !(tap(QStringLiteral("acceptRow")) && tap(QStringLiteral("acceptButton"))))
        return false;
    // The tabs are made in the background once the rider is in, a piece each frame: the slowest step
    // of a journey, and one that a busy machine, giving the window fewer frames, stretches the most.
    return waitGone(QStringLiteral("acceptButton")) && waitFor(QStringLiteral("tabBar"), 3 * defaultTimeoutMs) != nullptr;
}

bool JourneyApp::startManualSos()
{
    if (!tap(QStringLiteral("sosCard/sosButton/sosCircle"))
        || !waitUntil([this] { return findText(QStringLiteral("SOS jetzt auslösen?")); },
                      QStringLiteral("a tap on the SOS button asks to confirm"))
        || !tap(QStringLiteral("confirmChoice")))
        return false;
    // The first SOS asks for the rider's consent.
    const QString consentTitle = QStringLiteral("Private Sicherheitsmeldung erlauben?");
    if (!waitUntil([&] { return find(QStringLiteral("countdownCover/secondsLeft")) || findText(consentTitle); },
                   QStringLiteral("the SOS starts or asks for consent")))
        return false;
    if (findText(consentTitle) && !tap(QStringLiteral("confirmChoice")))
        return false;
    return waitFor(QStringLiteral("countdownCover/secondsLeft")) != nullptr;
}

bool JourneyApp::fail(const QString &what)
{
    m_failure = what;
    return false;
}

void endJourneyApp(std::unique_ptr<JourneyApp> &app)
{
    if (!app)
        return;
    const QStringList warnings = app->qmlWarnings();
    app.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void restartJourneyApp(std::unique_ptr<JourneyApp> &app, const JourneyApp::Options &options)
{
    endJourneyApp(app);
    if (QTest::currentTestFailed())
        return;
    app = std::make_unique<JourneyApp>(options);
    JOURNEY_STEP(*app, app->start());
    JOURNEY_STEP(*app, app->waitFor(QStringLiteral("tabBar")));
}
