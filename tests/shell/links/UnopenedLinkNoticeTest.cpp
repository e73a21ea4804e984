// An address the system refuses reaches the root view's notice, whichever screen asked for it:
// web and mail addresses are offered to copy, system pages are not, and an accepted address shows
// nothing.
#include "TestRunner.h"

#include "links/UnopenedLinkNotice.h"

#include "Platform.h"
#include "device/UrlOpener.h"
#include "testing/FakeClipboard.h"
#include "testing/RecordingUrlOpener.h"
#include "testing/TestPlatform.h"

#include <QSignalSpy>
#include <QTest>

// The notice is not handed an address by the tests. It is created first, and then the platform's
// opener is called as a screen would call it; a refusal has to reach the notice from there.
class UnopenedLinkNoticeTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;

private Q_SLOTS:
    // Each test and each data row gets new fakes, so the opener's record and the clipboard start
    // without traces of the row before.
    void init() { p = TestPlatform::install(); }

    void aRefusedAddressIsShownToOpenElsewhere_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shown");
        const QString legal = QStringLiteral("https://legal.example/quillmereLegal/datenschutz");
        QTest::newRow("refused web address") << legal << false << legal;
        QTest::newRow("refused mail address") << "mailto:hilfe@example.com" << false << "mailto:hilfe@example.com";
        QTest::newRow("opened web address") << legal << true << "";
        // An empty expected text means that the notice shows nothing, although the opener did
        // refuse the address.
        QTest::newRow("refused system page") << "app-settings:" << false << "";
        // The scheme alone doesn't qualify an address: this one is https but has a path and no
        // host, so there is nothing useful to copy.
        QTest::newRow("refused address without host") << "https:///datenschutz" << false << "";
    }

    void aRefusedAddressIsShownToOpenElsewhere()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        QFETCH(QString, shown);
        UnopenedLinkNotice notice;
        p.urlOpener->setAnswer(accepted);
        QCOMPARE(Platform::current().urlOpener().open(QUrl(address)), accepted);
        // The fake opener records the address whether it accepts or refuses, so this holds in
        // every row.
        QCOMPARE(p.urlOpener->opened(), QList<QUrl>{QUrl(address)});
        QCOMPARE(notice.address(), shown);
    }

    void theAddressIsCopiedAndTheNoticeClosed()
    {
        UnopenedLinkNotice notice;
        QSignalSpy changes(&notice, &UnopenedLinkNotice::addressChanged);
        p.urlOpener->setAnswer(false);
        const QString first = QStringLiteral("https://legal.example/quillmereLegal/impressum");
        Platform::current().urlOpener().open(QUrl(first));
        notice.copy();
        QCOMPARE(p.clipboard->text(), first);
        QVERIFY(notice.copied());

        // A second refusal replaces the first and has not been copied yet.
        const QString second = QStringLiteral("https://maps.example/?q=52.5,13.4");
        Platform::current().urlOpener().open(QUrl(second));
        QCOMPARE(notice.address(), second);
        QVERIFY(!notice.copied());

        notice.dismiss();
        QCOMPARE(notice.address(), QString());
        // Three changes: the first refusal, the second one and the dismissal. Copying alters only
        // the copied state and adds no address change.
        QCOMPARE(changes.count(), 3);
        // With no address left, copy() must leave the clipboard alone rather than overwrite it
        // with an empty text.
        notice.copy();
        QCOMPARE(p.clipboard->text(), first);
    }
};

QUILLMERE_TEST_MAIN(UnopenedLinkNoticeTest)

#include "UnopenedLinkNoticeTest.moc"
