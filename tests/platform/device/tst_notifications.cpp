/*
 * Checks the local notification centre: who may show notifications, how its delivered list
 * changes, and what of that list survives in its file. A test builds a centre, sets its permission
 * before counting signals, sends notifications through add() as a task that is waited for, and
 * then compares delivered() and the signal counts. The restart tests end one centre before opening
 * another on the same path, so the file is the only state the two share. The damage tests put
 * prepared bytes at that path before a centre opens it.
 */
#include "device/LocalNotificationCenter.h"
#include "testing/TaskProbe.h"
#include "../TestFiles.h"
#include "TestRunner.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Permission = Notifications::Permission;

namespace {

// Payload and sound flag are the same for every call, so two calls with equal arguments build
// equal notifications. The tests rely on this when they compare delivered() with freshly built
// values.
LocalNotification notification(const QString &identifier, const QString &title = QStringLiteral("Title"))
{
    return {identifier, title, QStringLiteral("Body"), {{QStringLiteral("incidentId"), QStringLiteral("i1")}}, true};
}

// Waits for the task that add() returns and passes on its answer: true when the notification was
// taken into the list, false when the permission did not allow it.
bool added(LocalNotificationCenter &center, LocalNotification shown)
{
    return awaitTask(center.add(std::move(shown)));
}

// This one has three payload entries and a true last flag, while postNotice has one entry and a
// false flag. Comparing both after a restart therefore shows a lost entry or a flag that falls
// back to a default.
const LocalNotification receivedAlert{QStringLiteral("incident-Inc0123456789"), QStringLiteral("QuillMere SOS"),
                                      QStringLiteral("A safety alert for you"),
                                      {{QStringLiteral("type"), QStringLiteral("safety_alert")},
                                       {QStringLiteral("incidentId"), QStringLiteral("Inc0123456789")},
                                       {QStringLiteral("recipientUid"), QStringLiteral("ben")}},
                                      true};
const LocalNotification postNotice{QStringLiteral("post"), QStringLiteral("QuillMere"), QStringLiteral("New"),
                                   {{QStringLiteral("postId"), QStringLiteral("post12345")}}, false};

// A notification centre kept in `file`, allowed to show notifications.
std::unique_ptr<LocalNotificationCenter> centreIn(const QString &file)
{
    // The permission is preset, so the tests using this helper can add at once without asking. The
    // first argument is the answer to a request, and none is made here.
    auto center = std::make_unique<LocalNotificationCenter>(true, file);
    center->presetPermission(Permission::Authorized);
    return center;
}

} // namespace

class NotificationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the state before, the rider's answer if asked, and what must follow. Only the
    // two undecided rows expect a change signal. The earlier decisions pair with the opposite
    // answer, such as Denied with true, so a centre that asked again would give the wrong result.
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
        // The spy starts after the preset, so a signal from the preset itself cannot enter the
        // count.
        QSignalSpy changed(&center, &Notifications::permissionChanged);

        QCOMPARE(awaitTask(center.requestAuthorization()), firstAnswer);
        QCOMPARE(center.permission(), decided);

        // The rider would now answer the other way, but is not asked again.
        center.setGrantWhenAsked(!grantWhenAsked);
        QCOMPARE(awaitTask(center.requestAuthorization()), firstAnswer);
        QCOMPARE(center.permission(), decided);
        QCOMPARE(changed.count(), permissionChanges);
        // Both calls count as requests although the second changes nothing, so this number tells
        // how often the app called, not how often the rider decided.
        QCOMPARE(center.authorizationRequests(), 2);

        // Adding follows the same decision: a provisional permission delivers just as an
        // authorised one does, and a denied one leaves the list empty.
        QCOMPARE(added(center, notification(QStringLiteral("a"))), firstAnswer);
        QCOMPARE(center.delivered().size(), firstAnswer ? 1 : 0);
    }

    void nothingIsShownBeforeThePermissionIsDecided()
    {
        LocalNotificationCenter center;
        QSignalSpy deliveredChanged(&center, &Notifications::deliveredChanged);

        // Without a preset or a request the centre must refuse, and a refused notification must
        // not announce a changed list either.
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
        // A replacement moves to the end instead of keeping its old place: first, chat, second
        // becomes chat, second. The order in the expected list is part of the check.
        QCOMPARE(center.delivered(), (QList<LocalNotification>{
                                         notification(QStringLiteral("chat")),
                                         notification(QStringLiteral("quillmere-safety-alert"), QStringLiteral("second"))}));
        // Three deliveries make three signals, so a replacement is announced once and not as a
        // removal followed by an addition.
        QCOMPARE(deliveredChanged.count(), 3);

        // One known and one unknown name in the same call give a single signal, the fourth. The
        // next call names only an unknown one and must stay silent.
        center.removeDelivered({QStringLiteral("quillmere-safety-alert"), QStringLiteral("unknown")});
        QCOMPARE(center.delivered(), QList<LocalNotification>{notification(QStringLiteral("chat"))});
        center.removeDelivered({QStringLiteral("unknown")});
        QCOMPARE(deliveredChanged.count(), 4);

        // The first call empties the list and brings the count to five. The second finds nothing
        // to drop and adds no signal.
        center.forgetAccount(QString());
        center.forgetAccount(QString());
        QVERIFY(center.delivered().isEmpty());
        QCOMPARE(deliveredChanged.count(), 5);
    }

    // A phone keeps what it delivered across the app's restarts: a centre started again over the
    // same file gives each account its own list back, in order, with the payload a tap hands on,
    // and nothing while nobody is signed in.
    void eachAccountsListOutlivesARestart()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("notifications.json"));
        {
            // The block ends the first centre before the second one opens the same file. Mara's
            // list starts empty although ben's already holds two entries.
            const auto center = centreIn(file);
            center->showAccount(QStringLiteral("ben"));
            QVERIFY(added(*center, receivedAlert));
            QVERIFY(added(*center, postNotice));
            center->showAccount(QStringLiteral("mara"));
            QVERIFY(center->delivered().isEmpty());
            QVERIFY(added(*center, notification(QStringLiteral("chat"))));
        }

        const auto restarted = centreIn(file);
        QSignalSpy deliveredChanged(restarted.get(), &Notifications::deliveredChanged);
        QVERIFY(restarted->delivered().isEmpty());
        restarted->showAccount(QStringLiteral("mara"));
        QCOMPARE(restarted->delivered(), QList<LocalNotification>{notification(QStringLiteral("chat"))});
        restarted->showAccount(QStringLiteral("ben"));
        QCOMPARE(restarted->delivered(), (QList<LocalNotification>{receivedAlert, postNotice}));
        restarted->showAccount(QStringLiteral("ben"));
        // Two signals stand for mara's and ben's lists coming up. Showing ben a second time
        // changes nothing and is not announced.
        QCOMPARE(deliveredChanged.count(), 2);
        restarted->showAccount(QString());
        QVERIFY(restarted->delivered().isEmpty());
    }

    // What left the list (a removal, a deleted account) does not come back after a restart, and a
    // forgotten account's list is gone whether it was shown or put away.
    void whatLeftTheListStaysGoneAfterARestart()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("notifications.json"));
        {
            const auto center = centreIn(file);
            center->showAccount(QStringLiteral("ben"));
            QVERIFY(added(*center, receivedAlert));
            center->showAccount(QStringLiteral("eve"));
            QVERIFY(added(*center, postNotice));
            // Eve is forgotten while her list is shown, ben further down while mara's is shown, so
            // both the visible list and a stored one are covered.
            center->forgetAccount(QStringLiteral("eve"));
            QVERIFY(center->delivered().isEmpty());
            center->showAccount(QStringLiteral("mara"));
            QVERIFY(added(*center, notification(QStringLiteral("chat"))));
            QVERIFY(added(*center, notification(QStringLiteral("later"))));
            center->removeDelivered({QStringLiteral("chat")});
            center->forgetAccount(QStringLiteral("ben"));
        }

        const auto restarted = centreIn(file);
        for (const char *gone : {"ben", "eve"}) {
            restarted->showAccount(QString::fromLatin1(gone));
            QVERIFY2(restarted->delivered().isEmpty(), gone);
        }
        restarted->showAccount(QStringLiteral("mara"));
        QCOMPARE(restarted->delivered(), QList<LocalNotification>{notification(QStringLiteral("later"))});
    }

    // A damaged file shows an empty list, or leaves out only the entries it cannot read; the next
    // delivery writes a sound file again. A damaged byte under the file's checksum fails it whole
    // (an incident id one letter off would open another alert).
    void aDamagedFileShowsWhatItCanStillRead_data()
    {
        // "contents" is written to the file as it stands, except for the marker "flip", which the
        // test replaces with a real file of its own. "unreadable" says whether a warning is due:
        // broken JSON and a failed checksum give one, a wrong shape inside valid JSON does not
        // expect one.
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<QStringList>("kept");
        const QByteArray entry = R"({"identifier": "ok", "title": "T", "body": "B", "userInfo": {}, "sound": true})";
        QTest::newRow("empty file") << QByteArray() << true << QStringList();
        QTest::newRow("cut off") << QByteArray(R"({"accounts": {"ben": [)") << true << QStringList();
        QTest::newRow("accounts not an object") << QByteArray(R"({"accounts": []})") << false << QStringList();
        QTest::newRow("an account's list not a list") << QByteArray(R"({"accounts": {"ben": "x"}})") << false << QStringList();
        QTest::newRow("entries without identifier or with a wrong kind are left out")
            << QByteArray(R"({"accounts": {"ben": [{"title": "T", "body": "B", "userInfo": {}, "sound": true}, )" + entry
                          + R"(, {"identifier": "bad", "title": "T", "body": "B", "userInfo": [], "sound": true}]}})")
            << false << QStringList{QStringLiteral("ok")};
        QTest::newRow("a changed byte under the checksum") << QByteArray("flip") << true << QStringList();
    }

    void aDamagedFileShowsWhatItCanStillRead()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QStringList, kept);
        QFETCH(bool, unreadable);
        // Must be registered before the centre reads the file. QTest also fails the test if the
        // announced message never comes, so this checks that the warning is given.
        if (unreadable)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("delivered notifications are not readable")));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("notifications.json"));
        if (contents == "flip") {
            {
                const auto center = centreIn(file);
                center->showAccount(QStringLiteral("ben"));
                QVERIFY(added(*center, receivedAlert));
            }
            QFile written(file);
            QVERIFY(written.open(QIODevice::ReadOnly));
            contents = written.readAll();
            written.close();
            // The centre writes a genuine file first, so its checksum belongs to the contents.
            // Swapping one letter of the id keeps the length and the JSON syntax intact, which
            // leaves the checksum as the thing that can notice it.
            const qsizetype at = contents.indexOf("Inc0123456789");
            QVERIFY(at > 0);
            contents[at] = 'X';
        }
        QVERIFY(writeFile(file, contents));

        const auto center = centreIn(file);
        center->showAccount(QStringLiteral("ben"));
        QStringList shown;
        for (const LocalNotification &notice : center->delivered())
            shown.append(notice.identifier);
        QCOMPARE(shown, kept);

        QVERIFY(added(*center, notification(QStringLiteral("after"))));
        const auto restarted = centreIn(file);
        restarted->showAccount(QStringLiteral("ben"));
        // The new delivery joins what was kept: two entries in the row that keeps "ok", one in the
        // others. It comes last, after the entries that were read.
        QCOMPARE(restarted->delivered().size(), kept.size() + 1);
        QCOMPARE(restarted->delivered().last(), notification(QStringLiteral("after")));
    }
};

// The test class is declared in a source file, so the code moc generates for its Q_OBJECT has to
// be included at the end of that same file.
QUILLMERE_TEST_GUILESS_MAIN(NotificationsTest)
#include "tst_notifications.moc"
