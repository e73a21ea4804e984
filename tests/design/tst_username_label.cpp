/*
 * Checks how a username label chooses between the values its caller sets and the fields of a
 * stored user document, and when its verified and green marks show. Caller values count until a
 * snapshot arrives for the uid; from then on usable stored names win, and the marks follow the
 * document alone. Tests with a document usually store it first, then set the uid and wait for the
 * change to be delivered through the event loop. The end of the green mark depends on the test
 * clock, which the tests move by hand, so waiting in real time does not bring it closer.
 */
#include "components/UsernameLabelModel.h"
#include "TestRunner.h"

#include "backend/DocumentDatabase.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

QString labelText(const char *text)
{
    return QString::fromUtf8(text);
}

// One day in milliseconds: 24 * 60 * 60 * 1000.
const qint64 day = 86'400'000;

} // namespace

class UsernameLabelTest : public QObject
{
    Q_OBJECT

private:
    // Replaced by init before each test; the database and clock used below are those of the
    // platform installed last.
    TestPlatform m_platform;

    // Waits until the write itself is done. A listening label may get the change later, which is
    // why tests poll or wait after calling this.
    void store(const QString &uid, const QVariantMap &data)
    {
        awaitTask(m_platform.database->set(DocumentPath(labelText("users"), uid), data));
    }

    void remove(const QString &uid) { awaitTask(m_platform.database->deleteDocument(DocumentPath(labelText("users"), uid))); }

    // A label for `uid` that has received its first snapshot.
    std::unique_ptr<UsernameLabelModel> listeningLabel(const QString &uid, const QString &username = labelText("given"))
    {
        // Callers store the document before they ask for a label, so the first snapshot already
        // carries its fields.
        auto label = std::make_unique<UsernameLabelModel>();
        QSignalSpy display(label.get(), &UsernameLabelModel::displayChanged);
        label->setUsername(username);
        label->setUid(uid);
        // Drops the signals the setters may have caused, so the wait that follows is for the
        // snapshot. If none comes within two seconds the label is still returned, and the
        // comparisons in the calling test have to catch it.
        display.clear();
        if (!display.wait(2000))
            qWarning("no snapshot arrived");
        return label;
    }

private Q_SLOTS:
    void init() { m_platform = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    // Without a uid only the caller's values count.
    void callerValuesDecideWithoutUid_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("showHandle");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("handle"); // empty: no handle line

        QTest::newRow("prefix before username") << labelText("max") << QString() << labelText("@") << false << labelText("@max") << QString();
        QTest::newRow("display name wins") << labelText("max") << labelText("Max M") << labelText("@") << false << labelText("Max M") << QString();
        // A display name of nothing but white space counts as missing, so the name falls back to
        // the username.
        QTest::newRow("blank display name") << labelText("max") << labelText(" \n ") << labelText("") << false << labelText("max") << QString();
        // The handle line gives the username without the prefix: "max", not "@max".
        QTest::newRow("handle below display name") << labelText("max") << labelText("Max M") << labelText("@") << true << labelText("Max M") << labelText("max");
        // "MAX" and "max" differ only in case, so a handle line would repeat the name and is left
        // out.
        QTest::newRow("handle equal but for case") << labelText("max") << labelText("MAX") << labelText("") << true << labelText("MAX") << QString();
        // Asking for the handle drops the prefix even when the username itself serves as the name:
        // "max" here, but "@max" in the first row, where showHandle is false.
        QTest::newRow("handle alone: no prefix") << labelText("max") << QString() << labelText("@") << true << labelText("max") << QString();
        // Unlike the display name, a blank username is neither trimmed nor replaced; the two
        // spaces come back unchanged.
        QTest::newRow("blank username with handle") << labelText("  ") << QString() << labelText("") << true << labelText("  ") << QString();
        QTest::newRow("markup stays text") << labelText("<b>x</b>") << QString() << labelText("") << false << labelText("<b>x</b>") << QString();
    }

    void callerValuesDecideWithoutUid()
    {
        QFETCH(QString, username);
        QFETCH(QString, displayName);
        QFETCH(QString, prefix);
        QFETCH(bool, showHandle);
        QFETCH(QString, name);
        QFETCH(QString, handle);

        UsernameLabelModel label;
        label.setUsername(username);
        label.setDisplayName(displayName);
        label.setPrefix(prefix);
        label.setShowHandle(showHandle);
        QCOMPARE(label.nameText(), name);
        // An empty expected handle stands for no handle line, and handleText must then be empty as
        // well.
        QCOMPARE(label.showsHandleLine(), !handle.isEmpty());
        QCOMPARE(label.handleText(), handle);
        QVERIFY(!label.listening());
    }

    void noUidNeverListens_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::newRow("empty") << QString();
        // A slash would split the id into further path segments, and ".." is not a valid document
        // id in Firestore. Both are treated like an empty uid.
        QTest::newRow("not a path id") << labelText("a/b");
        QTest::newRow("dot dot") << labelText("..");
    }

    void noUidNeverListens()
    {
        QFETCH(QString, uid);
        // This document would turn the name into "stored" if the label cut "a/b" down to its first
        // segment and listened there.
        store(labelText("a"), {{labelText("username"), labelText("stored")}});
        UsernameLabelModel label;
        label.setUsername(labelText("given"));
        label.setIsVerified(true);
        label.setUid(uid);
        QVERIFY(!label.listening());
        // Gives a delivery that should not happen time to arrive before the caller's values are
        // checked.
        QTest::qWait(20);
        QCOMPARE(label.nameText(), labelText("given"));
        QVERIFY(label.showsVerified());
    }

    // What the first snapshot makes of the stored fields, against caller values that differ.
    void snapshotReplacesCallerValues_data()
    {
        QTest::addColumn<QVariantMap>("document"); // empty: no document
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<bool>("green");

        // One day after a fixed instant. The rows using it as a number expect it to lie ahead of
        // the test clock, yet it differs from the end the caller sets.
        const QVariant later = qint64(1767225600000 + day);
        QTest::newRow("display name") << QVariantMap{{labelText("displayName"), labelText("Jana")}, {labelText("username"), labelText("jana")}}
                                      << labelText("Jana") << false << false;
        // The caller's prefix "@" is not applied to a stored username, while the fallback to the
        // caller's username in later rows gives "@given".
        QTest::newRow("only username: shown without prefix") << QVariantMap{{labelText("username"), labelText("jana")}} << labelText("jana")
                                                             << false << false;
        QTest::newRow("spaces as display name") << QVariantMap{{labelText("displayName"), labelText("   ")}, {labelText("username"), labelText("jana")}}
                                                << labelText("jana") << false << false;
        // A single space as stored username still counts as a value, so there is no fallback to
        // the caller's name.
        QTest::newRow("blank username taken as is") << QVariantMap{{labelText("username"), labelText(" ")}} << labelText(" ") << false << false;
        // Numbers are not turned into text. Both fields count as missing and the caller's username
        // returns, prefix included.
        QTest::newRow("name not text") << QVariantMap{{labelText("displayName"), 5}, {labelText("username"), 7}} << labelText("@given") << false
                                       << false;
        QTest::newRow("verified") << QVariantMap{{labelText("isVerified"), true}} << labelText("@given") << true << false;
        // Only a real boolean sets the mark; the number 1 does not count as true.
        QTest::newRow("verified as number") << QVariantMap{{labelText("isVerified"), qint64(1)}} << labelText("@given") << false << false;
        QTest::newRow("green end ahead") << QVariantMap{{labelText("greenBadgeUntilEpochMillis"), later}} << labelText("@given") << false
                                         << true;
        // The end may be stored as an integer or a double, but the same number as text in the next
        // row is not parsed.
        QTest::newRow("green end as double") << QVariantMap{{labelText("greenBadgeUntilEpochMillis"), later.toDouble()}}
                                             << labelText("@given") << false << true;
        QTest::newRow("green end as text") << QVariantMap{{labelText("greenBadgeUntilEpochMillis"), later.toString()}}
                                           << labelText("@given") << false << false;
        // A missing document still yields a snapshot. It clears both marks the caller had set,
        // while the name falls back to the caller's.
        QTest::newRow("no document") << QVariantMap{} << labelText("@given") << false << false;
    }

    void snapshotReplacesCallerValues()
    {
        QFETCH(QVariantMap, document);
        QFETCH(QString, name);
        QFETCH(bool, verified);
        QFETCH(bool, green);

        // An empty map means that nothing is stored, which makes the row differ from one with an
        // empty document.
        if (!document.isEmpty())
            store(labelText("u1"), document);
        UsernameLabelModel label;
        QSignalSpy display(&label, &UsernameLabelModel::displayChanged);
        label.setUsername(labelText("given"));
        label.setPrefix(labelText("@"));
        // Both marks are switched on by the caller first, so a row that expects false shows that
        // the snapshot took them away and not that they were never set.
        label.setIsVerified(true);
        label.setGreenBadgeUntilEpochMillis(m_platform.clock->nowMs() + 2 * day);
        QVERIFY(label.showsVerified());
        QVERIFY(label.showsGreen());
        label.setUid(labelText("u1"));
        QVERIFY(label.listening());
        // Signals from the setters are dropped here, so the wait has to be met by the snapshot.
        display.clear();
        QVERIFY(display.wait(2000));
        QCOMPARE(label.nameText(), name);
        QCOMPARE(label.showsVerified(), verified);
        QCOMPARE(label.showsGreen(), green);
    }

    void followsRenameAndDeletion()
    {
        store(labelText("u1"), {{labelText("username"), labelText("old")}, {labelText("isVerified"), true}});
        auto label = listeningLabel(labelText("u1"));
        label->setShowHandle(true);
        label->setDisplayName(labelText("Caller Name"));
        // The caller's display name is set after the snapshot and still loses to the stored
        // username. With that username as the name, there is no handle line although showHandle is
        // on.
        QCOMPARE(label->nameText(), labelText("old"));
        QVERIFY(label->showsVerified());
        QVERIFY(!label->showsHandleLine());

        store(labelText("u1"), {{labelText("username"), labelText("renamed")}, {labelText("displayName"), labelText("Nova")}, {labelText("isVerified"), true}});
        QTRY_COMPARE(label->nameText(), labelText("Nova"));
        // Now a stored display name is shown and differs from the username, so the handle line
        // appears with the stored username.
        QVERIFY(label->showsHandleLine());
        QCOMPARE(label->handleText(), labelText("renamed"));

        // A deleted rider: the caller's values come back, the stored marks go.
        remove(labelText("u1"));
        QTRY_COMPARE(label->nameText(), labelText("Caller Name"));
        // "given" is the username that listeningLabel passes by default. Name and handle thus both
        // return to the caller's values.
        QCOMPARE(label->handleText(), labelText("given"));
        QVERIFY(!label->showsVerified());
    }

    void listenerErrorKeepsLastValues()
    {
        store(labelText("u1"), {{labelText("username"), labelText("kept")}});
        auto label = listeningLabel(labelText("u1"));
        QCOMPARE(label->nameText(), labelText("kept"));
        // After an error the label keeps the last stored name. Falling back to "given" would make
        // the name jump whenever a listener fails.
        m_platform.database->failListeners(labelText("users/u1"), BackendCode::PermissionDenied);
        QTest::qWait(20);
        QCOMPARE(label->nameText(), labelText("kept"));
    }

    void uidChangeResetsAndListensAnew()
    {
        store(labelText("u1"), {{labelText("username"), labelText("first")}, {labelText("isVerified"), true}});
        store(labelText("u2"), {{labelText("username"), labelText("second")}});
        auto label = listeningLabel(labelText("u1"));
        QCOMPARE(label->nameText(), labelText("first"));

        label->setUid(labelText("u2"));
        // Until the new snapshot, the caller's values show.
        QCOMPARE(label->nameText(), labelText("given"));
        QVERIFY(!label->showsVerified());
        QTRY_COMPARE(label->nameText(), labelText("second"));

        // Writes to the old rider reach the label no more.
        store(labelText("u1"), {{labelText("username"), labelText("first again")}});
        QTest::qWait(20);
        QCOMPARE(label->nameText(), labelText("second"));
    }

    void leavingTheScreenRemovesTheListener()
    {
        store(labelText("u1"), {{labelText("username"), labelText("shown")}});
        auto label = listeningLabel(labelText("u1"));
        // Going inactive ends the listener but keeps the last name. The write made meanwhile is
        // not seen until setActive(true) listens again and a new snapshot brings it.
        label->setActive(false);
        QVERIFY(!label->listening());
        store(labelText("u1"), {{labelText("username"), labelText("while away")}});
        QTest::qWait(20);
        QCOMPARE(label->nameText(), labelText("shown"));

        label->setActive(true);
        QVERIFY(label->listening());
        QTRY_COMPARE(label->nameText(), labelText("while away"));
    }

    // A destroyed label gets no deliveries (AddressSanitizer would report a use after free).
    void destroyedLabelGetsNothing()
    {
        store(labelText("u1"), {{labelText("username"), labelText("a")}});
        auto label = listeningLabel(labelText("u1"));
        // This write may still be waiting for delivery when the label is destroyed in the next
        // step, and the one after it comes when the label is already gone.
        store(labelText("u1"), {{labelText("username"), labelText("b")}});
        label.reset();
        store(labelText("u1"), {{labelText("username"), labelText("c")}});
        QTest::qWait(30);
        // The destroyed label must not leave a wait behind on the clock either.
        QCOMPARE(m_platform.clock->pendingCount(), 0);
    }

    void greenMarkEndsOnTime()
    {
        UsernameLabelModel label;
        QSignalSpy display(&label, &UsernameLabelModel::displayChanged);
        label.setGreenBadgeUntilEpochMillis(m_platform.clock->nowMs() + 30'000);
        QVERIFY(label.showsGreen());
        display.clear();
        // The end itself no longer counts: at 29,999 ms the mark still shows, and at exactly
        // 30,000 ms it is gone.
        m_platform.clock->advance(29'999);
        QVERIFY(label.showsGreen());
        m_platform.clock->advance(1);
        QVERIFY(!label.showsGreen());
        // The expiry has to announce itself through displayChanged, since no setter or snapshot
        // happens at that moment to make a view read the mark again.
        QVERIFY(!display.isEmpty());
        QCOMPARE(m_platform.clock->pendingCount(), 0);
    }

    // Ends further away than a day are reached in waits of at most a day.
    void farGreenEndWakesDaily()
    {
        UsernameLabelModel label;
        label.setGreenBadgeUntilEpochMillis(m_platform.clock->nowMs() + 3 * day);
        // A single wait is pending at a time. When it ends after one day the mark still shows and
        // the next wait replaces it.
        QCOMPARE(m_platform.clock->pendingCount(), 1);
        m_platform.clock->advance(day);
        QVERIFY(label.showsGreen());
        QCOMPARE(m_platform.clock->pendingCount(), 1);
        // Brings the total to one millisecond short of three days, passing the wake-up at the end
        // of day two on the way. The last millisecond below ends the mark and leaves no wait.
        m_platform.clock->advance(2 * day - 1);
        QVERIFY(label.showsGreen());
        m_platform.clock->advance(1);
        QVERIFY(!label.showsGreen());
        QCOMPARE(m_platform.clock->pendingCount(), 0);
    }

    void greenTimerFollowsTheStoredEnd()
    {
        const qint64 now = m_platform.clock->nowMs();
        store(labelText("u1"), {{labelText("greenBadgeUntilEpochMillis"), now + 10'000}});
        auto label = listeningLabel(labelText("u1"));
        QVERIFY(label->showsGreen());
        m_platform.clock->advance(10'000);
        QVERIFY(!label->showsGreen());

        // A new end from the document starts a new wait.
        store(labelText("u1"), {{labelText("greenBadgeUntilEpochMillis"), now + 40'000}});
        // The clock stands at now + 10,000, so an end at now + 40,000 leaves 30,000 ms, the step
        // taken next. The earlier expiry must not keep the mark off.
        QTRY_VERIFY(label->showsGreen());
        m_platform.clock->advance(30'000);
        QVERIFY(!label->showsGreen());
    }

    void hiddenLabelKeepsNoTimer()
    {
        UsernameLabelModel label;
        label.setGreenBadgeUntilEpochMillis(m_platform.clock->nowMs() + 30'000);
        QCOMPARE(m_platform.clock->pendingCount(), 1);
        // Hiding the label cancels its wait. The clock then passes the end by 10,000 ms unnoticed,
        // so setActive(true) has to judge the mark against the current time.
        label.setActive(false);
        QCOMPARE(m_platform.clock->pendingCount(), 0);
        m_platform.clock->advance(40'000);
        label.setActive(true);
        QVERIFY(!label.showsGreen());
    }
};

QUILLMERE_TEST_MAIN(UsernameLabelTest)
#include "tst_username_label.moc"
