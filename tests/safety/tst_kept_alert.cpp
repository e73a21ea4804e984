#include "TestRunner.h"

#include "KeptAlert.h"
#include "SafetyRiderData.h"

#include "Platform.h"
#include "device/LocalNotificationCenter.h"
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
    // the terminal and in the notifications, with the damaged file kept aside; never another alert,
    // never "no alert" without a word.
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
                m_said->clear();
                m_platform.notifications->removeDelivered({unreadableKeptAlertNotice});

                const std::optional<KeptAlert> read = KeptAlert::load();
                const QString where = QStringLiteral("byte %1 ^ %2").arg(at).arg(int(uchar(mask)));
                if (read) {
                    QVERIFY2(*read == alert, qPrintable(where + QStringLiteral(" reads as another alert")));
                    continue;
                }
                QVERIFY2(!m_said->isEmpty(), qPrintable(where + QStringLiteral(" is not said on the terminal")));
                QVERIFY2(hasUnreadableNotice(), qPrintable(where + QStringLiteral(" is not among the notifications")));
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

    // An alert that ran across the update comes back from the settings once, into the file; one the
    // settings hold only in part is said.
    void anAlertKeptInTheSettingsMovesIntoTheFile_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<bool>("moves");
        const QVariantMap whole{{QStringLiteral("safety.keptAlert.uid"), QStringLiteral("riderUid01")},
                                {QStringLiteral("safety.keptAlert.incident"), QStringLiteral("Inc7Qm2Lx9Pa4Rt")},
                                {QStringLiteral("safety.keptAlert.automatic"), true},
                                {QStringLiteral("safety.keptAlert.dispatchAtWallMs"), qint64(1'797'000'000'123)}};
        QTest::newRow("whole") << whole << true;
        QVariantMap unconfirmed = whole;
        unconfirmed.remove(QStringLiteral("safety.keptAlert.incident"));
        QTest::newRow("not yet confirmed") << unconfirmed << true;
        QVariantMap noRider = whole;
        noRider.remove(QStringLiteral("safety.keptAlert.uid"));
        QTest::newRow("its rider lost") << noRider << false;
        QVariantMap wrongKind = whole;
        wrongKind.insert(QStringLiteral("safety.keptAlert.dispatchAtWallMs"), QStringLiteral("soon"));
        QTest::newRow("its dispatch time not a number") << wrongKind << false;
    }

    void anAlertKeptInTheSettingsMovesIntoTheFile()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(bool, moves);
        Settings &stored = Platform::current().settings();
        for (auto value = settings.cbegin(); value != settings.cend(); ++value)
            stored.setValue(value.key(), value.value());

        keepInFile();
        QVERIFY(stored.keys(QStringLiteral("safety.keptAlert.")).isEmpty());
        const std::optional<KeptAlert> kept = KeptAlert::load();
        QCOMPARE(kept.has_value(), moves);
        QCOMPARE(m_said->isEmpty(), moves);
        QCOMPARE(hasUnreadableNotice(), !moves);
        if (!moves)
            return;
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
