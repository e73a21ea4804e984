/*
 * Exercises the local push messaging client: a token is made on the first request, kept, announced
 * through tokenRefreshed, and replaced on refresh or after deletion. Signal spies count the
 * announcements, so the moment a spy is attached decides what it sees.
 */
#include "BackendErrorOf.h"
#include "backend/local/LocalMessaging.h"
#include "testing/TaskProbe.h"
#include "TestRunner.h"

#include <QSignalSpy>
#include <QTest>

class LocalMessagingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theFirstRequestMakesATokenAndAnnouncesIt()
    {
        LocalMessaging messaging;
        QSignalSpy refreshed(&messaging, &Messaging::tokenRefreshed);
        QCOMPARE(messaging.currentToken(), QString());

        const QString token = awaitTask(messaging.token());
        QCOMPARE(token.size(), LocalMessaging::tokenLength);
        QCOMPARE(messaging.currentToken(), token);
        QCOMPARE(refreshed.size(), 1);
        QCOMPARE(refreshed.first().first().toString(), token);

        // The second request returns the stored token and stays silent.
        QCOMPARE(awaitTask(messaging.token()), token);
        QCOMPARE(refreshed.size(), 1);
    }

    void aRefreshAnnouncesTheNewToken()
    {
        LocalMessaging messaging;
        const QString first = awaitTask(messaging.token());
        // Attached after the first token was made, so the count starts with the refresh.
        QSignalSpy refreshed(&messaging, &Messaging::tokenRefreshed);

        const QString second = messaging.refreshToken();
        QVERIFY(second != first);
        QCOMPARE(refreshed.size(), 1);
        QCOMPARE(refreshed.first().first().toString(), second);
        QCOMPARE(awaitTask(messaging.token()), second);
    }

    void theDeviceTokenCompletesTheRegistration()
    {
        LocalMessaging messaging;
        QSignalSpy refreshed(&messaging, &Messaging::tokenRefreshed);
        // No token has been requested yet, so the device token triggers making one, with a single
        // announcement.
        messaging.setDeviceToken(QByteArray::fromHex("0a0b0c"));
        QCOMPARE(messaging.deviceToken(), QByteArray::fromHex("0a0b0c"));
        QCOMPARE(refreshed.size(), 1);
        QVERIFY(!messaging.currentToken().isEmpty());

        // A token already exists, so a changed device token announces nothing.
        messaging.setDeviceToken(QByteArray::fromHex("0d"));
        QCOMPARE(refreshed.size(), 1);
    }

    void aDeletedTokenIsReplacedOnTheNextRequest()
    {
        LocalMessaging messaging;
        const QString first = awaitTask(messaging.token());
        awaitTask(messaging.deleteToken());
        QCOMPARE(messaging.currentToken(), QString());
        QVERIFY(awaitTask(messaging.token()) != first);
    }

    void injectedFailuresKeepTheToken()
    {
        LocalMessaging messaging;
        const QString token = awaitTask(messaging.token());
        // Two failures, one for each call below. The failed deletion must leave the token in
        // place.
        messaging.failNext(BackendCode::Unavailable, 2);
        QVERIFY(backendErrorOf(messaging.token())->is(ErrorDomain::messaging, BackendCode::Unavailable));
        QVERIFY(backendErrorOf(messaging.deleteToken())->is(ErrorDomain::messaging, BackendCode::Unavailable));
        QCOMPARE(messaging.currentToken(), token);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(LocalMessagingTest)
#include "tst_local_messaging.moc"
