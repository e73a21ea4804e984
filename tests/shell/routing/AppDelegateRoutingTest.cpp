/*
 * Sends pushes into AppDelegate by its three ways in, which are background delivery, foreground
 * presentation and a tap, and checks how recipient, sign-in state and content fields decide the
 * outcome. A test signs in if needed, builds the push with its recipient, adds the content fields
 * and hands it to a short-lived delegate. What happened is read from the completion handlers, the
 * link and safety routers and the alarm players. Signing in has to come before the push is built,
 * because the recipient is taken from the uid that signing in stored.
 */
#include "links/ContentLinkRouter.h"
#include "routing/AppDelegate.h"
#include "TestRunner.h"

#include "engine/ReceivedSafetyRouter.h"
#include "engine/SafetyNotificationRouter.h"

#include "Platform.h"
#include "backend/local/LocalAuth.h"
#include "testing/RecordingAlarmPlayer.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QTest>

using Options = AppDelegate::PresentationOptions;
using Fetch = AppDelegate::BackgroundFetchResult;

Q_DECLARE_METATYPE(Options)

namespace {

// The id must have a form that the router accepts, since the tap tests expect it to open; the tap
// row with the id "short" shows that not every text does.
const QString incident = QStringLiteral("Inc0123456789");
const QString otherRider = QStringLiteral("someoneElse123");

// Who the push names: nobody, the signed-in rider (or, while nobody is signed in, a rider), or
// another rider.
enum class Recipient { None, Me, Other };

} // namespace

// Test data columns need the type known to Qt's meta-type system. The macro specialises a Qt
// template, so it stands outside the unnamed namespace and ahead of the first column that uses the
// type.
Q_DECLARE_METATYPE(Recipient)

class AppDelegateRoutingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_platform = TestPlatform::install();
        // One test object serves all rows, so a uid from an earlier row would otherwise make a
        // signed-out row look signed in.
        m_uid.clear();
    }

    void cleanup() { Platform::uninstall(); }

    // In the background a named recipient must be the signed-in rider, and a push that names
    // nobody acts only while nobody is signed in. The foreground is more lenient with unnamed
    // cancellations, as its own table shows.
    void backgroundCancellation_data()
    {
        QTest::addColumn<Recipient>("recipient");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("acts");

        QTest::newRow("no recipient, signed in") << Recipient::None << true << false;
        QTest::newRow("no recipient, signed out") << Recipient::None << false << true;
        QTest::newRow("for me, signed in") << Recipient::Me << true << true;
        QTest::newRow("for a rider, signed out") << Recipient::Me << false << false;
        QTest::newRow("for another rider") << Recipient::Other << true << false;
    }

    void backgroundCancellation()
    {
        QFETCH(Recipient, recipient);
        QFETCH(bool, signedIn);
        QFETCH(bool, acts);
        if (signedIn)
            signIn();
        QVariantMap push = addressed(recipient);
        push.insert(QStringLiteral("type"), QStringLiteral("safety_cancelled"));
        push.insert(QStringLiteral("incidentId"), incident);

        // Results are gathered in a list, so the comparison also fails when the handler runs twice
        // or not at all.
        QList<Fetch> results;
        AppDelegate().didReceiveRemoteNotification(push, [&](Fetch result) { results.append(result); });

        QCOMPARE(results, QList<Fetch>{acts ? Fetch::NewData : Fetch::NoData});
        QCOMPARE(receivedRouter().isEnded(incident), acts);
    }

    // The same push, 30 seconds ahead and addressed to the signed-in rider, does sound in the
    // foreground test, so the silence here belongs to the background path. It still reports new
    // data.
    void backgroundCountdownStartsNoAlarm()
    {
        signIn();
        QVariantMap push = addressed(Recipient::Me);
        push.insert(QStringLiteral("type"), QStringLiteral("safety_countdown"));
        push.insert(QStringLiteral("incidentId"), incident);
        push.insert(QStringLiteral("dispatchAt"), QString::number(m_platform.clock->nowMs() + 30'000));

        QList<Fetch> results;
        AppDelegate().didReceiveRemoteNotification(push, [&](Fetch result) { results.append(result); });

        QCOMPARE(results, QList<Fetch>{Fetch::NewData});
        QCOMPARE(m_platform.alarmPlayers->playingCount(), 0);
    }

    // A cancellation that takes effect ends the incident and is not shown. One without a usable
    // incident id ends nothing and is shown like an ordinary push. A push for somebody other than
    // the signed-in rider is neither shown nor acted on, while one that names nobody is accepted
    // whether or not a rider is signed in.
    void foreground_data()
    {
        QTest::addColumn<Recipient>("recipient");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("ended");

        const QVariantMap cancelled{{QStringLiteral("type"), QStringLiteral("safety_cancelled")},
                                    {QStringLiteral("incidentId"), incident}};
        const QVariantMap plain{{QStringLiteral("postId"), QStringLiteral("p1")}};
        QTest::newRow("cancellation for me") << Recipient::Me << true << cancelled << false << true;
        QTest::newRow("cancellation naming nobody, signed in") << Recipient::None << true << cancelled << false << true;
        QTest::newRow("cancellation naming nobody, signed out") << Recipient::None << false << cancelled << false << true;
        QTest::newRow("cancellation for another rider") << Recipient::Other << true << cancelled << false << false;
        QTest::newRow("cancellation for a rider, signed out") << Recipient::Me << false << cancelled << false << false;
        QTest::newRow("cancellation without incident")
            << Recipient::Me << true << QVariantMap{{QStringLiteral("type"), QStringLiteral("safety_cancelled")}} << true
            << false;
        // A number is not read as an id, even though its digits could be turned into text, so this
        // row behaves like the one with no incident at all.
        QTest::newRow("cancellation with numeric incident")
            << Recipient::Me << true
            << QVariantMap{{QStringLiteral("type"), QStringLiteral("safety_cancelled")},
                           {QStringLiteral("incidentId"), 12345678901LL}}
            << true << false;
        QTest::newRow("ordinary push for me") << Recipient::Me << true << plain << true << false;
        QTest::newRow("ordinary push naming nobody, signed in") << Recipient::None << true << plain << true << false;
        QTest::newRow("ordinary push naming nobody, signed out") << Recipient::None << false << plain << true << false;
        QTest::newRow("ordinary push for another rider") << Recipient::Other << true << plain << false << false;
        QTest::newRow("ordinary push for a rider, signed out") << Recipient::Me << false << plain << false << false;
    }

    void foreground()
    {
        QFETCH(Recipient, recipient);
        QFETCH(bool, signedIn);
        QFETCH(QVariantMap, fields);
        QFETCH(bool, shown);
        QFETCH(bool, ended);
        if (signedIn)
            signIn();
        QVariantMap push = addressed(recipient);
        push.insert(fields);

        // Empty options mean that the notification stays hidden. The handler must still be called
        // once with them.
        QCOMPARE(present(push), QList<Options>{shown ? AppDelegate::shownOptions() : Options()});
        QCOMPARE(receivedRouter().isEnded(incident), ended);
    }

    // The alarm sounds until the dispatch time, for at most 60 seconds. A time up to 65 seconds
    // ahead is accepted and cut to that maximum, so 65,000 ms gives 60,000, while 65,001 ms is
    // refused and gives silence. Times that are not in the future give silence as well.
    void foregroundCountdown_data()
    {
        QTest::addColumn<QVariant>("dispatchAt");
        QTest::addColumn<qint64>("soundsForMs");

        const qint64 now = 1'700'000'000'000;
        QTest::newRow("30 s ahead") << QVariant(QString::number(now + 30'000)) << qint64(30'000);
        // The time left is 20,000.6 ms, which becomes 20,001, so the fraction is neither refused
        // nor simply dropped.
        QTest::newRow("with a fraction") << QVariant(QString::number(now + 20'000) + QStringLiteral(".6")) << qint64(20'001);
        QTest::newRow("65 s ahead") << QVariant(QString::number(now + 65'000)) << qint64(60'000);
        QTest::newRow("just over 65 s ahead") << QVariant(QString::number(now + 65'001)) << qint64(0);
        QTest::newRow("70 s ahead") << QVariant(QString::number(now + 70'000)) << qint64(0);
        QTest::newRow("now") << QVariant(QString::number(now)) << qint64(0);
        QTest::newRow("in the past") << QVariant(QString::number(now - 5'000)) << qint64(0);
        QTest::newRow("missing") << QVariant() << qint64(0);
        // Only text is accepted: the same moment that sounds for 30 seconds as a string is ignored
        // as a number.
        QTest::newRow("sent as a number") << QVariant(now + 30'000) << qint64(0);
        // The text must be a number from its first character on; a leading blank is not trimmed
        // away.
        QTest::newRow("blank before the number") << QVariant(QStringLiteral(" ") + QString::number(now + 30'000))
                                                 << qint64(0);
        QTest::newRow("not a number") << QVariant(QStringLiteral("soon")) << qint64(0);
    }

    void foregroundCountdown()
    {
        QFETCH(QVariant, dispatchAt);
        QFETCH(qint64, soundsForMs);
        // This must equal the base time in the data table, because the rows hold absolute times
        // and the expected durations are measured from here.
        m_platform.clock->setWallTime(1'700'000'000'000);
        signIn();
        QVariantMap push = addressed(Recipient::Me);
        push.insert(QStringLiteral("type"), QStringLiteral("safety_countdown"));
        push.insert(QStringLiteral("incidentId"), incident);
        // The invalid value of the "missing" row leaves the key out altogether, rather than
        // sending it empty.
        if (dispatchAt.isValid())
            push.insert(QStringLiteral("dispatchAt"), dispatchAt);

        // The notification is shown in every row: an unusable dispatch time silences the alarm but
        // does not hide the notice.
        QCOMPARE(present(push), QList<Options>{AppDelegate::shownOptions()});

        QCOMPARE(m_platform.alarmPlayers->playingCount(), soundsForMs > 0 ? 1 : 0);
        if (soundsForMs > 0) {
            // Pins the end to the millisecond. For 20,001 ms the clock moves 20,000 and the alarm
            // still plays, then 1 more and it has stopped.
            m_platform.clock->advance(soundsForMs - 1);
            QCOMPARE(m_platform.alarmPlayers->playingCount(), 1);
            m_platform.clock->advance(1);
            QCOMPARE(m_platform.alarmPlayers->playingCount(), 0);
        }
    }

    void foregroundCountdownOfEndedIncidentIsShownSilently()
    {
        signIn();
        // Stopping the incident before its countdown arrives is what silences it: the push is
        // otherwise one that would sound for 30 seconds.
        receivedRouter().stop(incident);
        QVariantMap push = addressed(Recipient::Me);
        push.insert(QStringLiteral("type"), QStringLiteral("safety_countdown"));
        push.insert(QStringLiteral("incidentId"), incident);
        push.insert(QStringLiteral("dispatchAt"), QString::number(m_platform.clock->nowMs() + 30'000));

        QCOMPARE(present(push), QList<Options>{AppDelegate::shownOptions()});
        QCOMPARE(m_platform.alarmPlayers->playingCount(), 0);
    }

    // Being addressed to someone else outweighs a valid countdown, so the push neither appears nor
    // sounds.
    void foregroundCountdownForAnotherRiderIsHiddenAndSilent()
    {
        signIn();
        QVariantMap push = addressed(Recipient::Other);
        push.insert(QStringLiteral("type"), QStringLiteral("safety_countdown"));
        push.insert(QStringLiteral("incidentId"), incident);
        push.insert(QStringLiteral("dispatchAt"), QString::number(m_platform.clock->nowMs() + 30'000));

        QCOMPARE(present(push), QList<Options>{Options()});
        QCOMPARE(m_platform.alarmPlayers->playingCount(), 0);
    }

    // The fields are tried in a fixed order: incident, short, post, conversation with its sender,
    // then author. An incident, short or sender of the wrong type counts as missing and the search
    // goes on, whereas an incident or short given as text but not valid ends the search with
    // nothing opened. Empty expectations mean that nothing of that sort opens.
    void tap_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QString>("openedIncident");
        QTest::addColumn<QString>("linkKind");
        QTest::addColumn<QString>("linkId");

        const QString none;
        const QString sender = QStringLiteral("senderUid1");
        const QString author = QStringLiteral("authorUid1");
        QTest::newRow("incident before short") << QVariantMap{{QStringLiteral("incidentId"), incident},
                                                              {QStringLiteral("shortId"), QStringLiteral("s1")}}
                                               << incident << none << none;
        // The valid short id must not serve as a fallback here, unlike in the next row, where the
        // incident is a number and is skipped.
        QTest::newRow("invalid incident is final")
            << QVariantMap{{QStringLiteral("incidentId"), QStringLiteral("short")}, {QStringLiteral("shortId"), QStringLiteral("s1")}}
            << none << none << none;
        QTest::newRow("numeric incident counts as missing")
            << QVariantMap{{QStringLiteral("incidentId"), 1234567890123LL}, {QStringLiteral("shortId"), QStringLiteral("s1")}}
            << none << QStringLiteral("video") << QStringLiteral("s1");
        QTest::newRow("short before post")
            << QVariantMap{{QStringLiteral("shortId"), QStringLiteral("s1")}, {QStringLiteral("postId"), QStringLiteral("p1")}}
            << none << QStringLiteral("video") << QStringLiteral("s1");
        // The post and the author would both open on their own, so an empty result proves that the
        // refused short id stopped the search.
        QTest::newRow("short with a slash is final")
            << QVariantMap{{QStringLiteral("shortId"), QStringLiteral("s/1")},
                           {QStringLiteral("postId"), QStringLiteral("p1")},
                           {QStringLiteral("authorUid"), author}}
            << none << none << none;
        QTest::newRow("post") << QVariantMap{{QStringLiteral("postId"), QStringLiteral("p1")}, {QStringLiteral("authorUid"), author}}
                              << none << QStringLiteral("post") << QStringLiteral("p1");
        // The link carries the sender's uid, not the conversation id, and the sender goes before
        // the author.
        QTest::newRow("chat opens the sender")
            << QVariantMap{{QStringLiteral("conversationId"), QStringLiteral("c1")},
                           {QStringLiteral("senderUid"), sender},
                           {QStringLiteral("authorUid"), author}}
            << none << QStringLiteral("chat") << sender;
        // The conversation only has to be present: its value is not used for the link, so the
        // number 7 will do.
        QTest::newRow("conversation of any kind")
            << QVariantMap{{QStringLiteral("conversationId"), 7}, {QStringLiteral("senderUid"), sender}} << none
            << QStringLiteral("chat") << sender;
        QTest::newRow("conversation without sender opens the author")
            << QVariantMap{{QStringLiteral("conversationId"), QStringLiteral("c1")}, {QStringLiteral("authorUid"), author}}
            << none << QStringLiteral("profile") << author;
        QTest::newRow("numeric sender opens the author")
            << QVariantMap{{QStringLiteral("conversationId"), QStringLiteral("c1")},
                           {QStringLiteral("senderUid"), 5},
                           {QStringLiteral("authorUid"), author}}
            << none << QStringLiteral("profile") << author;
        // A sender counts only together with a conversation, and alone it is not treated like an
        // author.
        QTest::newRow("sender without conversation")
            << QVariantMap{{QStringLiteral("senderUid"), sender}} << none << none << none;
        QTest::newRow("author") << QVariantMap{{QStringLiteral("authorUid"), author}} << none << QStringLiteral("profile")
                                << author;
        QTest::newRow("nothing to open") << QVariantMap{{QStringLiteral("type"), QStringLiteral("news")}} << none << none
                                         << none;
    }

    void tap()
    {
        QFETCH(QVariantMap, fields);
        QFETCH(QString, openedIncident);
        QFETCH(QString, linkKind);
        QFETCH(QString, linkId);
        signIn();
        QVariantMap push = addressed(Recipient::Me);
        push.insert(fields);

        // The handler must run exactly once in every row, including those in which nothing opens.
        QCOMPARE(tapOn(QStringLiteral("remote-push"), push), 1);

        QCOMPARE(receivedRouter().incidentId(), openedIncident);
        const ContentLinkRouter &links = ContentLinkRouter::shared();
        // Expecting 0 or 1 in every row relies on the link router starting afresh with the
        // platform that is installed for each row.
        QCOMPARE(links.request(), linkKind.isEmpty() ? 0 : 1);
        QCOMPARE(links.kind(), linkKind);
        QCOMPARE(links.id(), linkId);
        // An incident received by push goes to the router for received incidents and must not
        // raise the request meant for the rider's own alert.
        QCOMPARE(SafetyNotificationRouter::shared().request(), 0);
    }

    // Taps follow the strict rule of the background path: a push that names nobody opens its
    // content only while nobody is signed in.
    void tapAddressing_data()
    {
        QTest::addColumn<Recipient>("recipient");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("opens");

        QTest::newRow("for me") << Recipient::Me << true << true;
        QTest::newRow("for another rider") << Recipient::Other << true << false;
        QTest::newRow("for a rider, signed out") << Recipient::Me << false << false;
        QTest::newRow("naming nobody, signed in") << Recipient::None << true << false;
        QTest::newRow("naming nobody, signed out") << Recipient::None << false << true;
    }

    void tapAddressing()
    {
        QFETCH(Recipient, recipient);
        QFETCH(bool, signedIn);
        QFETCH(bool, opens);
        if (signedIn)
            signIn();
        QVariantMap push = addressed(recipient);
        push.insert(QStringLiteral("postId"), QStringLiteral("p1"));

        // A tap that may not open anything is still completed once; only the link count below
        // tells the rows apart.
        QCOMPARE(tapOn(QStringLiteral("remote-push"), push), 1);

        QCOMPARE(ContentLinkRouter::shared().request(), opens ? 1 : 0);
    }

    // Both identifiers are tested signed out, signed in and with another rider named, since
    // neither sign-in nor recipient may hold back a tap on the own alert.
    void tapOnOwnAlertRaisesSafetyRequest_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<Recipient>("recipient");

        // The own alert's notice, and the one saying that a kept own alert could not be read back.
        for (const QString &identifier :
             {QStringLiteral("quillmere-safety-alert"), QStringLiteral("quillmere-kept-alert-unreadable")}) {
            QTest::addRow("%s, signed out", qPrintable(identifier)) << identifier << false << Recipient::None;
            QTest::addRow("%s, signed in", qPrintable(identifier)) << identifier << true << Recipient::None;
            QTest::addRow("%s, naming another rider", qPrintable(identifier)) << identifier << true << Recipient::Other;
        }
    }

    void tapOnOwnAlertRaisesSafetyRequest()
    {
        QFETCH(QString, identifier);
        QFETCH(bool, signedIn);
        QFETCH(Recipient, recipient);
        if (signedIn)
            signIn();
        QVariantMap push = addressed(recipient);
        // An ordinary tap with this field would open the post, so the absence of a link below is
        // not due to a push with nothing to open.
        push.insert(QStringLiteral("postId"), QStringLiteral("p1"));

        QCOMPARE(tapOn(identifier, push), 1);
        // The request is a growing count, not a flag: the second tap on the same notice must raise
        // it again, from 1 to 2.
        QCOMPARE(tapOn(identifier, push), 1);

        QCOMPARE(SafetyNotificationRouter::shared().request(), 2);
        // The own alert's notification never opens content, whatever it carries.
        QCOMPARE(ContentLinkRouter::shared().request(), 0);
    }

private:
    // Creates an account on the test platform, waits for the task and keeps the uid. It has to run
    // before a push for the signed-in rider is built, or that push gets the fallback uid.
    void signIn()
    {
        m_uid = awaitTask(m_platform.auth->createAccount(QStringLiteral("rider@example.com"), QStringLiteral("secret-123"))).uid;
    }

    // Gives only the recipient field, or an empty map when nobody is named; the caller adds the
    // rest.
    QVariantMap addressed(Recipient recipient) const
    {
        switch (recipient) {
        case Recipient::None:
            return {};
        case Recipient::Me:
            // While signed out there is no uid to use, so a fixed one stands in. An empty text
            // would blur the difference between naming a rider and naming nobody.
            return {{QStringLiteral("recipientUid"), m_uid.isEmpty() ? QStringLiteral("riderWhoSignedOut") : m_uid}};
        case Recipient::Other:
            return {{QStringLiteral("recipientUid"), otherRider}};
        }
        return {};
    }

    // Returns the options from each run of the handler, so one list shows both the answer and how
    // often it came. The handler has to run before the delegate's call returns, because it writes
    // to a list local to this method.
    static QList<Options> present(const QVariantMap &push)
    {
        QList<Options> results;
        AppDelegate().willPresentNotification(push, [&](Options options) { results.append(options); });
        return results;
    }

    // How often the completion handler ran.
    static int tapOn(const QString &identifier, const QVariantMap &push)
    {
        int completions = 0;
        AppDelegate().didReceiveNotificationResponse(identifier, push, [&] { ++completions; });
        return completions;
    }

    // The router belongs to the current platform, so it may be asked for only between init and
    // cleanup, and a reference to it must not be kept for the next test.
    static ReceivedSafetyRouter &receivedRouter() { return Platform::current().shared<ReceivedSafetyRouter>(); }

    TestPlatform m_platform;
    QString m_uid;
};

QUILLMERE_TEST_GUILESS_MAIN(AppDelegateRoutingTest)
#include "AppDelegateRoutingTest.moc"
