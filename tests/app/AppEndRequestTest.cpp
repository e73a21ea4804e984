#include "AppStart.h"
#include "TestRunner.h"

#include "localserver/LocalLinkConsole.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "core/TerminationSignals.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// An app asked to end (kill, a session's end) stops reading the mail-links pipe at once, before its
// screens and store close: scripts/open-link run meanwhile says that no app reads it, instead of
// handing over a link that nobody opens.
class AppEndRequestTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform m_platform;

private Q_SLOTS:
    void init() { m_platform = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void thePipeGoesAsSoonAsTheAppIsAskedToEnd()
    {
        QTemporaryDir data;
        const QString path = data.filePath(QStringLiteral("mail-links"));
        LocalLinkConsole console(*m_platform.auth, *m_platform.database, *m_platform.clock, {});
        QVERIFY(console.listenToPipe(path));
        TerminationSignals requests;
        endOnRequest(requests, console);

        QCOMPARE(::raise(SIGTERM), 0);
        // The console itself is still there, as in an app that is closing its screens.
        QTRY_VERIFY(!QFileInfo::exists(path));
        QProcess script;
        script.start(QStringLiteral(QUILLMERE_OPEN_LINK_SCRIPT),
                     {QStringLiteral("quillmere-local://verify-email?x=1"), QStringLiteral("--data-dir"), data.path()});
        QVERIFY(script.waitForFinished(20'000));
        QCOMPARE(script.exitCode(), 1);
        const QString said = QString::fromUtf8(script.readAllStandardError());
        QVERIFY2(said.contains(QStringLiteral("no running app reads")), qPrintable(said));
    }
};

QUILLMERE_TEST_MAIN(AppEndRequestTest)
#include "AppEndRequestTest.moc"
