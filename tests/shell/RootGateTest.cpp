/*
 * Checks three pure decisions with no window, session or platform behind them. Each is a
 * data-driven Qt test: a slot ending in _data fills a table, and the slot of the same name runs
 * once per row and fetches its columns by name. Column names and types must therefore match the
 * QFETCH lines of the partner slot, and the values streamed into a row must follow the order of
 * the columns. A new case is a new row; the test body stays as it is.
 */
#include "root/RootGate.h"
#include "root/SharedLink.h"
#include "TestRunner.h"

#include <QTest>

// The root view's pure decisions: the first-match gate table, the update layer's four conditions
// and the reading of shared links.
class RootGateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Read as first match, the splash answers eight of the sixteen input combinations, checking
    // four, verification two, the tabs and the login one each. The rows take each level once
    // plainly and then with lower inputs also true, so a swapped order of two gates fails here.
    void gateTable_data()
    {
        QTest::addColumn<bool>("splashFinished");
        QTest::addColumn<bool>("checking");
        QTest::addColumn<bool>("needsVerification");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("gate");

        // The launch animation hides everything else until it ends.
        QTest::newRow("splash over a running check") << false << true << false << false << int(RootGate::Splash);
        QTest::newRow("splash over a signed-in rider") << false << false << false << true << int(RootGate::Splash);
        QTest::newRow("splash over the verification gate") << false << false << true << true << int(RootGate::Splash);
        QTest::newRow("checking") << true << true << false << false << int(RootGate::Checking);
        QTest::newRow("checking beats a published record") << true << true << true << true << int(RootGate::Checking);
        QTest::newRow("verification") << true << false << true << false << int(RootGate::Verification);
        // An unverified address never reaches the tabs, even with a record published.
        QTest::newRow("verification beats the tabs") << true << false << true << true << int(RootGate::Verification);
        QTest::newRow("signed in") << true << false << false << true << int(RootGate::Tabs);
        QTest::newRow("signed out") << true << false << false << false << int(RootGate::Login);
    }

    void gateTable()
    {
        QFETCH(bool, splashFinished);
        QFETCH(bool, checking);
        QFETCH(bool, needsVerification);
        QFETCH(bool, signedIn);
        QFETCH(int, gate);
        // The braces fill the inputs by position. All four are bools, so two swapped names would
        // still compile and only show as wrong gates.
        QCOMPARE(int(decideRootGate({splashFinished, checking, needsVerification, signedIn})), gate);
    }

    // One row satisfies all conditions and each other row breaks exactly one of them, so a failing
    // row names the condition that is ignored. countdownRunning is the inverted one: it has to be
    // false for the lock to show.
    void updateLayer_data()
    {
        QTest::addColumn<bool>("mustUpdate");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("countdownRunning");
        QTest::addColumn<bool>("hasNotice");
        QTest::addColumn<bool>("present");

        QTest::newRow("all four hold") << true << true << false << true << true;
        QTest::newRow("optional update") << false << true << false << true << false;
        QTest::newRow("nobody signed in") << true << false << false << true << false;
        // The countdown must stay reachable: the lock waits until it has ended.
        QTest::newRow("countdown runs") << true << true << true << true << false;
        QTest::newRow("no notice") << true << true << false << false << false;
    }

    void updateLayer()
    {
        QFETCH(bool, mustUpdate);
        QFETCH(bool, signedIn);
        QFETCH(bool, countdownRunning);
        QFETCH(bool, hasNotice);
        QFETCH(bool, present);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((UpdateLayer{mustUpdate, signedIn, countdownRunning, hasNotice}.present()), present);
    }

    // Three outcomes are told apart: a link that is not ours (handled is false), one that is ours
    // but names no target (handled with an empty kind), and one with a kind and an id.
    void sharedLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("id");

        const QString none;
        QTest::newRow("video") << "https://share.example/quillmere/share/video/abc_1-2" << true << "video" << "abc_1-2";
        QTest::newRow("any scheme") << "quillmere://share.example/quillmere/share/post/p1" << true << "post" << "p1";
        QTest::newRow("trailing slash") << "https://share.example/quillmere/share/profile/u1/" << true << "profile" << "u1";
        // The router, not the link reader, judges kind and id.
        QTest::newRow("unknown kind still goes to the router") << "https://share.example/quillmere/share/story/x" << true
                                                               << "story" << "x";
        // The count includes the leading slash: /, quillmere, share, video, abc, extra. The link
        // is still ours, it only carries no target.
        QTest::newRow("six components") << "https://share.example/quillmere/share/video/abc/extra" << true << none << none;
        QTest::newRow("kind only") << "https://share.example/quillmere/share/video" << true << none << none;
        QTest::newRow("prefix alone") << "https://share.example/quillmere/share/" << true << none << none;
        QTest::newRow("other host") << "https://other.example/quillmere/share/post/abc" << false << none << none;
        QTest::newRow("host differs in a subdomain") << "https://www.share.example/quillmere/share/post/abc" << false
                                                     << none << none;
        QTest::newRow("no host") << "file:///quillmere/share/post/abc" << false << none << none;
        QTest::newRow("other path") << "https://share.example/quillmere/post/abc" << false << none << none;
        // Compare with the prefix alone above: with its final slash the path is ours, without it
        // the link is left to others.
        QTest::newRow("prefix without its slash") << "https://share.example/quillmere/share" << false << none << none;
        QTest::newRow("prefix must start the path") << "https://share.example/x/quillmere/share/post/abc" << false
                                                    << none << none;
    }

    void sharedLinks()
    {
        QFETCH(QString, url);
        QFETCH(bool, handled);
        QFETCH(QString, kind);
        QFETCH(QString, id);

        const std::optional<SharedLink> link = SharedLink::read(QUrl(url), QStringLiteral("share.example"));
        QCOMPARE(link.has_value(), handled);
        // A link that is not ours has nothing further to compare, and reading its target would
        // dereference an empty optional.
        if (!link)
            return;
        QCOMPARE(link->target.has_value(), !kind.isEmpty());
        if (link->target) {
            QCOMPARE(link->target->kind, kind);
            QCOMPARE(link->target->id, id);
        }
    }
};

// The class carries Q_OBJECT in a source file, so moc's output must be included after it for the
// meta-object to be found.
QUILLMERE_TEST_GUILESS_MAIN(RootGateTest)
#include "RootGateTest.moc"
