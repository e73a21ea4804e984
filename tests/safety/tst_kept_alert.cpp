#include "TestRunner.h"

#include "KeptAlert.h"
#include "SafetyRiderData.h"

#include "Platform.h"
#include "device/LocalNotificationCenter.h"
#include "backend/local/JsonFile.h"
#include "device/Settings.h"
#include "testing/TestPlatform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(std::optional<QString>)

// The rider's own running alert as the phone keeps it for a restart: in a file of its own that only
// its owner reads, checked, so that damage is told apart from absence and said, never taken for "no
// alert" in silence; moved once out of the settings where earlier versions kept it; gone with the
// account.
class KeptAlertTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_platform = TestPlatform::install();
        m_platform.setLanguage(QStringLiteral("en"));
        m_platform.notifications->presetPermission(Notifications::Permission::Authorized);
        m_dir = std::make_unique<QTemporaryDir>();
        m_said = std::make_shared<QStringList>();
    }

    void cleanup()
    {
        Platform::uninstall();
        m_dir.reset();
    }

    void aKeptAlertReadsBackAsWrittenAndOnlyItsOwnerReadsIt_data()
    {
        QTest::addColumn<std::optional<QString>>("incident");
        QTest::newRow("confirmed by the server") << std::optional<QString>(QStringLiteral("Inc7Qm2Lx9Pa4Rt"));
        QTest::newRow("not yet confirmed") << std::optional<QString>();
    }

    void aKeptAlertReadsBackAsWrittenAndOnlyItsOwnerReadsIt()
    {
        QFETCH(std::optional<QString>, incident);
        keepInFile();
        QVERIFY(!KeptAlert::load());
        const KeptAlert alert{QStringLiteral("riderUid01"), incident, true, 1'797'000'000'123};
        alert.store();

        QCOMPARE(KeptAlert::load(), std::optional<KeptAlert>(alert));
        QCOMPARE(QFile::permissions(file()) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
        KeptAlert::forget();
        QVERIFY(!KeptAlert::load());
        QVERIFY(m_said->isEmpty());
        QVERIFY(m_platform.notifications->delivered().isEmpty());
    }

    // Each byte of the file changed in turn: the alert reads back unchanged or the damage is said on
    // the terminal, with the damaged file kept aside and a notice waiting for the rider whose alert
    // it was; never another alert, never "no alert" without a word, and no notice to whoever is
    // signed in now (a damaged file names nobody for sure).
    void damageIsSaidNeverSilent()
    {
        keepInFile();
        const KeptAlert alert{QStringLiteral("riderUid01"), QStringLiteral("Inc7Qm2Lx9Pa4Rt"), false, 1'797'000'000'123};
        alert.store();
        const QByteArray written = contents(file());
        QVERIFY(!written.isEmpty());
        for (const char mask : {char(0x01), char(0x20), char(0x80)}) {
            for (qsizetype at = 0; at < written.size(); ++at) {
                QByteArray flipped = written;
                flipped[at] = char(flipped[at] ^ mask);
                writeRaw(file(), flipped);
                keepInFile();
                m_said->clear();

                const std::optional<KeptAlert> read = KeptAlert::load();
                const QString where = QStringLiteral("byte %1 ^ %2").arg(at).arg(int(uchar(mask)));
                if (read) {
                    QVERIFY2(*read == alert, qPrintable(where + QStringLiteral(" reads as another alert")));
                    continue;
                }
                QVERIFY2(!m_said->isEmpty(), qPrintable(where + QStringLiteral(" is not said on the terminal")));
                QVERIFY2(KeptAlert::unreadAlertUntold(), qPrintable(where + QStringLiteral(" is not kept for its rider")));
                QVERIFY2(!hasUnreadableNotice(), qPrintable(where + QStringLiteral(" is told to whoever is signed in")));
                QVERIFY2(!QFile::exists(file()), qPrintable(where + QStringLiteral(" stays where the next alert goes")));
                QCOMPARE(contents(file() + QStringLiteral(".damaged")), flipped);
                QFile::remove(file() + QStringLiteral(".damaged"));
            }
        }
    }

    // A second damaged file never replaces the copy of the first.
    void anEarlierDamagedCopyIsKept()
    {
        keepInFile();
        writeRaw(file(), "first");
        QVERIFY(!KeptAlert::load());
        writeRaw(file(), "second");
        QVERIFY(!KeptAlert::load());
        QCOMPARE(contents(file() + QStringLiteral(".damaged")), QByteArray("first"));
        QCOMPARE(contents(file() + QStringLiteral(".damaged-2")), QByteArray("second"));
    }

    // An alert that ran across the update comes back from the settings once, into the file, only
    // when it reads back whole: the settings kept it without a checksum, so a changed byte that
    // renames a key, leaves the form of an id or the kind of a value is said, and what the settings
    // held is set aside beside the file rather than erased or moved in part.
    void anAlertKeptInTheSettingsMovesIntoTheFile_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<bool>("moves");
        const QString uidKey = QStringLiteral("safety.keptAlert.uid");
        const QString incidentKey = QStringLiteral("safety.keptAlert.incident");
        const QString dispatchKey = QStringLiteral("safety.keptAlert.dispatchAtWallMs");
        const QVariantMap whole{{uidKey, QStringLiteral("riderUid01")},
                                {incidentKey, QStringLiteral("Inc7Qm2Lx9Pa4Rt")},
                                {QStringLiteral("safety.keptAlert.automatic"), true},
                                {dispatchKey, qint64(1'797'000'000'123)}};
        const auto without = [&whole](const QString &key) {
            QVariantMap changed = whole;
            changed.remove(key);
            return changed;
        };
        const auto with = [&whole](const QString &key, const QVariant &value) {
            QVariantMap changed = whole;
            changed.insert(key, value);
            return changed;
        };
        const auto renamed = [&without, &incidentKey](const QString &name) {
            QVariantMap changed = without(incidentKey);
            changed.insert(name, QStringLiteral("Inc7Qm2Lx9Pa4Rt"));
            return changed;
        };
        QTest::newRow("whole") << whole << true;
        QTest::newRow("not yet confirmed") << without(incidentKey) << true;
        QTest::newRow("its rider lost") << without(uidKey) << false;
        QTest::newRow("its dispatch time not a number") << with(dispatchKey, QStringLiteral("soon")) << false;
        QTest::newRow("the incident's key renamed beside the others") << renamed(QStringLiteral("safety.keptAlert.incidenu")) << false;
        QTest::newRow("the incident's key moved out of the group") << renamed(QStringLiteral("safety.keptAlerT.incident")) << false;
        QTest::newRow("the incident's key with a slash") << renamed(QStringLiteral("safety/keptAlert.incident")) << false;
        QTest::newRow("a character of the rider no letter") << with(uidKey, QStringLiteral("riderUid\u00b01")) << false;
        QTest::newRow("a character of the incident no letter") << with(incidentKey, QStringLiteral("Inc7Qm2Lx9Pa4R\x14")) << false;
        QTest::newRow("an empty incident") << with(incidentKey, QString()) << false;
    }

    void anAlertKeptInTheSettingsMovesIntoTheFile()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(bool, moves);
        Settings &stored = Platform::current().settings();
        for (auto value = settings.cbegin(); value != settings.cend(); ++value)
            stored.setValue(value.key(), value.value());

        keepInFile();
        const QString aside = file() + QStringLiteral(".settings.damaged");
        if (!moves) {
            // Nothing of it is taken for an alert, nor for "no alert" without a word; the settings
            // give it up only to a file a maintainer finds beside the alert's.
            QVERIFY(!KeptAlert::load());
            QVERIFY(!QFile::exists(file()));
            QVERIFY(!m_said->isEmpty());
            QVERIFY2(m_said->last().contains(aside), qPrintable(m_said->join(u'\n')));
            QVERIFY(KeptAlert::unreadAlertUntold());
            QVERIFY(!hasUnreadableNotice());
            QString error;
            const std::optional<QJsonObject> held = readJsonObject(aside, &error);
            QVERIFY2(held, qPrintable(error));
            QCOMPARE(QStringList(held->keys()), QStringList(settings.keys()));
            QCOMPARE(stored.keys(), QStringList());
            return;
        }
        QCOMPARE(stored.keys(), QStringList());
        QVERIFY(!QFile::exists(aside));
        const std::optional<KeptAlert> kept = KeptAlert::load();
        QVERIFY(kept);
        QVERIFY(m_said->isEmpty());
        QVERIFY(!KeptAlert::unreadAlertUntold());
        QCOMPARE(kept->uid, QStringLiteral("riderUid01"));
        QCOMPARE(kept->incident, settings.contains(QStringLiteral("safety.keptAlert.incident"))
                                     ? std::optional<QString>(QStringLiteral("Inc7Qm2Lx9Pa4Rt"))
                                     : std::nullopt);
        QVERIFY(kept->automatic);
        QCOMPARE(kept->dispatchAtWallMs, 1'797'000'000'123);
        // Once: a later start finds it in the file only.
        keepInFile();
        QCOMPARE(KeptAlert::load(), kept);
    }

    // Unrelated settings stay, and a settings key one character away from the alert's that the
    // alert does not use is still no alert field of its own.
    void otherSettingsStayWhenTheAlertMoves()
    {
        Settings &stored = Platform::current().settings();
        stored.setValue(QStringLiteral("safety.keptAlert.uid"), QStringLiteral("riderUid01"));
        stored.setValue(QStringLiteral("safety.keptAlert.automatic"), false);
        stored.setValue(QStringLiteral("safety.keptAlert.dispatchAtWallMs"), qint64(1'797'000'000'123));
        stored.setValue(QStringLiteral("feed.muted"), true);
        keepInFile();
        QCOMPARE(stored.keys(), QStringList{QStringLiteral("feed.muted")});
        QVERIFY(KeptAlert::load());
    }

    // A write killed between its temporary copy and the replacement leaves the copy, a whole alert:
    // the next start and the account's deletion remove such copies, never the file itself nor a
    // damaged copy kept for a maintainer.
    void copiesThatAKilledWriteLeftAreRemoved()
    {
        keepInFile();
        const KeptAlert alert{QStringLiteral("riderUid01"), QStringLiteral("Inc7Qm2Lx9Pa4Rt"), false, 1'797'000'000'123};
        alert.store();
        const QByteArray whole = contents(file());
        const QStringList leftovers{file() + QStringLiteral(".aB3xY9"), file() + QStringLiteral(".Q1w2E3")};
        const QStringList kept{file() + QStringLiteral(".damaged"), file() + QStringLiteral(".damaged-2"),
                               file() + QStringLiteral(".settings.damaged"), file() + QStringLiteral(".aB3xY"),
                               file() + QStringLiteral(".aB3xY9z"), file() + QStringLiteral(".aB-xY9"),
                               m_dir->filePath(QStringLiteral("position.json.aB3xY9"))};
        const auto leave = [&](const QStringList &names) {
            for (const QString &name : names)
                writeRaw(name, whole);
        };

        leave(leftovers + kept);
        keepInFile();
        for (const QString &name : leftovers)
            QVERIFY2(!QFile::exists(name), qPrintable(name));
        for (const QString &name : kept)
            QVERIFY2(QFile::exists(name), qPrintable(name));
        QCOMPARE(KeptAlert::load(), std::optional<KeptAlert>(alert));

        // At the deletion of an account whose alert is not the one kept, the copies go all the same.
        leave(leftovers);
        forgetSafetyDataOf(QStringLiteral("otherUid02"));
        for (const QString &name : leftovers)
            QVERIFY2(!QFile::exists(name), qPrintable(name));
        QCOMPARE(KeptAlert::load(), std::optional<KeptAlert>(alert));
        leave(leftovers);
        forgetSafetyDataOf(alert.uid);
        for (const QString &name : leftovers + QStringList{file()})
            QVERIFY2(!QFile::exists(name), qPrintable(name));
        for (const QString &name : kept)
            QVERIFY2(QFile::exists(name), qPrintable(name));
    }

    // A deleted account's kept alert leaves the device; another rider's stays.
    void aDeletedAccountTakesItsKeptAlertAlong()
    {
        keepInFile();
        const KeptAlert alert{QStringLiteral("riderUid01"), QStringLiteral("Inc7Qm2Lx9Pa4Rt"), false, 1'797'000'000'123};
        alert.store();
        forgetSafetyDataOf(QStringLiteral("otherUid02"));
        QCOMPARE(KeptAlert::load(), std::optional<KeptAlert>(alert));
        forgetSafetyDataOf(alert.uid);
        QVERIFY(!KeptAlert::load());
        QVERIFY(!QFile::exists(file()));
    }

private:
    QString file() const { return m_dir->filePath(QStringLiteral("safety-alert.json")); }

    void keepInFile()
    {
        keepAlertsIn(file(), [said = m_said](const QString &line) { said->append(line); });
    }

    bool hasUnreadableNotice() const
    {
        const QList<LocalNotification> delivered = m_platform.notifications->delivered();
        return std::any_of(delivered.cbegin(), delivered.cend(), [](const LocalNotification &notice) {
            return notice.identifier == unreadableKeptAlertNotice;
        });
    }

    static QByteArray contents(const QString &path)
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    static void writeRaw(const QString &path, const QByteArray &bytes)
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(bytes), bytes.size());
    }

    TestPlatform m_platform;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<QStringList> m_said;
};

QUILLMERE_TEST_GUILESS_MAIN(KeptAlertTest)
#include "tst_kept_alert.moc"
