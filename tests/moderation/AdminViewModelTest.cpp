// The console state: the report queue and its resolution, the user search under late answers, and
// the three toggles with their toasts.
#include "SlowQueryPlatform.h"
#include "TestRunner.h"

#include "console/AdminViewModel.h"

#include "Platform.h"

#include "backend/BackendError.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalFunctions.h"
#include "testing/FakeDeviceLocale.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds a raw queue entry as the server function would answer it, not an AdminContentReport, so
// the tests also run the view model's own conversion. With the default type, a test that cares
// about ids alone can leave the type out.
QVariantMap entry(const QString &id, const QString &type = QStringLiteral("post"))
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("targetType"), type}};
}

// Reduces the queue to its ids in list order. One QCOMPARE then checks order, length and
// duplicates together, and a failure prints strings instead of structs.
QStringList idsOf(const QList<AdminContentReport> &reports)
{
    QStringList ids;
    for (const AdminContentReport &report : reports)
        ids.append(report.id);
    return ids;
}

// Gives the usernames as listed, in their stored spelling. The case matters to the search tests,
// whose expected order depends on it.
QStringList namesOf(const QList<User> &users)
{
    QStringList names;
    for (const User &user : users)
        names.append(user.username);
    return names;
}

} // namespace

class AdminViewModelTest : public QObject
{
    Q_OBJECT

private:
    // Replaced by a fresh platform in init(). Its `local` database takes the direct writes and
    // injected failures, while `database` is where the tests queue query delays.
    SlowQueryPlatform p;

    // The handler captures `entries` by value, because it runs later, after the caller's temporary
    // list is gone. Each following load gets the same answer until another handler or failNext()
    // steps in.
    void answerReports(const QVariantList &entries)
    {
        p.functions->setHandler(QStringLiteral("getOpenContentReports"),
                                LocalFunctions::PlainHandler([entries](const QVariantMap &, const CallContext &) {
                                    return QVariant(QVariantMap{{QStringLiteral("reports"), entries}});
                                }));
    }

    // Accepts the call without storing anything. After such a toggle, a changed flag in the list
    // therefore comes from the view model itself and not from a record the server wrote.
    void acceptAll(const QString &function)
    {
        p.functions->setHandler(function, LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                    return QVariant(QVariantMap{{QStringLiteral("ok"), true}});
                                }));
    }

    // Writes the record straight to the local database. `fields` is taken by value, so the two
    // name keys go into a copy; they replace any equal keys the caller passed. The lower-case name
    // is stored too, so a search for "max" can find "Max".
    void storeUser(const QString &uid, const QString &username, QVariantMap fields = {})
    {
        fields.insert(QStringLiteral("username"), username);
        fields.insert(QStringLiteral("usernameLower"), username.toLower());
        awaitTask(p.local->set(DocumentPath(QStringLiteral("users"), uid), fields));
    }

    // Looks the rider up again by uid on each call, because a toggle or search may have changed
    // the list since. A uid that is not listed gives a default User, whose uid is empty.
    User listed(AdminViewModel &vm, const QString &uid)
    {
        for (const User &user : vm.users()) {
            if (user.uid == uid)
                return user;
        }
        return {};
    }

private Q_SLOTS:
    // QtTest runs this before each test function and before each data row, so handlers, queued
    // failures, delays and stored riders from one row cannot reach the next.
    void init() { p = SlowQueryPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    // Sends three entries: "b", one without an id, and "a". The result "b", "a" shows two rules at
    // once: the entry without an id is dropped, and the rest is not sorted.
    void loadKeepsTheServersOrder()
    {
        answerReports({entry(QStringLiteral("b")), QVariantMap{{QStringLiteral("targetType"), QStringLiteral("post")}},
                       entry(QStringLiteral("a"), QStringLiteral("profile"))});
        AdminViewModel vm;
        awaitTask(vm.loadReports());
        QCOMPARE(idsOf(vm.reports()), (QStringList{"b", "a"}));
        QCOMPARE(vm.reports().at(1).type, QStringLiteral("profile"));
        QVERIFY(vm.toast().isEmpty());
        // A load asks for the queue with an empty request; comparing the whole map would catch any
        // added parameter.
        QCOMPARE(p.functions->callsTo(QStringLiteral("getOpenContentReports")).first().data, QVariantMap());
    }

    // Fills the queue with one good load, then fails the next one. The handler is still installed
    // and would answer "a" again, so the toast proves that the second load did fail, and the
    // remaining "a" comes from the first.
    void failedLoadKeepsTheQueue()
    {
        answerReports({entry(QStringLiteral("a"))});
        AdminViewModel vm;
        awaitTask(vm.loadReports());
        p.functions->failNext(BackendCode::Unavailable);
        awaitTask(vm.loadReports());
        QCOMPARE(idsOf(vm.reports()), QStringList{"a"});
        QVERIFY2(vm.toast().startsWith(QStringLiteral("Meldungen konnten nicht geladen werden: ")), qPrintable(vm.toast()));
    }

    // The queue holds "a", "b", "a". Resolving the first entry must leave just "b", so rows are
    // removed by id and not by position; removing one row would leave "b", "a".
    void resolvingRemovesEveryCopy()
    {
        answerReports({entry(QStringLiteral("a")), entry(QStringLiteral("b")), entry(QStringLiteral("a"))});
        acceptAll(QStringLiteral("resolveContentReport"));
        AdminViewModel vm;
        awaitTask(vm.loadReports());
        // A spy counts from its creation on, so it has to exist before resolve() starts.
        QSignalSpy finished(&vm, &AdminViewModel::resolutionFinished);
        awaitTask(vm.resolve(vm.reports().first(), QStringLiteral("hide")));

        QCOMPARE(idsOf(vm.reports()), QStringList{"b"});
        QCOMPARE(vm.toast(), QStringLiteral("Meldung bearbeitet."));
        QCOMPARE(finished.count(), 1);
        // The request holds the report's id and the action and nothing else, since the whole map
        // is compared.
        const RecordedCall call = p.functions->callsTo(QStringLiteral("resolveContentReport")).first();
        QCOMPARE(call.data, (QVariantMap{{QStringLiteral("reportId"), QStringLiteral("a")},
                                         {QStringLiteral("action"), QStringLiteral("hide")}}));
    }

    // A refused resolution leaves the queue alone and puts the reason in the toast. Just the
    // prefix is compared, because the text after it depends on the error.
    void failedResolutionKeepsTheReport()
    {
        answerReports({entry(QStringLiteral("a"))});
        AdminViewModel vm;
        awaitTask(vm.loadReports());
        QSignalSpy finished(&vm, &AdminViewModel::resolutionFinished);
        p.functions->failNext(BackendCode::PermissionDenied);
        awaitTask(vm.resolve(vm.reports().first(), QStringLiteral("ban")));
        QCOMPARE(idsOf(vm.reports()), QStringList{"a"});
        QVERIFY2(vm.toast().startsWith(QStringLiteral("Bearbeitung fehlgeschlagen: ")), qPrintable(vm.toast()));
        // The detail screen closes after a failed resolution too.
        QCOMPARE(finished.count(), 1);
    }

    // Each row gives the typed text and the names it should list, in order. The riders are Max,
    // maxi and Zoe, so "ma" has to match without regard to case.
    void searchTrimsSpacesAndTabsOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("spaces and tabs") << " \tma \t" << QStringList{"Max", "maxi"};
        // The order follows the username with capitals first: "Z" sorts before "m", which puts Zoe
        // ahead of maxi. Sorting by the lower-case name would give Max, maxi, Zoe.
        QTest::newRow("only spaces lists everyone") << "   " << QStringList{"Max", "Zoe", "maxi"};
        // A trim of all white space would turn this into "ma" and find two riders. With the line
        // break kept, no username matches.
        QTest::newRow("a line break stays") << "ma\n" << QStringList{};
    }

    void searchTrimsSpacesAndTabsOnly()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        storeUser(QStringLiteral("a"), QStringLiteral("Max"));
        storeUser(QStringLiteral("b"), QStringLiteral("maxi"));
        storeUser(QStringLiteral("c"), QStringLiteral("Zoe"));
        AdminViewModel vm;
        awaitTask(vm.search(text));
        QCOMPARE(namesOf(vm.users()), found);
        QVERIFY(!vm.isLoading());
    }

    // Two searches overlap and the older one answers last. The delays go to the queries in the
    // order they start: "m" gets 300 and "ma" gets 100. At 100 the list becomes Max; at 300 the
    // answer for "m", which would add Mia, must be ignored.
    void onlyTheLatestSearchCounts()
    {
        storeUser(QStringLiteral("a"), QStringLiteral("Max"));
        storeUser(QStringLiteral("b"), QStringLiteral("Mia"));
        AdminViewModel vm;
        // "m" answers after "ma" has already answered.
        p.database->queueQueryDelays({300, 100});
        // TaskProbe lets the test ask whether a task is done without waiting for it. Both searches
        // must be in flight together, so neither may be awaited here.
        TaskProbe<void> first(vm.search(QStringLiteral("m")));
        TaskProbe<void> second(vm.search(QStringLiteral("ma")));
        QVERIFY(vm.isLoading());

        p.clock->advance(100);
        QVERIFY(second.isDone());
        QCOMPARE(namesOf(vm.users()), QStringList{"Max"});
        QVERIFY(!vm.isLoading());

        // Created after the newer answer has arrived, so the two spies see just what the late one
        // causes. Comparing the list alone would miss a needless signal.
        QSignalSpy usersChanged(&vm, &AdminViewModel::usersChanged);
        QSignalSpy loadingChanged(&vm, &AdminViewModel::isLoadingChanged);
        // Brings the clock to 300, when the query for "m" answers. Its task still finishes
        // normally, although its result is thrown away.
        p.clock->advance(200);
        QVERIFY(first.isDone());
        QCOMPARE(namesOf(vm.users()), QStringList{"Max"});
        QCOMPARE(usersChanged.count(), 0);
        QCOMPARE(loadingChanged.count(), 0);
    }

    // The reverse order: "m" answers at 100 and would find Max, but "mx" has already replaced it,
    // so the list stays empty and loading stays on. At 300 "mx" answers with nobody, and that ends
    // the loading state.
    void olderSearchFinishingFirstKeepsTheSpinner()
    {
        storeUser(QStringLiteral("a"), QStringLiteral("Max"));
        AdminViewModel vm;
        p.database->queueQueryDelays({100, 300});
        TaskProbe<void> first(vm.search(QStringLiteral("m")));
        TaskProbe<void> second(vm.search(QStringLiteral("mx")));
        p.clock->advance(100);
        // The older answer is dropped and the newer search still runs.
        QVERIFY(vm.users().isEmpty());
        QVERIFY(vm.isLoading());
        p.clock->advance(200);
        QVERIFY(vm.users().isEmpty());
        QVERIFY(!vm.isLoading());
    }

    void staleSearchFailureShowsNothing()
    {
        storeUser(QStringLiteral("a"), QStringLiteral("Max"));
        AdminViewModel vm;
        p.local->injectFailure(DatabaseOperation::Read, QStringLiteral("users"), BackendCode::Unavailable);
        // "m" is due at 200 and "ma" at 100, so the newer search is the first to meet the injected
        // failure.
        p.database->queueQueryDelays({200, 100});
        TaskProbe<void> first(vm.search(QStringLiteral("m")));
        TaskProbe<void> second(vm.search(QStringLiteral("ma")));
        p.clock->advance(100);
        // The first read to reach the database is the newer one; it fails and says so.
        QVERIFY(vm.toast().startsWith(QStringLiteral("Suche fehlgeschlagen: ")));
        // Clears the newer search's message, so that a toast set by the older search at 200 would
        // be noticed.
        vm.setToast({});
        p.clock->advance(100);
        QCOMPARE(namesOf(vm.users()), QStringList{});
        QVERIFY(vm.toast().isEmpty());
    }

    // `before` is the stored flag, and the toast names the change away from it: false gives the
    // tick, true removes it. The two toast columns differ for the moderator rows alone; the tick
    // and ban messages stay German with English set.
    void toggles_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("before");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("english");

        QTest::newRow("give tick") << "tick" << false << "Häkchen vergeben." << "Häkchen vergeben.";
        QTest::newRow("remove tick") << "tick" << true << "Häkchen entzogen." << "Häkchen entzogen.";
        QTest::newRow("ban") << "ban" << false << "Nutzer gesperrt." << "Nutzer gesperrt.";
        QTest::newRow("lift ban") << "ban" << true << "Sperre aufgehoben." << "Sperre aufgehoben.";
        QTest::newRow("appoint") << "moderator" << false << "Zum Moderator ernannt." << "Appointed as moderator.";
        QTest::newRow("remove moderator") << "moderator" << true << "Moderator-Rolle entzogen." << "Moderator role removed.";
    }

    void toggles()
    {
        QFETCH(QString, which);
        QFETCH(bool, before);
        QFETCH(QString, toast);
        QFETCH(QString, english);
        acceptAll(QStringLiteral("setModerator"));
        const QString field = which == QStringLiteral("tick") ? QStringLiteral("isVerified")
                              : which == QStringLiteral("ban") ? QStringLiteral("isBanned")
                                                              : QStringLiteral("isModerator");
        // Stores the flag under test with its starting value. The other two flags are left out of
        // the record.
        storeUser(QStringLiteral("u1"), QStringLiteral("Max"), {{field, before}});
        // Each pass uses a new view model, created after the language is set, and ends by writing
        // the flag back, so both languages start from the same record.
        for (const QString &language : {QStringLiteral("de"), QStringLiteral("en")}) {
            p.locale->setIdentifier(language);
            AdminViewModel vm;
            awaitTask(vm.search(QStringLiteral("max")));
            // This copy keeps the state from before the toggle; it is passed to the toggle and
            // later gives the role to compare with.
            const User user = listed(vm, QStringLiteral("u1"));
            if (which == QStringLiteral("tick"))
                awaitTask(vm.toggleVerified(user));
            else if (which == QStringLiteral("ban"))
                awaitTask(vm.toggleBanned(user));
            else
                awaitTask(vm.toggleModerator(user));
            QCOMPARE(vm.toast(), language == QStringLiteral("de") ? toast : english);
            const User after = listed(vm, QStringLiteral("u1"));
            QCOMPARE(which == QStringLiteral("tick") ? after.isVerified
                     : which == QStringLiteral("ban") ? after.isBanned
                                                     : after.isModerator,
                     !before);
            // The role itself stays as it was listed.
            QCOMPARE(after.role, user.role);
            // Back to the stored state for the next language.
            awaitTask(p.local->update(DocumentPath(QStringLiteral("users"), QStringLiteral("u1")), {{field, before}}));
        }
        if (which == QStringLiteral("moderator")) {
            // The request carries the wanted state, not a flip command: a rider with `before`
            // false is sent with "enabled" true. The first call stands for both, since the record
            // is reset between the passes.
            const RecordedCall call = p.functions->callsTo(QStringLiteral("setModerator")).first();
            QCOMPARE(call.data, (QVariantMap{{QStringLiteral("uid"), QStringLiteral("u1")},
                                             {QStringLiteral("enabled"), !before}}));
        }
    }

    // The console's list keeps its place: a toggle changes the one row of its rider, and a search
    // that finds the same riders again changes no row; only other riders replace the rows.
    void theListChangesOnlyTheRowsThatDiffer()
    {
        acceptAll(QStringLiteral("setModerator"));
        storeUser(QStringLiteral("u1"), QStringLiteral("Ada"));
        storeUser(QStringLiteral("u2"), QStringLiteral("Max"));
        storeUser(QStringLiteral("u3"), QStringLiteral("Zoe"));
        AdminViewModel vm;
        AdminUserListModel &rows = *vm.userList();
        // The tester watches the model's signals and structure during the whole test and reports a
        // broken model contract as a test failure.
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        awaitTask(vm.search(QString()));
        QCOMPARE(rows.rowCount(), 3);
        // Both spies start after the first search, so filling the list with Ada, Max and Zoe in
        // rows 0 to 2 is not counted.
        QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&rows, &QAbstractItemModel::dataChanged);

        // The rider is looked up anew for each toggle, so each call gets the row as the previous
        // toggle left it.
        awaitTask(vm.toggleVerified(listed(vm, QStringLiteral("u2"))));
        awaitTask(vm.toggleModerator(listed(vm, QStringLiteral("u2"))));
        awaitTask(vm.toggleBanned(listed(vm, QStringLiteral("u2"))));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changes.count(), 3);
        // as_const keeps the loop from detaching the spy's list. Arguments 0 and 1 are the first
        // and last changed index; both in row 1 means that the signal covers Max's row alone.
        for (const QList<QVariant> &change : std::as_const(changes)) {
            QCOMPARE(change.at(0).toModelIndex().row(), 1);
            QCOMPARE(change.at(1).toModelIndex().row(), 1);
        }
        const QVariantMap max = rows.data(rows.index(1), AdminUserListModel::UserRole).toMap();
        QCOMPARE(max.value(QStringLiteral("uid")), QVariant(QStringLiteral("u2")));
        QCOMPARE(max.value(QStringLiteral("isVerified")), QVariant(true));
        QCOMPARE(max.value(QStringLiteral("isModerator")), QVariant(true));
        QCOMPARE(max.value(QStringLiteral("isBanned")), QVariant(true));

        // The screen searches again when it comes back: the same riders, one of them changed meanwhile.
        // (The moderator role is the server function's to store; here it answers without storing.)
        awaitTask(p.local->update(DocumentPath(QStringLiteral("users"), QStringLiteral("u2")), {{QStringLiteral("isModerator"), true}}));
        // With u2's role stored as well, Max's record equals the row already listed, so the next
        // search differs in Zoe's tick alone. Without that write, row 1 would differ too.
        awaitTask(p.local->update(DocumentPath(QStringLiteral("users"), QStringLiteral("u3")), {{QStringLiteral("isVerified"), true}}));
        changes.clear();
        awaitTask(vm.search(QString()));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 2);

        // "m" finds Max alone, a different set of riders, and that is the case in which the model
        // resets.
        awaitTask(vm.search(QStringLiteral("m")));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(namesOf(vm.users()), QStringList{"Max"});
    }

    void failedTogglesKeepTheList()
    {
        storeUser(QStringLiteral("u1"), QStringLiteral("Max"));
        AdminViewModel vm;
        awaitTask(vm.search(QStringLiteral("max")));
        const User user = listed(vm, QStringLiteral("u1"));

        p.functions->failNext(BackendCode::PermissionDenied, 1);
        awaitTask(vm.toggleModerator(user));
        QVERIFY(!vm.toast().isEmpty());
        // A refused role change has its own wording, without the general prefix that the failed
        // ban below does get.
        QVERIFY(!vm.toast().startsWith(QStringLiteral("Fehlgeschlagen: ")));
        QVERIFY(!listed(vm, QStringLiteral("u1")).isModerator);

        // The failure is tied to the path users/u1. `user` is still current here, because the
        // refused role change altered nothing.
        p.local->injectFailure(DatabaseOperation::Write, QStringLiteral("users/u1"), BackendCode::Unavailable);
        awaitTask(vm.toggleBanned(user));
        QVERIFY(vm.toast().startsWith(QStringLiteral("Fehlgeschlagen: ")));
        QVERIFY(!listed(vm, QStringLiteral("u1")).isBanned);
    }

    // Giving the tick also writes the author's posts. One of the two posts fails, so the tick must
    // count as not given, and pressing the button again must complete it.
    void partialTickCanBeRetried()
    {
        storeUser(QStringLiteral("u1"), QStringLiteral("Max"));
        for (const QString &id : {QStringLiteral("p1"), QStringLiteral("p2")})
            awaitTask(p.local->set(DocumentPath(QStringLiteral("posts"), id), {{QStringLiteral("authorUid"), QStringLiteral("u1")}}));
        AdminViewModel vm;
        awaitTask(vm.search(QStringLiteral("max")));

        p.local->injectFailure(DatabaseOperation::Write, QStringLiteral("posts/p1"), BackendCode::Unavailable);
        awaitTask(vm.toggleVerified(listed(vm, QStringLiteral("u1"))));
        // Just p1 was made to fail, yet the message counts both posts as not updated.
        QCOMPARE(vm.toast(), QStringLiteral("Fehlgeschlagen: 2 von 2 Beiträgen wurden nicht aktualisiert. Bitte erneut versuchen."));
        // The card still offers to give the tick, so the same button retries.
        QVERIFY(!listed(vm, QStringLiteral("u1")).isVerified);

        awaitTask(vm.toggleVerified(listed(vm, QStringLiteral("u1"))));
        QCOMPARE(vm.toast(), QStringLiteral("Häkchen vergeben."));
        QVERIFY(listed(vm, QStringLiteral("u1")).isVerified);
        // Reads the post whose write failed the first time; the retry must have reached it.
        const QVariantMap post = awaitTask(p.local->getDocument(DocumentPath(QStringLiteral("posts"), QStringLiteral("p1")))).data;
        QCOMPARE(post.value(QStringLiteral("authorIsVerified")), QVariant(true));
    }

    // No search has run, so the list is empty and the User holds just a uid. Its default flag
    // counts as not banned, so the toggle bans. The write and the toast must not depend on a
    // listed row, and no row may be added.
    void toggleOfAnUnlistedRiderStillWrites()
    {
        storeUser(QStringLiteral("u1"), QStringLiteral("Max"));
        AdminViewModel vm;
        User user;
        user.uid = QStringLiteral("u1");
        awaitTask(vm.toggleBanned(user));
        QCOMPARE(vm.toast(), QStringLiteral("Nutzer gesperrt."));
        QVERIFY(vm.users().isEmpty());
        const QVariantMap stored = awaitTask(p.local->getDocument(DocumentPath(QStringLiteral("users"), QStringLiteral("u1")))).data;
        QCOMPARE(stored.value(QStringLiteral("isBanned")), QVariant(true));
    }
};

// The class has Q_OBJECT but sits in a .cpp, so the moc output has to be included below it;
// without that include its meta-object would be undefined at link time.
QUILLMERE_TEST_GUILESS_MAIN(AdminViewModelTest)
#include "AdminViewModelTest.moc"
