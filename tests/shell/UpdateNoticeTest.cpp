/*
 * Checks an update announcement at three levels: comparing version strings, turning a document
 * into an optional notice for a given installed version, and a view model that decides between
 * locking the app, showing the notice and staying quiet. The first two are called directly,
 * largely from data tables. The view model tests write the document to the test database first,
 * then await check() and look at the state it leaves. Dismissals and the fallback address go
 * through the platform's settings, so every test starts on a newly installed platform.
 */
#include "TestRunner.h"
#include "update/UpdateNotice.h"
#include "update/UpdateNoticeViewModel.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "testing/FakeDeviceLocale.h"
#include "testing/InMemorySettings.h"
#include "testing/RecordingUrlOpener.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include <QTest>

namespace {

// Field names of the announcement document, shared by the tests that build one. A misspelt key
// would read as a missing field, and several tests would then pass or fail for the wrong reason.
const QString latestVersion = QStringLiteral("latestVersion");
const QString latestBuild = QStringLiteral("latestBuild");
const QString mandatory = QStringLiteral("mandatory");
const QString message = QStringLiteral("message");
const QString downloadUrl = QStringLiteral("downloadUrl");
// Handed to readUpdateNotice as the address to use when the document has no usable one, so finding
// it in a notice proves that the document's own address was absent or rejected.
const QUrl fallback(QStringLiteral("https://fallback.example/get"));

} // namespace

// The update announcement: version comparison, reading the document, and the model's states with
// the remembered dismissal.
class UpdateNoticeTest : public QObject
{
    Q_OBJECT

    TestPlatform m_platform;

    // The test platform's application is version 1.0.0, build 1.
    void announce(const QVariantMap &document)
    {
        // Waits for the write to finish, so that a check() started afterwards reads this document
        // and not the previous state.
        awaitTask(m_platform.database->set(DocumentPath(QStringLiteral("appConfig"), QStringLiteral("ios")), document));
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row, so settings, documents and
    // opened addresses from one case can't reach the next.
    void init() { m_platform = TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void versionComparison_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("newer");

        // As text "1.10" sorts before "1.9", because '1' is less than '9'. Compared piece by piece
        // as numbers, 10 beats 9.
        QTest::newRow("numbers, not text") << "1.10" << "1.9" << true;
        QTest::newRow("older") << "1.9" << "1.10" << false;
        QTest::newRow("missing pieces count 0") << "2" << "2.0.0" << false;
        QTest::newRow("missing pieces count 0, other way") << "2.0.0" << "2" << false;
        QTest::newRow("longer and larger") << "2.0.1" << "2" << true;
        QTest::newRow("equal") << "1.4.0" << "1.4.0" << false;
        // The piece "2b" is not a number and counts 0 as a whole, it is not cut down to 2. So
        // "1.2b" equals "1.0", and an equal version is not newer.
        QTest::newRow("non-numeric piece counts 0") << "1.2b" << "1.0" << false;
        QTest::newRow("non-numeric beats nothing") << "1.2b" << "1" << false;
        // Dropping the empty piece leaves 1 and 5, and 5 beats 4. Were it kept as 0, the second
        // pieces would be 0 and 4 and the result would be false.
        QTest::newRow("empty pieces dropped") << "1..5" << "1.4" << true;
        QTest::newRow("empty against zero") << "" << "0" << false;
        // 2 beats 1 in the first piece, so the larger 99s further on no longer matter.
        QTest::newRow("first difference decides") << "2.0" << "1.99.99" << true;
    }

    void versionComparison()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, newer);
        QCOMPARE(isVersionNewerThan(a, b), newer);
    }

    void readingTheDocument()
    {
        m_platform.setLanguage(QStringLiteral("en"));
        const InstalledVersion installed{QStringLiteral("1.4.0"), 37};

        // Same version and same build means there is nothing to announce, and a document without
        // fields gives no notice either.
        QVERIFY(!readUpdateNotice({{latestVersion, QStringLiteral("1.4.0")}, {latestBuild, 37}}, installed, fallback));
        QVERIFY(!readUpdateNotice({}, installed, fallback));

        // A higher build alone is an update; without "mandatory" it blocks.
        std::optional<UpdateNotice> notice =
            readUpdateNotice({{latestVersion, QStringLiteral("1.4.0")}, {latestBuild, 38}}, installed, fallback);
        QVERIFY(notice);
        QCOMPARE(notice->version, QStringLiteral("1.4.0"));
        QCOMPARE(notice->build, 38);
        QVERIFY(notice->mandatory);
        QCOMPARE(notice->url, fallback);
        // The token joins version and build with '#'. It is the value remembered on dismissal, so
        // a change in either part makes a new announcement.
        QCOMPARE(notice->token(), QStringLiteral("1.4.0#38"));

        // The default text shows the larger of the two builds.
        notice = readUpdateNotice({{latestVersion, QStringLiteral("1.5")}}, installed, fallback);
        QVERIFY(notice);
        // The notice keeps 0 for a build the document doesn't give, while the text below shows 37,
        // the larger of 0 and the installed 37.
        QCOMPARE(notice->build, 0);
        QCOMPARE(notice->message,
                 QStringLiteral("There is a new version of Quillmere (1.5, build 37). You have version 1.4.0 (build 37). "
                                "Please download and install the new version. Until then the app is locked."));

        // Without a version the installed one is named.
        notice = readUpdateNotice({{latestVersion, QString()}, {latestBuild, 40}, {message, QString()}}, installed, fallback);
        QVERIFY(notice);
        QCOMPARE(notice->version, QStringLiteral("1.4.0"));
        QVERIFY(notice->message.startsWith(QStringLiteral("There is a new version of Quillmere (1.4.0, build 40).")));
    }

    // Only a mandatory update says the app is locked; without an address the text says where the
    // new version comes from rather than asking for a download nobody can start.
    void defaultTextFitsTheNotice_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("isMandatory");
        QTest::addColumn<QUrl>("address");
        // Compared with the end of the message only. The optional rows therefore also prove that
        // no sentence about a lock follows the request to install.
        QTest::addColumn<QString>("tail");

        QTest::newRow("optional, en: no lock") << "en" << false << fallback
                                               << "You have version 1.0.0 (build 1). Please download and install the new version.";
        QTest::newRow("optional, de: no lock")
            << "de" << false << fallback
            << "Du hast Version 1.0.0 (Build 1). Bitte lade die neue Version herunter und installiere sie neu.";
        QTest::newRow("mandatory, en: locked") << "en" << true << fallback
                                               << "Please download and install the new version. Until then the app is locked.";
        QTest::newRow("mandatory without address, en: where it comes from")
            << "en" << true << QUrl()
            << "Get the new version from where you obtained Quillmere and install it again. Until then the app is locked.";
        QTest::newRow("mandatory without address, de: where it comes from")
            << "de" << true << QUrl()
            << "Hol dir die neue Version dort, wo du Quillmere bezogen hast, und installiere sie neu. Bis dahin ist die App gesperrt.";
    }

    void defaultTextFitsTheNotice()
    {
        QFETCH(QString, language);
        QFETCH(bool, isMandatory);
        QFETCH(QUrl, address);
        QFETCH(QString, tail);
        m_platform.setLanguage(language);
        // Build 2 against the installed 1 is enough for a notice, so the rows need no version and
        // differ only in language, in whether the update is mandatory and in address.
        const std::optional<UpdateNotice> notice = readUpdateNotice({{latestBuild, 2}, {mandatory, isMandatory}},
                                                                    InstalledVersion{QStringLiteral("1.0.0"), 1}, address);
        QVERIFY(notice);
        QVERIFY2(notice->message.endsWith(tail), qPrintable(notice->message));
    }

    void documentFields_data()
    {
        QTest::addColumn<QVariantMap>("extra");
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("url");

        // A marker and not a real message: documentFields() recognises it and checks the start of
        // the generated text instead.
        const QString defaultText = QStringLiteral("(default)");
        QTest::newRow("optional") << QVariantMap{{mandatory, false}} << false << defaultText << fallback.toString();
        // Only a real boolean can make an update optional. The text "false" and the number 0 in
        // the next row are ignored, which leaves the notice mandatory.
        QTest::newRow("mandatory as text counts as missing") << QVariantMap{{mandatory, QStringLiteral("false")}} << true
                                                             << defaultText << fallback.toString();
        QTest::newRow("mandatory as number counts as missing") << QVariantMap{{mandatory, qint64(0)}} << true
                                                               << defaultText << fallback.toString();
        // The author's message is passed on unchanged, markup included, and a usable web address
        // takes the place of the fallback.
        QTest::newRow("own message and address")
            << QVariantMap{{message, QStringLiteral("Bitte <b>jetzt</b> laden")},
                           {downloadUrl, QStringLiteral("https://example.com/app")}}
            << true << "Bitte <b>jetzt</b> laden" << "https://example.com/app";
        // The space in the host makes the address invalid for QUrl. This row and the two after it
        // show that an invalid address, a scheme that isn't for the web and a value that isn't
        // text all end at the fallback.
        QTest::newRow("unparsable address") << QVariantMap{{downloadUrl, QStringLiteral("https://exa mple.com/")}} << true
                                            << defaultText << fallback.toString();
        QTest::newRow("not a web address") << QVariantMap{{downloadUrl, QStringLiteral("javascript:alert(1)")}} << true
                                           << defaultText << fallback.toString();
        QTest::newRow("address of another kind") << QVariantMap{{downloadUrl, qint64(5)}} << true << defaultText
                                                 << fallback.toString();
    }

    void documentFields()
    {
        QFETCH(QVariantMap, extra);
        // This local and message below hide the file's constants of the same names, so in this
        // function those two names mean expected values and can't serve as document keys.
        QFETCH(bool, mandatory);
        QFETCH(QString, message);
        QFETCH(QString, url);

        QVariantMap document = extra;
        document.insert(latestBuild, 2);
        const std::optional<UpdateNotice> notice =
            readUpdateNotice(document, InstalledVersion{QStringLiteral("1.0.0"), 1}, fallback);
        QVERIFY(notice);
        QCOMPARE(notice->mandatory, mandatory);
        // No language is set in this test, so the default text is expected in German, the test
        // platform's starting language. The version shown is the installed 1.0.0 because the
        // document names none.
        if (message != QLatin1String("(default)"))
            QCOMPARE(notice->message, message);
        else
            QVERIFY(notice->message.startsWith(QStringLiteral("Es gibt eine neue Version von Quillmere (1.0.0, Build 2).")));
        QCOMPARE(notice->url.toString(), url);
    }

    void fallbackAddressIsASetting()
    {
        // Must come before the setting is written, since it checks the address used while nothing
        // is stored. An empty stored value then counts as a choice: there is no address at all,
        // and the built-in one doesn't return.
        QCOMPARE(UpdateNoticeViewModel::fallbackUrl(), QUrl(UpdateNoticeViewModel::defaultFallbackUrl));
        m_platform.settings->setValue(UpdateNoticeViewModel::fallbackUrlKey, QString());
        const std::optional<UpdateNotice> notice = readUpdateNotice({{latestBuild, 2}}, InstalledVersion{QStringLiteral("1"), 1},
                                                                    UpdateNoticeViewModel::fallbackUrl());
        QVERIFY(notice);
        QVERIFY(notice->url.isEmpty());
        QCOMPARE(notice->toVariantMap().value(QStringLiteral("url")).toString(), QString());
    }

    void mandatoryUpdateLocks()
    {
        announce({{latestVersion, QStringLiteral("2.0")}});
        UpdateNoticeViewModel vm;
        // Starts with the notice showing, so the check has to switch it off. A mandatory update is
        // expressed by mustUpdate() and not by the dismissible notice.
        vm.setShowing(true);
        awaitTask(vm.check());
        QVERIFY(vm.mustUpdate());
        QVERIFY(!vm.isShowing());
        QVERIFY(vm.hasNotice());

        // Dismissing a mandatory update remembers nothing.
        vm.dismiss();
        QVERIFY(!m_platform.settings->text(UpdateNoticeViewModel::dismissedKey));
        QVERIFY(vm.mustUpdate());

        // A later check without an update lifts the lock and clears the notice.
        announce({{latestVersion, QStringLiteral("1.0.0")}, {latestBuild, 1}});
        awaitTask(vm.check());
        QVERIFY(!vm.mustUpdate());
        QVERIFY(!vm.hasNotice());
        QVERIFY(vm.noticeData().isEmpty());
    }

    void optionalUpdateShowsOncePerVersionAndBuild()
    {
        announce({{latestVersion, QStringLiteral("1.1")}, {latestBuild, 5}, {mandatory, false}});
        UpdateNoticeViewModel vm;
        awaitTask(vm.check());
        QVERIFY(!vm.mustUpdate());
        QVERIFY(vm.isShowing());

        vm.dismiss();
        QVERIFY(!vm.isShowing());
        QCOMPARE(m_platform.settings->text(UpdateNoticeViewModel::dismissedKey), QStringLiteral("1.1#5"));
        // The document still gives the token 1.1#5, which matches the remembered one. The notice
        // therefore stays hidden but remains available through hasNotice().
        awaitTask(vm.check());
        QVERIFY(!vm.isShowing());
        QVERIFY(vm.hasNotice());

        // A new build of the same version asks again.
        announce({{latestVersion, QStringLiteral("1.1")}, {latestBuild, 6}, {mandatory, false}});
        awaitTask(vm.check());
        QVERIFY(vm.isShowing());
    }

    void failedOrEmptyReadChangesNothing()
    {
        announce({{latestVersion, QStringLiteral("2.0")}});
        UpdateNoticeViewModel vm;
        awaitTask(vm.check());
        QVERIFY(vm.mustUpdate());

        // With the lock already set, the next read fails, and after that the document is deleted.
        // Neither outcome says that the installed version is current, so both must leave the lock
        // and the notice as they were.
        m_platform.database->injectFailure(DatabaseOperation::Read, QStringLiteral("appConfig/ios"), BackendCode::Unavailable);
        awaitTask(vm.check());
        QVERIFY(vm.mustUpdate());

        awaitTask(m_platform.database->deleteDocument(DocumentPath(QStringLiteral("appConfig"), QStringLiteral("ios"))));
        awaitTask(vm.check());
        QVERIFY(vm.mustUpdate());
        QVERIFY(vm.hasNotice());
    }

    void downloadOpensTheNoticeAddress()
    {
        announce({{latestVersion, QStringLiteral("2.0")}, {downloadUrl, QStringLiteral("https://example.com/app")}});
        UpdateNoticeViewModel vm;
        // Before the first check there is no notice and so no address to open. The exact
        // one-element list at the end also proves that this early call opened nothing.
        QVERIFY(!vm.openDownload());
        awaitTask(vm.check());
        QVERIFY(vm.openDownload());
        QCOMPARE(m_platform.urlOpener->opened(), QList<QUrl>{QUrl(QStringLiteral("https://example.com/app"))});
    }
};

QUILLMERE_TEST_GUILESS_MAIN(UpdateNoticeTest)
#include "UpdateNoticeTest.moc"
