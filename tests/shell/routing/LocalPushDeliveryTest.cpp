#include "routing/AppDelegate.h"
#include "TestRunner.h"

#include "engine/ReceivedSafetyRouter.h"
#include "localserver/LocalSafetyFunctions.h"

#include "Platform.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/LocalPushService.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "device/LocalNotificationCenter.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QTest>

#include <memory>

// The embedded backend's push service on the desktop: a rider who is not signed in when an SOS
// reaches the contacts gets its alert when their session starts, once, and not after it expired;
// the pushes wait in the backend's store, so a restart keeps them.
class LocalPushDeliveryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_platform = TestPlatform::install();
        m_platform.setLanguage(QStringLiteral("en"));
        m_platform.notifications->presetPermission(Notifications::Permission::Authorized);
        m_links = std::make_shared<QStringList>();
        startBackend();
    }

    void cleanup()
    {
        m_service.reset();
        m_delegate.reset();
        Platform::uninstall();
    }

    // A: the rider in danger; B: her confirmed contact, who rides with the app too.
    void aSignedInContactGetsTheAlertAtSessionStart()
    {
        const QString incident = sosWhileContactIsAway();
        QVERIFY(router().incidentId().isEmpty());

        signIn(contactEmail);
        QTRY_COMPARE(router().incidentId(), incident);
    }

    void eachAlertIsHandedOverOnce()
    {
        const QString incident = sosWhileContactIsAway();
        signIn(contactEmail);
        QTRY_COMPARE(router().incidentId(), incident);
        router().clearIncident();

        signIn(riderEmail);
        signIn(contactEmail);
        settle();
        QVERIFY(router().incidentId().isEmpty());
    }

    // A sign-in that the app refuses (a banned rider is signed out again before the session takes
    // the account) is no session: nothing is handed over, and the alert waits for a sign-in that
    // stands. The next rider on the device meets nothing of it.
    void onlyASessionThatStandsTakesTheAlert()
    {
        const QString incident = sosWhileContactIsAway();
        signIn(contactEmail, false);
        settle();
        m_platform.auth->signOut();
        QVERIFY(router().incidentId().isEmpty());
        QVERIFY(m_platform.notifications->delivered().isEmpty());

        signIn(riderEmail);
        settle();
        QVERIFY(router().incidentId().isEmpty());
        QVERIFY(m_platform.notifications->delivered().isEmpty());

        signIn(contactEmail);
        QTRY_COMPARE(router().incidentId(), incident);
        QCOMPARE(m_platform.notifications->delivered().size(), 1);
    }

    // The sheet of an alert belongs to the contact it reached: it closes when they sign out, and the
    // next rider never gets it.
    void anOpenedAlertClosesWithItsRidersSession()
    {
        const QString incident = sosWhileContactIsAway();
        signIn(contactEmail);
        QTRY_COMPARE(router().incidentId(), incident);

        signIn(riderEmail);
        QVERIFY(router().incidentId().isEmpty());
        m_platform.auth->signOut();
        QVERIFY(router().incidentId().isEmpty());
    }

    void anExpiredAlertIsDropped()
    {
        sosWhileContactIsAway();
        // The incident lives two hours on the server; its alert is of no use after that.
        m_platform.clock->advance(2 * 3600 * 1000 + 1000);

        signIn(contactEmail);
        settle();
        QVERIFY(router().incidentId().isEmpty());
        QVERIFY(awaitTask(m_platform.database->getDocuments(Query(CollectionPath(LocalPushService::collection)))).documents.isEmpty());
    }

    void waitingAlertsOutliveARestart()
    {
        const QString incident = sosWhileContactIsAway();
        // A new run on the same store: the service and its receiver are made anew.
        m_service.reset();
        m_delegate.reset();
        startPushService();

        signIn(contactEmail);
        QTRY_COMPARE(router().incidentId(), incident);
    }

    void aCancelledAlertReplacesTheWaitingOne()
    {
        const QString incident = sosWhileContactIsAway();
        call(QStringLiteral("stopSafetyAlert"), {{QStringLiteral("incidentId"), incident}});

        signIn(contactEmail);
        settle();
        // Only the cancellation arrives: the sheet stays shut and the alarm never sounds again.
        QVERIFY(router().incidentId().isEmpty());
        QVERIFY(router().isEnded(incident));
    }

private:
    inline static const QString riderEmail = QStringLiteral("mara@example.org");
    inline static const QString contactEmail = QStringLiteral("ben@example.org");
    inline static const QString password = QStringLiteral("secret-123");

    void startBackend()
    {
        LocalSafetyOptions options;
        options.announce = [links = m_links](const QString &line) { links->append(line); };
        // Through the member: the test replaces the service as a restart does.
        options.push = [this](const QString &uid, const QVariantMap &payload, const PushTerms &terms) {
            if (m_service)
                m_service->send(uid, payload, terms);
        };
        registerLocalSafetyFunctions(*m_platform.functions, *m_platform.auth, *m_platform.database, *m_platform.clock,
                                     std::move(options));
        startPushService();
    }

    void startPushService()
    {
        m_delegate = std::make_unique<AppDelegate>();
        m_service = std::make_unique<LocalPushService>(*m_platform.database, *m_platform.clock, *m_platform.auth);
        m_service->setReceiver([delegate = m_delegate.get()](const QVariantMap &payload) { delegate->receiveLocalPush(payload); });
    }

    ReceivedSafetyRouter &router() { return Platform::current().shared<ReceivedSafetyRouter>(); }

    QVariantMap call(const QString &name, const QVariantMap &request = {})
    {
        return awaitTask(m_platform.functions->call(name, request)).toMap();
    }

    QString account(const QString &email)
    {
        const QString uid = awaitTask(m_platform.auth->createAccount(email, password)).uid;
        m_platform.auth->markEmailVerified(uid);
        awaitTask(m_platform.auth->reload());
        return uid;
    }

    // Signs `email` in; the app's session takes the account unless `stands` is false (the app
    // refuses it, as it does a banned rider's).
    void signIn(const QString &email, bool stands = true)
    {
        m_service->setSessionRider({});
        m_platform.auth->signOut();
        const QString uid = awaitTask(m_platform.auth->signInWithPassword(email, password)).uid;
        if (stands)
            m_service->setSessionRider(uid);
    }

    // Lets the deliveries started by a session run to their end.
    void settle()
    {
        m_platform.clock->advance(0);
        QTest::qWait(0);
        QCoreApplication::processEvents();
    }

    QUrl lastLink(const QString &prefix) const
    {
        for (qsizetype i = m_links->size() - 1; i >= 0; --i) {
            const qsizetype at = m_links->at(i).indexOf(prefix);
            if (at >= 0)
                return QUrl(m_links->at(i).mid(at).section(QLatin1Char(' '), 0, 0), QUrl::StrictMode);
        }
        return {};
    }

    // A's pass holds B, confirmed; B allows audible alerts; A raises an SOS by hand and the
    // countdown runs out while A is still signed in. Returns the incident.
    QString sosWhileContactIsAway()
    {
        account(contactEmail);
        call(QStringLiteral("saveEmergencyAlertPreference"), {{QStringLiteral("enabled"), true}});
        m_platform.auth->signOut();
        account(riderEmail);
        call(QStringLiteral("saveSafetyPass"),
             {{QStringLiteral("firstName"), QStringLiteral("Mara")}, {QStringLiteral("lastName"), QStringLiteral("Lindqvist")}});
        call(QStringLiteral("inviteSafetyContact"), {{QStringLiteral("email"), contactEmail}});
        awaitTask(openLocalSafetyLink(lastLink(localContactLinkPrefix), *m_platform.database, *m_platform.clock));
        call(QStringLiteral("saveSafetyPreferences"), {{QStringLiteral("autoOptIn"), false},
                                                       {QStringLiteral("consentVersion"), QStringLiteral("safety-de-v2")}});
        const QString incident = call(QStringLiteral("triggerSafetyAlert"), {{QStringLiteral("automatic"), false}})
                                     .value(QStringLiteral("incidentId"))
                                     .toString();
        m_platform.clock->advance(61'000);
        settle();
        return incident;
    }

    TestPlatform m_platform;
    std::shared_ptr<QStringList> m_links;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<LocalPushService> m_service;
};

QUILLMERE_TEST_MAIN(LocalPushDeliveryTest)
#include "LocalPushDeliveryTest.moc"
