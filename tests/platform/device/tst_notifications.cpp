#include "device/LocalNotificationCenter.h"
#include "testing/TaskProbe.h"
#include "TestRunner.h"

#include <QSignalSpy>
#include <QTest>

using Permission = Notifications::Permission;

namespace {

LocalNotification notification(const QString &identifier, const QString &title = QStringLiteral("Title"))
{
    return {identifier, title, QStringLiteral("Body"), {{QStringLiteral("incidentId"), QStringLiteral("i1")}}, true};
}

bool added(LocalNotificationCenter &center, LocalNotification shown)
{
    return awaitTask(center.add(std::move(shown)));
}

} // namespace

class NotificationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void permissionIsDecidedOnceAndThenRemembered_data()
    {
        QTest::addColumn<Permission>("preset");
        QTest::addColumn<bool>("grantWhenAsked");
        QTest::addColumn<bool>("firstAnswer");
        QTest::addColumn<Permission>("decided");
        QTest::addColumn<int>("permissionChanges");

        QTest::newRow("granted when asked") << Permission::NotDetermined << true << true << Permission::Authorized << 1;
        QTest::newRow("refused when asked") << Permission::NotDetermined << false << false << Permission::Denied << 1;
        QTest::newRow("denied earlier") << Permission::Denied << true << false << Permission::Denied << 0;
        QTest::newRow("authorised earlier") << Permission::Authorized << false << true << Permission::Authorized << 0;
        QTest::newRow("provisional earlier") << Permission::Provisional << false << true << Permission::Provisional << 0;
    }

    void permissionIsDecidedOnceAndThenRemembered()
    {
        QFETCH(Permission, preset);
        QFETCH(bool, grantWhenAsked);
        QFETCH(bool, firstAnswer);
        QFETCH(Permission, decided);
        QFETCH(int, permissionChanges);

        LocalNotificationCenter center(grantWhenAsked);
        center.presetPermission(preset);
        QSignalSpy changed(&center, &Notifications::permissionChanged);

        QCOMPARE(awaitTask(center.requestAuthorization()), firstAnswer);
        QCOMPARE(center.permission(), decided);

        // The rider would now answer the other way, but is not asked again.
        center.setGrantWhenAsked(!grantWhenAsked);
        QCOMPARE(awaitTask(center.requestAuthorization()), firstAnswer);
        QCOMPARE(center.permission(), decided);
        QCOMPARE(changed.count(), permissionChanges);
        QCOMPARE(center.authorizationRequests(), 2);

        QCOMPARE(added(center, notification(QStringLiteral("a"))), firstAnswer);
        QCOMPARE(center.delivered().size(), firstAnswer ? 1 : 0);
    }

    void nothingIsShownBeforeThePermissionIsDecided()
    {
        LocalNotificationCenter center;
        QSignalSpy deliveredChanged(&center, &Notifications::deliveredChanged);

        QVERIFY(!added(center, notification(QStringLiteral("a"))));
        QVERIFY(center.delivered().isEmpty());
        QCOMPARE(deliveredChanged.count(), 0);
    }

    void sameIdentifierReplacesAndRemovalTakesOnlyTheNamed()
    {
        LocalNotificationCenter center;
        center.presetPermission(Permission::Authorized);
        QSignalSpy deliveredChanged(&center, &Notifications::deliveredChanged);

        QVERIFY(added(center, notification(QStringLiteral("quillmere-safety-alert"), QStringLiteral("first"))));
        QVERIFY(added(center, notification(QStringLiteral("chat"))));
        QVERIFY(added(center, notification(QStringLiteral("quillmere-safety-alert"), QStringLiteral("second"))));
        QCOMPARE(center.delivered(), (QList<LocalNotification>{
                                         notification(QStringLiteral("chat")),
                                         notification(QStringLiteral("quillmere-safety-alert"), QStringLiteral("second"))}));
        QCOMPARE(deliveredChanged.count(), 3);

        center.removeDelivered({QStringLiteral("quillmere-safety-alert"), QStringLiteral("unknown")});
        QCOMPARE(center.delivered(), QList<LocalNotification>{notification(QStringLiteral("chat"))});
        center.removeDelivered({QStringLiteral("unknown")});
        QCOMPARE(deliveredChanged.count(), 4);

        center.removeAllDelivered();
        center.removeAllDelivered();
        QVERIFY(center.delivered().isEmpty());
        QCOMPARE(deliveredChanged.count(), 5);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(NotificationsTest)
#include "tst_notifications.moc"
