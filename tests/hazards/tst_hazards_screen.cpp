// The hazards screen in QML: the safety hub pushes it, it carries every report on the map and the
// first 30 in the list, its text field follows the cursor, and the moderators' list offers
// "Einblenden" for a hidden report.
#include "HazardFixture.h"
#include "TestRunner.h"

#include "QmlScreen.h"

#include <QQuickItem>
#include <QTest>

// Qt Test slots check the hazard views as a rider, a moderator or a hub visitor would see them.
// Each slot builds its own HazardFixture, signs an account up, loads a small QML snippet into the
// shared screen and then looks visible items up by name. Data, language and position are set
// before the snippet loads. Items that arrive late are polled for with the QTRY macros, and the
// plain checks come after such a wait.
class HazardsScreenTest : public QObject
{
    Q_OBJECT

private:
    qmlscreen::Screen screen;

    // Writes reports r0 to r(count-1), each 0.001 degrees of latitude (about 111 m) north of the
    // last: with 45, r44 lies at 52.564. They expire one hour after the fixture clock's now. It
    // signs up the author itself, so callers sign up the viewing account afterwards.
    void seed(HazardFixture &f, int count)
    {
        const QString author = f.signUp(QStringLiteral("other@example.com"));
        for (int i = 0; i < count; ++i) {
            awaitTask(f.p.database->set(DocumentPath(QStringLiteral("hazardReports"), QStringLiteral("r%1").arg(i)),
                                        {{QStringLiteral("authorUid"), author},
                                         {QStringLiteral("category"), QStringLiteral("OBSTACLE")},
                                         {QStringLiteral("latitude"), 52.52 + i * 0.001},
                                         {QStringLiteral("longitude"), 13.405},
                                         {QStringLiteral("hasLocation"), true},
                                         {QStringLiteral("createdAt"), f.p.clock->nowMs()},
                                         {QStringLiteral("expiresAt"), f.p.clock->nowMs() + 3'600'000},
                                         {QStringLiteral("confirmations"), 1}}));
        }
    }

private Q_SLOTS:
    // Qt Test runs this after every slot, even one that a failed check left early, so the slots
    // need no closing of their own.
    void cleanup() { screen.close(); }

    void theMapCarriesEveryReportAndTheListThirty()
    {
        HazardFixture f;
        // The count must exceed the list's 30, or the list and the map would show the same number
        // and the limit would go untested.
        seed(f, 45);
        f.signUp(QStringLiteral("rider@example.com"));
        f.standAt(52.52, 13.405);
        QQuickItem *view = screen.showSource("import QtQuick\nimport Quillmere.Hazards\nHazardsView {}");
        QVERIFY(view);
        QTRY_COMPARE(qmlscreen::visibleItems(view, QStringLiteral("nearbyReport")).size(), 30);
        QTRY_COMPARE(qmlscreen::visibleItems(view, QStringLiteral("mapAnnotation")).size(), 45);
        // The newer schema shows the form, not the grid.
        QCOMPARE(qmlscreen::visibleItems(view, QStringLiteral("textForm")).size(), 1);
        // An absent grid also matches a view that has not loaded yet, so this check counts only
        // after the waits above.
        QVERIFY(qmlscreen::visibleItems(view, QStringLiteral("categoryGrid")).isEmpty());
    }

    // Past six lines the report's text scrolls and keeps the cursor in sight, while typing and after
    // Ctrl+Home and Ctrl+End.
    void theReportTextFollowsTheCursor()
    {
        HazardFixture f;
        f.signUp(QStringLiteral("rider@example.com"));
        f.standAt(52.52, 13.405);
        QQuickItem *view = screen.showSource("import QtQuick\nimport Quillmere.Hazards\nHazardsView {}");
        QVERIFY(view);
        QQuickItem *field = nullptr;
        // QTRY_VERIFY evaluates its expression again until it holds, so the assignment inside it
        // leaves the found item in field.
        QTRY_VERIFY((field = qmlscreen::theVisible(view, QStringLiteral("reportText"))) != nullptr);
        // The result is the reason for a failure, empty on success, and becomes the test's
        // message.
        const QString wrong = qmlscreen::typedCursorOutOfSight(field, 9);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void theHubPushesTheHazardsScreen()
    {
        HazardFixture f;
        // The row is looked up by its German title, so the language has to be set first.
        f.p.setLanguage(QStringLiteral("de"));
        f.signUp(QStringLiteral("rider@example.com"));
        f.standAt(52.52, 13.405);
        QQuickItem *hub = screen.showSource("import QtQuick\nimport Quillmere.Safety\nSafetyView {}", {}, 2400);
        QVERIFY(hub);
        QQuickItem *link = nullptr;
        QTRY_VERIFY((link = qmlscreen::visibleRowTitled(hub, QStringLiteral("Meldungen"))) != nullptr);
        qmlscreen::click(link);
        QTRY_COMPARE(qmlscreen::visibleItems(hub, QStringLiteral("hazardsPage")).size(), 1);
        QQuickItem *page = qmlscreen::visibleItems(hub, QStringLiteral("hazardsPage")).first();
        // Searching from the page rather than the hub keeps cards elsewhere in the hub out of the
        // count.
        QTRY_COMPARE(qmlscreen::visibleItems(page, QStringLiteral("reportCard")).size(), 1);
    }

    void anEmptyListSaysSoOnceLoaded()
    {
        HazardFixture f;
        f.p.setLanguage(QStringLiteral("en"));
        f.signUp(QStringLiteral("mod@example.com"), QStringLiteral("MODERATOR"));
        QQuickItem *view = screen.showSource("import QtQuick\nimport Quillmere.Hazards\nHazardModerationView {}");
        QVERIFY(view);
        QTRY_COMPARE(qmlscreen::visibleItems(view, QStringLiteral("noReports")).size(), 1);
        QCOMPARE(qmlscreen::visibleItems(view, QStringLiteral("noReports")).first()->property("text").toString(), QStringLiteral("No reports."));
    }

    void aHiddenReportOffersShow()
    {
        HazardFixture f;
        f.p.setLanguage(QStringLiteral("de"));
        seed(f, 2);
        // seed(f, 2) made r0 and r1, so this hides the second and leaves r0 visible.
        awaitTask(f.p.database->update(DocumentPath(QStringLiteral("hazardReports"), QStringLiteral("r1")),
                                       {{QStringLiteral("hidden"), true}}));
        f.signUp(QStringLiteral("mod@example.com"), QStringLiteral("MODERATOR"));
        QQuickItem *view = screen.showSource("import QtQuick\nimport Quillmere.Hazards\nHazardModerationView {}");
        QVERIFY(view);
        // Both cards must be there: hiding a report keeps it in the moderators' list. Of the two,
        // r1 then offers showing and r0 hiding, one button each.
        QTRY_COMPARE(qmlscreen::visibleItems(view, QStringLiteral("hazardCard")).size(), 2);
        const QList<QQuickItem *> show = qmlscreen::visibleItems(view, QStringLiteral("showReport"));
        QCOMPARE(show.size(), 1);
        QCOMPARE(show.first()->property("text").toString(), QStringLiteral("Einblenden"));
        QCOMPARE(qmlscreen::visibleItems(view, QStringLiteral("hideReport")).size(), 1);
    }
};

QUILLMERE_TEST_MAIN(HazardsScreenTest)
#include "tst_hazards_screen.moc"
