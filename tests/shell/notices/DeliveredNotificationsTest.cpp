/*
 * Feeds pushes through the app delegate and checks the list that a desktop rider sees, along with
 * the routers that a tap in it reaches. A push enters only if its recipient is the signed-in
 * rider; the list then follows the platform's notification centre without being told by the tests.
 * Opening an entry hands its incident or post to the matching shared router, and the entry goes,
 * unless it is a received alert. Signing out empties the view but keeps the entries for that
 * rider's next sign-in, when kept alerts are checked with the backend.
 */
#include "links/ContentLinkRouter.h"
#include "notices/DeliveredNotifications.h"
#include "routing/AppDelegate.h"
#include "TestRunner.h"

#include "engine/ReceivedSafetyRouter.h"
#include "engine/RideSafetyMonitor.h"
#include "engine/SafetyNotificationRouter.h"

#include "Platform.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "device/LocalNotificationCenter.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// The default incident of push(). Pushes built without an explicit incident therefore belong
// together, which the replacing and call-off checks rely on.
const QString alertIncident = QStringLiteral("Inc0123456789");

// Keeps the order of the list, so comparisons against it check the newest-first order too.
QStringList titlesOf(const DeliveredNotifications &list)
{
    QStringList titles;
    for (const QVariant &entry : list.notifications())
        titles.append(entry.toMap().value(QStringLiteral("title")).toString());
    return titles;
}

// The identifier of the newest entry. On an empty list value(0) gives an invalid QVariant, so the
// result is an empty string, not an out-of-range access.
QString firstIdentifier(const DeliveredNotifications &list)
{
    return list.notifications().value(0).toMap().value(QStringLiteral("identifier")).toString();
}

} // namespace

// The desktop's list of delivered notifications: which pushes the app lets into it, how they leave
// it, and that a tap in it routes as a tap in a phone's list does.
class DeliveredNotificationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_platform = TestPlatform::install();
        // The tests compare English titles and bodies, so the language must not depend on the
        // machine.
        m_platform.setLanguage(QStringLiteral("en"));
        m_platform.notifications->presetPermission(Notifications::Permission::Authorized);
        // Creating the account also signs it in. The tests depend on that, since pushes are
        // accepted by comparing their recipient with the signed-in rider.
        m_uid = awaitTask(m_platform.auth->createAccount(QStringLiteral("ben@example.com"), QStringLiteral("secret-123"))).uid;
    }

    void cleanup() { Platform::uninstall(); }

    // Pushes of one incident share an entry: the alert replaces its countdown, and the call-off
    // takes it out (and shows nothing itself). A push for another rider never gets in.
    void anIncidentKeepsOneEntryUntilItIsCalledOff()
    {
        DeliveredNotifications list;
        QSignalSpy changes(&list, &DeliveredNotifications::notificationsChanged);
        AppDelegate delegate;
        delegate.receiveLocalPush(push(QStringLiteral("safety_countdown"), m_uid));
        QCOMPARE(list.count(), 1);
        QVERIFY(list.notifications().first().toMap().value(QStringLiteral("body")).toString().contains(
            QStringLiteral("SOS countdown is running")));

        delegate.receiveLocalPush(push(QStringLiteral("safety_alert"), m_uid));
        QCOMPARE(list.count(), 1);
        const QVariantMap entry = list.notifications().first().toMap();
        QCOMPARE(entry.value(QStringLiteral("title")), QVariant(QStringLiteral("QuillMere SOS")));
        QVERIFY(entry.value(QStringLiteral("body")).toString().contains(QStringLiteral("safety alert for you")));
        QCOMPARE(entry.value(QStringLiteral("safety")), QVariant(true));

        // Same incident, other recipient: matching on the incident alone would wrongly take the
        // running alert out. The next push has an incident of its own, so if it were let in, the
        // count would become 2.
        delegate.receiveLocalPush(push(QStringLiteral("safety_cancelled"), QStringLiteral("someoneElse123")));
        delegate.receiveLocalPush(push(QStringLiteral("safety_alert"), QStringLiteral("someoneElse123"),
                                       QStringLiteral("Inc9999999999")));
        QCOMPARE(list.count(), 1);

        delegate.receiveLocalPush(push(QStringLiteral("safety_cancelled"), m_uid));
        QCOMPARE(list.count(), 0);
        // Countdown in, alert in its place and call-off out make three changes. It is a lower
        // bound because replacing an entry may be signalled in more than one step.
        QVERIFY(changes.count() >= 3);
    }

    // The contact closed the alert without answering: its entry is the way back, as often as the
    // contact needs it, while the alert runs.
    void theAlertsEntryOpensItAgainAndStays()
    {
        DeliveredNotifications list;
        // The delegate is a temporary and gone after this line; the entry and the routed incident
        // live on in the platform.
        AppDelegate().receiveLocalPush(push(QStringLiteral("safety_alert"), m_uid));
        ReceivedSafetyRouter &received = Platform::current().shared<ReceivedSafetyRouter>();
        QCOMPARE(received.incidentId(), alertIncident);
        // Stands for the contact closing the alert. Without it the check after the tap would pass
        // on the incident that the push itself had set.
        received.clearIncident();

        // Two rounds, because a single tap could not show that the entry still works after it has
        // been used once.
        for (int tap = 0; tap < 2; ++tap) {
            list.open(firstIdentifier(list));
            QCOMPARE(received.incidentId(), alertIncident);
            received.clearIncident();
            QCOMPARE(list.count(), 1);
        }
    }

    // Any other entry routes as its tap on a phone would, and leaves the list; newest first.
    void otherEntriesRouteOnceAndLeave()
    {
        DeliveredNotifications list;
        Notifications &centre = Platform::current().notifications();
        // Added straight to the notification centre, without a push or the delegate, as a
        // notification raised on the device itself; the list must pick it up all the same.
        awaitTask(centre.add(LocalNotification{RideSafetyMonitor::notificationId, QStringLiteral("Own SOS"),
                                               QStringLiteral("countdown"), {}, true}));
        // This push has no type and no incident, only a post id, which makes it an ordinary entry
        // that opens a link.
        AppDelegate().receiveLocalPush(QVariantMap{{QStringLiteral("recipientUid"), m_uid},
                                                   {QStringLiteral("postId"), QStringLiteral("post12345")}});
        QCOMPARE(titlesOf(list), (QStringList{QStringLiteral("QuillMere"), QStringLiteral("Own SOS")}));

        ContentLinkRouter &links = ContentLinkRouter::shared();
        // Read after the push arrived, so the rise by exactly one can come only from the tap.
        const int linkRequests = links.request();
        list.open(firstIdentifier(list));
        QCOMPARE(links.request(), linkRequests + 1);
        QCOMPARE(links.kind(), QStringLiteral("post"));
        QCOMPARE(links.id(), QStringLiteral("post12345"));
        QCOMPARE(titlesOf(list), QStringList{QStringLiteral("Own SOS")});

        const int safetyRequests = SafetyNotificationRouter::shared().request();
        // This fixed identifier leads to the router for the rider's own alerts, not to the one for
        // received alerts.
        list.open(RideSafetyMonitor::notificationId);
        QCOMPARE(SafetyNotificationRouter::shared().request(), safetyRequests + 1);
        QCOMPARE(list.count(), 0);

        // Gone already: a second tap on a stale row does nothing.
        list.open(RideSafetyMonitor::notificationId);
        QCOMPARE(SafetyNotificationRouter::shared().request(), safetyRequests + 1);
    }

    // Riders share the device: each signing in finds the entries delivered to them, and only those.
    void eachRiderFindsTheirOwnEntriesAgainAtSignIn()
    {
        DeliveredNotifications list;
        AppDelegate delegate;
        delegate.receiveLocalPush(push(QStringLiteral("safety_alert"), m_uid));
        m_platform.auth->signOut();
        QCOMPARE(list.count(), 0);

        const QString mara = awaitTask(m_platform.auth->createAccount(QStringLiteral("mara@example.com"),
                                                                      QStringLiteral("secret-123"))).uid;
        // Checked before the second rider gets a push, to show that the first rider's alert
        // doesn't carry over to a new account.
        QCOMPARE(list.count(), 0);
        delegate.receiveLocalPush(QVariantMap{{QStringLiteral("recipientUid"), mara},
                                              {QStringLiteral("postId"), QStringLiteral("post12345")}});
        QCOMPARE(titlesOf(list), QStringList{QStringLiteral("QuillMere")});

        m_platform.auth->signOut();
        signInAgain(QStringLiteral("ben@example.com"));
        // The alert is back, and the post that arrived in between for the other rider is not among
        // the entries.
        QCOMPARE(titlesOf(list), QStringList{QStringLiteral("QuillMere SOS")});
        list.open(firstIdentifier(list));
        // The entry came back with its incident, not just its text, so it still routes after a
        // sign-out.
        QCOMPARE(Platform::current().shared<ReceivedSafetyRouter>().incidentId(), alertIncident);

        // Changing back once more shows that the first rider's sign-in and tap left the second
        // rider's entry untouched.
        m_platform.auth->signOut();
        signInAgain(QStringLiteral("mara@example.com"));
        QCOMPARE(titlesOf(list), QStringList{QStringLiteral("QuillMere")});
    }

    // At a sign-in the backend is asked about each kept alert; only its word that the alert is over
    // takes the entry out. Other entries are not asked about.
    void aKeptAlertLeavesOnlyWhenTheBackendSaysItEnded_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<int>("failure");
        QTest::addColumn<bool>("kept");
        const int none = int(BackendCode::Ok);
        // Placeholder for rows in which the handler throws before it would return an answer.
        const QVariant noAnswer;
        QTest::newRow("ended: the entry goes") << QVariant(QVariantMap{{QStringLiteral("ended"), true}}) << none << false;
        QTest::newRow("still running: it stays") << QVariant(QVariantMap{{QStringLiteral("ended"), false}}) << none << true;
        // The flag is the text "true", not a boolean. QVariant::toBool() would turn it into true,
        // so this row demands a check of the type before the entry is dropped.
        QTest::newRow("no flag in the answer: it stays")
            << QVariant(QVariantMap{{QStringLiteral("ended"), QStringLiteral("true")}}) << none << true;
        QTest::newRow("backend unreachable: it stays") << noAnswer << int(BackendCode::Unavailable) << true;
        QTest::newRow("refused: it stays") << noAnswer << int(BackendCode::PermissionDenied) << true;
    }

    void aKeptAlertLeavesOnlyWhenTheBackendSaysItEnded()
    {
        QFETCH(QVariant, answer);
        QFETCH(int, failure);
        QFETCH(bool, kept);
        const QString name = QStringLiteral("getReceivedSafetyAlertEnded");
        QVariantMap asked;
        // The handler captures the test's local variables by reference, so it may be called only
        // while this function is running. It keeps the request for the comparison below.
        m_platform.functions->setHandler(name, LocalFunctions::PlainHandler([&](const QVariantMap &request, const CallContext &) {
                                             asked = request;
                                             if (failure != int(BackendCode::Ok))
                                                 throw BackendError(ErrorDomain::functions, failure, QStringLiteral("no"));
                                             return answer;
                                         }));
        DeliveredNotifications list;
        AppDelegate delegate;
        // Launching is completed before the pushes and the sign-in, so the delegate is fully
        // started when the rider returns.
        QVERIFY(delegate.didFinishLaunching());
        delegate.receiveLocalPush(push(QStringLiteral("safety_alert"), m_uid));
        delegate.receiveLocalPush(QVariantMap{{QStringLiteral("recipientUid"), m_uid},
                                              {QStringLiteral("postId"), QStringLiteral("post12345")}});
        // Receiving an alert asks nothing; the first question to the backend comes with the
        // sign-in below.
        QVERIFY(m_platform.functions->callsTo(name).isEmpty());

        m_platform.auth->signOut();
        signInAgain(QStringLiteral("ben@example.com"));
        // The question follows the sign-in asynchronously, so the test polls for it. Exactly one
        // call for two kept entries shows that the post was not asked about.
        QTRY_COMPARE(m_platform.functions->callsTo(name).size(), 1);
        QCOMPARE(asked, (QVariantMap{{QStringLiteral("incidentId"), alertIncident}}));
        // The call is recorded before its answer has been dealt with. Without this step the rows
        // that expect the alert to stay could pass before the list had a chance to drop it.
        QCoreApplication::processEvents();
        QCOMPARE(titlesOf(list).contains(QStringLiteral("QuillMere SOS")), kept);
        QVERIFY(titlesOf(list).contains(QStringLiteral("QuillMere")));
    }

private:
    // Works only for accounts created earlier in the same test, all of which use this one
    // password.
    void signInAgain(const QString &email)
    {
        awaitTask(m_platform.auth->signInWithPassword(email, QStringLiteral("secret-123")));
    }

    // Builds the data of a safety push. The recipient decides whether it is accepted, the incident
    // which entry it touches, and the type whether that entry is set or removed.
    QVariantMap push(const QString &type, const QString &recipient, const QString &incident = alertIncident) const
    {
        return {{QStringLiteral("type"), type},
                {QStringLiteral("incidentId"), incident},
                {QStringLiteral("recipientUid"), recipient}};
    }

    TestPlatform m_platform;
    // The first rider's uid, set anew by init(); it stays the same when another account signs in.
    QString m_uid;
};

QUILLMERE_TEST_GUILESS_MAIN(DeliveredNotificationsTest)
#include "DeliveredNotificationsTest.moc"
