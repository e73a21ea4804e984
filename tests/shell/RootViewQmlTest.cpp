/*
 * Loads the real root view from the resources and reads what its named loaders hold, since a gate,
 * the splash, the update lock and the alert sheet each appear as the item of a loader. Accounts
 * and documents are stored before showRoot(), and the platform's test clock is moved forward to
 * end the launch animation. Because loaders fill and empty asynchronously, expected changes are
 * awaited and only settled states are checked at once.
 */
#include "AccountFixtures.h"
#include "TestRunner.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "engine/ReceivedSafetyRouter.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include "QmlScreen.h"

#include <QQuickItem>
#include <QTest>

#include <algorithm>

// The root view as the app shows it: the launch animation first, then the gate the session asks
// for, and the update lock over a signed-in rider.
class RootViewQmlTest : public QObject
{
    Q_OBJECT

    TestPlatform m_platform;
    qmlscreen::Screen m_screen;

    QQuickItem *showRoot()
    {
        QQuickItem *item = m_screen.showFile(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/App/qml/RootView.qml")));
        if (!item)
            qFatal("the root view does not load");
        return item;
    }

    // Gives null for a loader that holds nothing and also for a name that is not found, so the
    // names here have to match the objectNames in the QML.
    QQuickItem *loaded(const QString &loaderName)
    {
        auto *loader = m_screen.root()->findChild<QObject *>(loaderName);
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }

    // Looks through everything below the item, at any depth, but not at the item itself.
    static bool holds(QQuickItem *item, QLatin1String type)
    {
        if (!item)
            return false;
        const QList<QQuickItem *> items = item->findChildren<QQuickItem *>();
        return std::any_of(items.begin(), items.end(), [type](QQuickItem *child) { return typeOf(child).startsWith(type); });
    }

    // The class name of a QML type can carry a generated ending, as in LoginView_QMLTYPE_12, so
    // callers compare only its beginning.
    static QString typeOf(QQuickItem *item) { return item ? QString::fromLatin1(item->metaObject()->className()) : QString(); }

    void finishSplash()
    {
        // The clock jumps five seconds without real waiting; the event loop then still needs a
        // moment to empty the loader.
        m_platform.clock->advance(5'000);
        QTRY_VERIFY(!loaded(QStringLiteral("splash")));
    }

private Q_SLOTS:
    void init() { m_platform = TestPlatform::install(); }

    void cleanup()
    {
        // The screen is closed while the platform its items use is still installed.
        m_screen.close();
        Platform::uninstall();
    }

    void startsWithTheAnimationThenSignIn()
    {
        showRoot();
        QVERIFY(typeOf(loaded(QStringLiteral("splash"))).startsWith(QLatin1String("SplashView")));
        QVERIFY(!loaded(QStringLiteral("gate")));
        finishSplash();
        QTRY_VERIFY(typeOf(loaded(QStringLiteral("gate"))).startsWith(QLatin1String("LoginView")));
        QVERIFY(!loaded(QStringLiteral("updateRequired")));
    }

    void unverifiedAddressGetsTheVerificationGate()
    {
        // The last argument marks the address as unverified; the other tests here pass true and
        // get past this gate.
        fixtures::createPasswordAccount(m_platform, QStringLiteral("new@example.com"), false);
        showRoot();
        finishSplash();
        QTRY_VERIFY(typeOf(loaded(QStringLiteral("gate"))).startsWith(QLatin1String("EmailVerificationView")));
    }

    void mandatoryUpdateLocksEvenTheAnimation()
    {
        // No mandatory field is written, and the lock is expected all the same: a newer build
        // without that field locks.
        awaitTask(m_platform.database->set(DocumentPath(QStringLiteral("appConfig"), QStringLiteral("ios")),
                                           {{QStringLiteral("latestBuild"), qint64(99)}}));
        const QString uid = fixtures::createPasswordAccount(m_platform, QStringLiteral("rider@example.com"), true);
        fixtures::storeProfile(m_platform, uid);
        showRoot();
        // The start work runs during the animation: the lock may cover it.
        QTRY_VERIFY(typeOf(loaded(QStringLiteral("updateRequired"))).startsWith(QLatin1String("UpdateRequiredView")));
        finishSplash();
        // This rider has given no consent yet, so the gate's loader holds the consent gate. The
        // lock must stay loaded above it after the animation has gone.
        QTRY_VERIFY(typeOf(loaded(QStringLiteral("gate"))).startsWith(QLatin1String("LegalConsentGate")));
        QVERIFY(loaded(QStringLiteral("updateRequired")));
    }

    // The sheet's file is made only when an alert arrives; it must still open and close as before.
    void receivedAlertOpensItsSheetOnlyWhenOneArrives()
    {
        const QString uid = fixtures::createPasswordAccount(m_platform, QStringLiteral("rider@example.com"), true);
        fixtures::storeProfile(m_platform, uid);
        showRoot();
        finishSplash();
        QTRY_VERIFY(typeOf(loaded(QStringLiteral("gate"))).startsWith(QLatin1String("LegalConsentGate")));
        QVERIFY(!loaded(QStringLiteral("receivedAlertSheet")));

        ReceivedSafetyRouter &router = Platform::current().shared<ReceivedSafetyRouter>();
        router.open(QStringLiteral("Inc7Qm2Lx9Pa4Rt"));
        QTRY_VERIFY(typeOf(loaded(QStringLiteral("receivedAlertSheet"))).startsWith(QLatin1String("ReceivedAlertSheet")));
        QVERIFY(holds(loaded(QStringLiteral("receivedAlertSheet")), QLatin1String("ReceivedSafetyAlertView")));

        // Clearing the incident must empty the loader. The second alert has another id and shows
        // that the sheet can be made anew after it was dropped.
        router.clearIncident();
        QTRY_VERIFY(!loaded(QStringLiteral("receivedAlertSheet")));
        router.open(QStringLiteral("Inc4Rd8Wq2Zt6Hm"));
        QTRY_VERIFY(holds(loaded(QStringLiteral("receivedAlertSheet")), QLatin1String("ReceivedSafetyAlertView")));
    }
};

// The tests that show a window use this macro, those without one its guiless sibling.
QUILLMERE_TEST_MAIN(RootViewQmlTest)
#include "RootViewQmlTest.moc"
