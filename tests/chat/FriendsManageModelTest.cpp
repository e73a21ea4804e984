/*
 * Checks the model behind the friends card: loading its three lists, naming its rows and running a
 * change as one busy phase made of a call and a reload. The tests script "listFriends" and the
 * change functions, then compare the model's lists, message and busy flag with the calls the fake
 * backend recorded. Loads are awaited directly, whereas the button methods start work that the
 * test follows by waiting for busy to drop. A handler that looks at the model during the call
 * shows what the rider would see at that moment.
 */
#include "TestRunner.h"

#include "friends/FriendsManageModel.h"

#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Builds a "listFriends" answer with at most one person per list. An empty uid gives an empty
// list, and "ina" gets the username "ina_rides".
QVariantMap manageOverview(const QString &incoming, const QString &friendUid, const QString &outgoing)
{
    const auto listOf = [](const QString &uid) {
        return uid.isEmpty() ? QVariantList() : QVariantList{QVariantMap{{"uid", uid}, {"username", uid + "_rides"}}};
    };
    return {{"incoming", listOf(incoming)}, {"friends", listOf(friendUid)}, {"outgoing", listOf(outgoing)}};
}

// The answer is copied into the handler, so another overview takes another call of this helper.
void answerOverview(TestPlatform &p, const QVariant &overview)
{
    p.functions->setHandler("listFriends", LocalFunctions::PlainHandler([overview](const QVariantMap &, const CallContext &) {
                                return overview;
                            }));
}

void refuseOverview(TestPlatform &p)
{
    // The explicit QVariant return type is needed because a body that only throws would otherwise
    // be deduced as returning void.
    p.functions->setHandler("listFriends", LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) -> QVariant {
                                throw refuse(BackendCode::Unavailable, "Liste nicht erreichbar.");
                            }));
}

// Reduces the rows to their uids in list order, so a comparison checks both membership and order.
QStringList uidsOf(const QVariantList &rows)
{
    QStringList uids;
    for (const QVariant &row : rows)
        uids.append(row.toMap().value("uid").toString());
    return uids;
}

} // namespace

class FriendsManageModelTest : public QObject
{
    Q_OBJECT

    TestPlatform p;

private Q_SLOTS:
    void init()
    {
        p = TestPlatform::install();
        // Gives both change functions a plain success answer for tests that do not set their own.
        for (const QString name : {"respondFriendRequest", "removeFriend"}) {
            p.functions->setHandler(name, LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                        return QVariant(QVariantMap{{"status", "NONE"}});
                                    }));
        }
    }
    void cleanup() { Platform::uninstall(); }

    void aFailedLoadShowsItsMessageUntilTheNextChange()
    {
        FriendsManageModel model;
        // Nothing has been loaded yet, and a model without rows counts as empty.
        QVERIFY(model.empty());
        refuseOverview(p);
        // The refusal does not come out of the awaited task; the model catches it and shows its
        // text.
        awaitTask(model.loadOverview());
        QCOMPARE(model.message(), QStringLiteral("Liste nicht erreichbar."));
        QVERIFY(model.empty());

        // A later successful load shows the lists and keeps the old failure text.
        answerOverview(p, manageOverview("ina", "finn", "olga"));
        awaitTask(model.loadOverview());
        QCOMPARE(uidsOf(model.incoming()), QStringList{"ina"});
        QCOMPARE(uidsOf(model.friends()), QStringList{"finn"});
        QCOMPARE(uidsOf(model.outgoing()), QStringList{"olga"});
        QCOMPARE(model.message(), QStringLiteral("Liste nicht erreichbar."));

        // The next change clears it as it starts.
        QString messageDuringCall = "unset";
        // The handler refers to locals of this test, which is sound only because the test waits
        // for the change to finish before they go out of scope.
        p.functions->setHandler("respondFriendRequest", LocalFunctions::PlainHandler([&](const QVariantMap &, const CallContext &) {
                                    messageDuringCall = model.message();
                                    return QVariant(QVariantMap{{"status", "FRIENDS"}});
                                }));
        model.accept("ina");
        // The change runs on after accept() returns, so this keeps the event loop going until the
        // model is idle.
        QTRY_VERIFY(!model.busy());
        QCOMPARE(messageDuringCall, QString());
    }

    void rowsNameTheRiderByDisplayNameOrUsername()
    {
        // The three rows cover the fallback in order: a display name wins over the username, a
        // username stands in for a missing display name, and with neither the name is an empty
        // text.
        answerOverview(p, QVariantMap{{"friends", QVariantList{QVariantMap{{"uid", "a"}, {"username", "anna"}, {"displayName", "Anna K."}},
                                                                QVariantMap{{"uid", "b"}, {"username", "ben"}},
                                                                QVariantMap{{"uid", "c"}}}}});
        FriendsManageModel model;
        awaitTask(model.loadOverview());
        const QVariantList rows = model.friends();
        QCOMPARE(rows.at(0).toMap().value("name").toString(), QStringLiteral("Anna K."));
        QCOMPARE(rows.at(1).toMap().value("name").toString(), QStringLiteral("ben"));
        QCOMPARE(rows.at(2).toMap().value("name").toString(), QString());
        QCOMPARE(rows.at(2).toMap().value("username").toString(), QString());
        // A row without a name still counts as content.
        QVERIFY(!model.empty());
    }

    // Each button: busy at once with the message cleared, the call, then a reload only after a
    // successful call; a failure's text stays and the lists stay as they were.
    void aChangeRunsItsCallThenReloads_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QVariantMap>("sent");
        QTest::addColumn<bool>("callFails");
        QTest::addColumn<bool>("reloadFails");

        const QVariantMap accept{{"uid", "ina"}, {"accept", true}};
        const QVariantMap decline{{"uid", "ina"}, {"accept", false}};
        const QVariantMap finn{{"uid", "finn"}};
        const QVariantMap olga{{"uid", "olga"}};
        // Three outcomes for four buttons give twelve rows. Both failing together is left out
        // because no reload follows a failed call.
        for (const bool callFails : {false, true}) {
            for (const bool reloadFails : {false, true}) {
                if (callFails && reloadFails)
                    continue;
                const QByteArray how = callFails ? " whose call fails" : reloadFails ? " whose reload fails" : " that succeeds";
                QTest::newRow(("accept" + how).constData()) << "accept" << "respondFriendRequest" << accept << callFails << reloadFails;
                QTest::newRow(("decline" + how).constData()) << "decline" << "respondFriendRequest" << decline << callFails << reloadFails;
                // Removing a friend and withdrawing a request use the same function and differ
                // only in the uid, "finn" against "olga".
                QTest::newRow(("remove" + how).constData()) << "remove" << "removeFriend" << finn << callFails << reloadFails;
                QTest::newRow(("withdraw" + how).constData()) << "withdraw" << "removeFriend" << olga << callFails << reloadFails;
            }
        }
    }

    void aChangeRunsItsCallThenReloads()
    {
        QFETCH(QString, action);
        QFETCH(QString, function);
        QFETCH(QVariantMap, sent);
        QFETCH(bool, callFails);
        QFETCH(bool, reloadFails);

        answerOverview(p, manageOverview("ina", "finn", "olga"));
        FriendsManageModel model;
        awaitTask(model.loadOverview());
        // The spy starts after the first load, so it counts only the changes caused by the button.
        QSignalSpy busy(&model, &FriendsManageModel::busyChanged);
        // The next overview is prepared before the button is pressed, because the model reloads by
        // itself as soon as the call succeeds. In the new lists "ina" has moved from incoming to
        // friends.
        if (reloadFails)
            refuseOverview(p);
        else
            answerOverview(p, manageOverview(QString(), "ina", QString()));
        // The failure hits the next call, which is the change itself as long as nothing else is
        // called in between.
        if (callFails)
            p.functions->failNext(BackendCode::PermissionDenied);
        // Forgets the first load, so the first recorded call below is the change and a
        // "listFriends" call can only be the reload.
        p.functions->clearCalls();
        // The card is disabled from before the call until after the reload.
        bool busyDuringCall = false;
        p.functions->setHandler(function, LocalFunctions::PlainHandler([&](const QVariantMap &, const CallContext &) {
                                    busyDuringCall = model.busy();
                                    return QVariant(QVariantMap{{"status", "NONE"}});
                                }));

        // Calls the method by the name in the data row, so one test body serves all four buttons.
        QMetaObject::invokeMethod(&model, action.toUtf8().constData(), Q_ARG(QString, sent.value("uid").toString()));
        QTRY_VERIFY(!model.busy());
        // One signal for becoming busy and one for becoming idle: the call and the reload form a
        // single phase without a gap.
        QCOMPARE(busy.count(), 2);
        // A call made to fail does not reach the handler, so the flag keeps its initial false in
        // those rows.
        QCOMPARE(busyDuringCall, !callFails);

        QCOMPARE(p.functions->calls().first().name, function);
        QCOMPARE(p.functions->calls().first().data, sent);
        if (function == QLatin1String("respondFriendRequest"))
            QCOMPARE(p.functions->calls().first().data.value("accept").typeId(), int(QMetaType::Bool));
        // A reload that fails is still recorded, so only a failed change leaves the count at 0.
        QCOMPARE(p.functions->callsTo("listFriends").size(), callFails ? 0 : 1);
        QCOMPARE(model.message().isEmpty(), !callFails && !reloadFails);
        const bool reloaded = !callFails && !reloadFails;
        // After either failure the lists are those of the first load, with "finn" as friend and
        // "ina" still waiting.
        QCOMPARE(uidsOf(model.friends()), reloaded ? QStringList{"ina"} : QStringList{"finn"});
        QCOMPARE(uidsOf(model.incoming()), reloaded ? QStringList() : QStringList{"ina"});
    }
};

QUILLMERE_TEST_GUILESS_MAIN(FriendsManageModelTest)
#include "FriendsManageModelTest.moc"
