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

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

const qint64 day = 86'400'000;

} // namespace

class UsernameLabelTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform m_platform;

    void store(const QString &uid, const QVariantMap &data)
    {
        awaitTask(m_platform.database->set(DocumentPath(s("users"), uid), data));
    }

    void remove(const QString &uid) { awaitTask(m_platform.database->deleteDocument(DocumentPath(s("users"), uid))); }

    // A label for `uid` that has received its first snapshot.
    std::unique_ptr<UsernameLabelModel> listeningLabel(const QString &uid, const QString &username = s("given"))
    {
        auto label = std::make_unique<UsernameLabelModel>();
        QSignalSpy display(label.get(), &UsernameLabelModel::displayChanged);
        label->setUsername(username);
        label->setUid(uid);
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

        QTest::newRow("prefix before username") << s("max") << QString() << s("@") << false << s("@max") << QString();
        QTest::newRow("display name wins") << s("max") << s("Max M") << s("@") << false << s("Max M") << QString();
        QTest::newRow("blank display name") << s("max") << s(" \n ") << s("") << false << s("max") << QString();
        QTest::newRow("handle below display name") << s("max") << s("Max M") << s("@") << true << s("Max M") << s("max");
        QTest::newRow("handle equal but for case") << s("max") << s("MAX") << s("") << true << s("MAX") << QString();
        QTest::newRow("handle alone: no prefix") << s("max") << QString() << s("@") << true << s("max") << QString();
        QTest::newRow("blank username with handle") << s("  ") << QString() << s("") << true << s("  ") << QString();
        QTest::newRow("markup stays text") << s("<b>x</b>") << QString() << s("") << false << s("<b>x</b>") << QString();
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
        QCOMPARE(label.showsHandleLine(), !handle.isEmpty());
        QCOMPARE(label.handleText(), handle);
        QVERIFY(!label.listening());
    }

    void noUidNeverListens_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::newRow("empty") << QString();
        QTest::newRow("not a path id") << s("a/b");
        QTest::newRow("dot dot") << s("..");
    }

    void noUidNeverListens()
    {
        QFETCH(QString, uid);
        store(s("a"), {{s("username"), s("stored")}});
        UsernameLabelModel label;
        label.setUsername(s("given"));
        label.setIsVerified(true);
        label.setUid(uid);
        QVERIFY(!label.listening());
        QTest::qWait(20);
        QCOMPARE(label.nameText(), s("given"));
        QVERIFY(label.showsVerified());
    }

    // What the first snapshot makes of the stored fields, against caller values that differ.
    void snapshotReplacesCallerValues_data()
    {
        QTest::addColumn<QVariantMap>("document"); // empty: no document
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<bool>("green");

        const QVariant later = qint64(1767225600000 + day);
        QTest::newRow("display name") << QVariantMap{{s("displayName"), s("Jana")}, {s("username"), s("jana")}}
                                      << s("Jana") << false << false;
        QTest::newRow("only username: shown without prefix") << QVariantMap{{s("username"), s("jana")}} << s("jana")
                                                             << false << false;
        QTest::newRow("spaces as display name") << QVariantMap{{s("displayName"), s("   ")}, {s("username"), s("jana")}}
                                                << s("jana") << false << false;
        QTest::newRow("blank username taken as is") << QVariantMap{{s("username"), s(" ")}} << s(" ") << false << false;
        QTest::newRow("name not text") << QVariantMap{{s("displayName"), 5}, {s("username"), 7}} << s("@given") << false
                                       << false;
        QTest::newRow("verified") << QVariantMap{{s("isVerified"), true}} << s("@given") << true << false;
        QTest::newRow("verified as number") << QVariantMap{{s("isVerified"), qint64(1)}} << s("@given") << false << false;
        QTest::newRow("green end ahead") << QVariantMap{{s("greenBadgeUntilEpochMillis"), later}} << s("@given") << false
                                         << true;
        QTest::newRow("green end as double") << QVariantMap{{s("greenBadgeUntilEpochMillis"), later.toDouble()}}
                                             << s("@given") << false << true;
        QTest::newRow("green end as text") << QVariantMap{{s("greenBadgeUntilEpochMillis"), later.toString()}}
                                           << s("@given") << false << false;
        QTest::newRow("no document") << QVariantMap{} << s("@given") << false << false;
    }

    void snapshotReplacesCallerValues()
    {
        QFETCH(QVariantMap, document);
        QFETCH(QString, name);
        QFETCH(bool, verified);
        QFETCH(bool, green);

        if (!document.isEmpty())
            store(s("u1"), document);
        UsernameLabelModel label;
        QSignalSpy display(&label, &UsernameLabelModel::displayChanged);
        label.setUsername(s("given"));
        label.setPrefix(s("@"));
        label.setIsVerified(true);
        label.setGreenBadgeUntilEpochMillis(m_platform.clock->nowMs() + 2 * day);
        QVERIFY(label.showsVerified());
        QVERIFY(label.showsGreen());
        label.setUid(s("u1"));
        QVERIFY(label.listening());
        display.clear();
        QVERIFY(display.wait(2000));
        QCOMPARE(label.nameText(), name);
        QCOMPARE(label.showsVerified(), verified);
        QCOMPARE(label.showsGreen(), green);
    }

    void followsRenameAndDeletion()
    {
        store(s("u1"), {{s("username"), s("old")}, {s("isVerified"), true}});
        auto label = listeningLabel(s("u1"));
        label->setShowHandle(true);
        label->setDisplayName(s("Caller Name"));
        QCOMPARE(label->nameText(), s("old"));
        QVERIFY(label->showsVerified());
        QVERIFY(!label->showsHandleLine());

        store(s("u1"), {{s("username"), s("renamed")}, {s("displayName"), s("Nova")}, {s("isVerified"), true}});
        QTRY_COMPARE(label->nameText(), s("Nova"));
        QVERIFY(label->showsHandleLine());
        QCOMPARE(label->handleText(), s("renamed"));

        // A deleted rider: the caller's values come back, the stored marks go.
        remove(s("u1"));
        QTRY_COMPARE(label->nameText(), s("Caller Name"));
        QCOMPARE(label->handleText(), s("given"));
        QVERIFY(!label->showsVerified());
    }

    void listenerErrorKeepsLastValues()
    {
        store(s("u1"), {{s("username"), s("kept")}});
        auto label = listeningLabel(s("u1"));
        QCOMPARE(label->nameText(), s("kept"));
        m_platform.database->failListeners(s("users/u1"), BackendCode::PermissionDenied);
        QTest::qWait(20);
        QCOMPARE(label->nameText(), s("kept"));
    }

    void uidChangeResetsAndListensAnew()
    {
        store(s("u1"), {{s("username"), s("first")}, {s("isVerified"), true}});
        store(s("u2"), {{s("username"), s("second")}});
        auto label = listeningLabel(s("u1"));
        QCOMPARE(label->nameText(), s("first"));

        label->setUid(s("u2"));
        // Until the new snapshot, the caller's values show.
        QCOMPARE(label->nameText(), s("given"));
        QVERIFY(!label->showsVerified());
        QTRY_COMPARE(label->nameText(), s("second"));

        // Writes to the old rider reach the label no more.
        store(s("u1"), {{s("username"), s("first again")}});
        QTest::qWait(20);
        QCOMPARE(label->nameText(), s("second"));
    }

    void leavingTheScreenRemovesTheListener()
    {
        store(s("u1"), {{s("username"), s("shown")}});
        auto label = listeningLabel(s("u1"));
        label->setActive(false);
        QVERIFY(!label->listening());
        store(s("u1"), {{s("username"), s("while away")}});
        QTest::qWait(20);
        QCOMPARE(label->nameText(), s("shown"));

        label->setActive(true);
        QVERIFY(label->listening());
        QTRY_COMPARE(label->nameText(), s("while away"));
    }

    // A destroyed label gets no deliveries (AddressSanitizer would report a use after free).
    void destroyedLabelGetsNothing()
    {
        store(s("u1"), {{s("username"), s("a")}});
        auto label = listeningLabel(s("u1"));
        store(s("u1"), {{s("username"), s("b")}});
        label.reset();
        store(s("u1"), {{s("username"), s("c")}});
        QTest::qWait(30);
        QCOMPARE(m_platform.clock->pendingCount(), 0);
    }

    void greenMarkEndsOnTime()
    {
        UsernameLabelModel label;
        QSignalSpy display(&label, &UsernameLabelModel::displayChanged);
        label.setGreenBadgeUntilEpochMillis(m_platform.clock->nowMs() + 30'000);
        QVERIFY(label.showsGreen());
        display.clear();
        m_platform.clock->advance(29'999);
        QVERIFY(label.showsGreen());
        m_platform.clock->advance(1);
        QVERIFY(!label.showsGreen());
        QVERIFY(!display.isEmpty());
        QCOMPARE(m_platform.clock->pendingCount(), 0);
    }

    // Ends further away than a day are reached in waits of at most a day.
    void farGreenEndWakesDaily()
    {
        UsernameLabelModel label;
        label.setGreenBadgeUntilEpochMillis(m_platform.clock->nowMs() + 3 * day);
        QCOMPARE(m_platform.clock->pendingCount(), 1);
        m_platform.clock->advance(day);
        QVERIFY(label.showsGreen());
        QCOMPARE(m_platform.clock->pendingCount(), 1);
        m_platform.clock->advance(2 * day - 1);
        QVERIFY(label.showsGreen());
        m_platform.clock->advance(1);
        QVERIFY(!label.showsGreen());
        QCOMPARE(m_platform.clock->pendingCount(), 0);
    }

    void greenTimerFollowsTheStoredEnd()
    {
        const qint64 now = m_platform.clock->nowMs();
        store(s("u1"), {{s("greenBadgeUntilEpochMillis"), now + 10'000}});
        auto label = listeningLabel(s("u1"));
        QVERIFY(label->showsGreen());
        m_platform.clock->advance(10'000);
        QVERIFY(!label->showsGreen());

        // A new end from the document starts a new wait.
        store(s("u1"), {{s("greenBadgeUntilEpochMillis"), now + 40'000}});
        QTRY_VERIFY(label->showsGreen());
        m_platform.clock->advance(30'000);
        QVERIFY(!label->showsGreen());
    }

    void hiddenLabelKeepsNoTimer()
    {
        UsernameLabelModel label;
        label.setGreenBadgeUntilEpochMillis(m_platform.clock->nowMs() + 30'000);
        QCOMPARE(m_platform.clock->pendingCount(), 1);
        label.setActive(false);
        QCOMPARE(m_platform.clock->pendingCount(), 0);
        m_platform.clock->advance(40'000);
        label.setActive(true);
        QVERIFY(!label.showsGreen());
    }
};

QUILLMERE_TEST_MAIN(UsernameLabelTest)
#include "tst_username_label.moc"
