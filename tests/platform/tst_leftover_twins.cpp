#include "TestFiles.h"
#include "TestRunner.h"

#include "backend/local/AccountStore.h"
#include "backend/local/LocalFileStorage.h"
#include "device/LocalNotificationCenter.h"
#include "device/QSettingsStore.h"
#include "sensors/KeptPosition.h"
#include "testing/TestClock.h"
#include "transfers/TransferTaskTable.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// A file written by replacing it with a temporary twin, and its owner's start over a data folder.
struct TwinnedFile
{
    const char *owner;
    // Beside which the twin lies, relative to the data folder.
    QString file;
    std::function<void(const QString &folder)> start;
};

QList<TwinnedFile> twinnedFiles()
{
    const auto at = [](const QString &folder, const char *name) { return QDir(folder).filePath(QLatin1String(name)); };
    return {
        {"the device's last position", QStringLiteral("position.json"),
         [at](const QString &folder) {
             TestClock clock;
             KeptPosition keeper(at(folder, "position.json"), clock);
         }},
        {"the delivered notifications", QStringLiteral("notifications.json"),
         [at](const QString &folder) { LocalNotificationCenter center(true, at(folder, "notifications.json")); }},
        {"the accounts", QStringLiteral("accounts.json"),
         [at](const QString &folder) { AccountStore accounts(at(folder, "accounts.json")); }},
        {"the transfer tasks", QStringLiteral("transfers.json"),
         [at](const QString &folder) { TransferTaskTable tasks(at(folder, "transfers.json")); }},
        {"the settings", QStringLiteral("settings.ini"),
         [at](const QString &folder) { QSettingsStore settings(at(folder, "settings.ini")); }},
        {"the stored files' index", QStringLiteral("files/index.json"),
         [at](const QString &folder) { LocalFileStorage files(at(folder, "files")); }},
        {"a stored file's bytes", QStringLiteral("files/objects/Q7xk2PzA9mLw"),
         [at](const QString &folder) { LocalFileStorage files(at(folder, "files")); }},
    };
}

} // namespace

class LeftoverTwinsTest : public QObject
{
    Q_OBJECT

private slots:
    // A write killed between its twin and the replacement leaves "<name>.<six letters or digits>"
    // beside the file, perhaps holding what was deleted since. The owner removes such twins when it
    // starts; the file's other neighbours (a damaged copy kept for a maintainer, names of another
    // shape) stay.
    void eachOwnerRemovesTheTwinsAKilledWriteLeft()
    {
        for (const TwinnedFile &row : twinnedFiles()) {
            QTemporaryDir dir;
            const QString file = dir.filePath(row.file);
            QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
            const QStringList twins{file + QStringLiteral(".Zx81Qa"), file + QStringLiteral(".000000")};
            const QStringList neighbours{file + QStringLiteral(".damaged"), file + QStringLiteral(".Zx81Q"),
                                         file + QStringLiteral(".Zx81Qa.old"), file + QStringLiteral("-x.Zx81Qa")};
            for (const QString &path : twins + neighbours)
                QVERIFY(writeFile(path, "what a rider deleted"));

            row.start(dir.path());

            for (const QString &twin : twins)
                QVERIFY2(!QFileInfo::exists(twin), qPrintable(QStringLiteral("%1: %2 is left").arg(QLatin1String(row.owner), twin)));
            for (const QString &neighbour : neighbours)
                QVERIFY2(QFileInfo::exists(neighbour),
                         qPrintable(QStringLiteral("%1: %2 was removed").arg(QLatin1String(row.owner), neighbour)));
        }
    }
};

QUILLMERE_TEST_MAIN(LeftoverTwinsTest)
#include "tst_leftover_twins.moc"
