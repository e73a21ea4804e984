#include "JourneyTestCase.h"
#include "TestRunner.h"

#include "activity/ActivityBaseline.h"
#include "components/ControlEdge.h"
#include "theme/AppColor.h"

#include "backend/DocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFileStorage.h"
#include "testing/InMemorySettings.h"
#include "JourneyTask.h"
#include "testing/TestClock.h"

#include <QBuffer>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Why the text of the menu item at `path` does not read at 4.5:1 on its menu's card, empty when it
// does.
QString activityMenuItemUnreadable(JourneyApp &app, const QString &path)
{
    const QQuickItem *item = app.waitFor(path);
    const QObject *menu = item ? item->property("menu").value<QObject *>() : nullptr;
    if (!menu)
        return QStringLiteral("%1 is shown in no menu").arg(path);
    const QColor card = menu->property("background").value<QQuickItem *>()->property("color").value<QColor>();
    const QColor text = item->property("contentItem").value<QQuickItem *>()->property("color").value<QColor>();
    const double ratio = ControlEdge::contrast(text, card);
    return ratio >= 4.5 ? QString() : QStringLiteral("%1: %2 on %3 reads at %4:1").arg(path, text.name(), card.name()).arg(ratio, 0, 'f', 2);
}

} // namespace

// While Anna was away her post got a like and a comment and she got a follower: the bell on the
// feed counts three, and its menu reads the whole summary, legibly, before she marks it read. Her
// phone starts in the light appearance and turns dark, and the menus made before (the bell's, the
// category menu's) read on their dark card; one turned light again while open follows at once. The
// feed header's dimmed tabs read in both appearances, and so do the reasons of a story's report menu.
class ActivityJourneyTest : public JourneyTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void theBellsMenuReadsTheWholeSummary()
    {
        JourneyApp &app = this->app();
        app.devices().setDark(false);
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("anna@example.com"), QStringLiteral("Anna")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("ownStoryTile")));
        const QString anna = app.backend().auth->currentAccount()->uid;
        // Her feed has taken what she has as seen.
        JOURNEY_STEP(app, app.waitUntil([&app, anna] { return app.devices().settings->integer(ActivityBaseline::likesKey(anna)).has_value(); },
                                        QStringLiteral("the feed remembers Anna's counts")));
        JOURNEY_STEP(app, app.signOut());

        DocumentDatabase &server = *app.backend().database;
        awaitUnhindered(server.set(DocumentPath(QStringLiteral("posts"), QStringLiteral("annasPost")),
                             {{QStringLiteral("authorUid"), anna},
                              {QStringLiteral("authorUsername"), QStringLiteral("Anna")},
                              {QStringLiteral("type"), QStringLiteral("TEXT")},
                              {QStringLiteral("text"), QStringLiteral("Erste Runde am See")},
                              {QStringLiteral("createdAtEpochMillis"), app.devices().clock->nowMs()},
                              {QStringLiteral("likedUids"), QVariantList{QStringLiteral("bruno")}},
                              {QStringLiteral("likeCount"), qint64(1)},
                              {QStringLiteral("commentCount"), qint64(1)}}));
        awaitUnhindered(server.update(DocumentPath(QStringLiteral("users"), anna), {{QStringLiteral("followerCount"), qint64(1)}}));

        JOURNEY_STEP(app, app.signIn(QStringLiteral("anna@example.com")));
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] {
                                  QQuickItem *count = app.find(QStringLiteral("activityBell/activityCount"));
                                  return count && count->property("text").toString() == QLatin1String("3");
                              },
                              QStringLiteral("the bell counts a like, a comment and a follower")));
        // On the posts tab the video tabs' names, dimmed, still read on the page.
        JOURNEY_STEP(app, app.tap(QStringLiteral("postsTab")));
        for (const bool dark : {false, true}) {
            app.devices().setDark(dark);
            QQuickItem *forYou = app.waitFor(QStringLiteral("forYouTab"));
            QVERIFY(forYou);
            // The page at the header: the backdrop's brand glow, strongest in the top-leading corner.
            const InterfaceStyle style = dark ? InterfaceStyle::Dark : InterfaceStyle::Light;
            const QColor glow = AppColor::brand().color(style);
            const QColor ground = AppColor::background().color(style);
            const auto mix = [](float top, float below) { return top * 0.22f + below * 0.78f; };
            const QColor page = QColor::fromRgbF(mix(glow.redF(), ground.redF()), mix(glow.greenF(), ground.greenF()),
                                                 mix(glow.blueF(), ground.blueF()));
            const QColor written = forYou->property("color").value<QColor>();
            const double ratio = ControlEdge::contrast(written, page);
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("\"For you\" on the posts tab: %1:1").arg(ratio, 0, 'f', 2)));
        }

        JOURNEY_STEP(app, app.tap(QStringLiteral("activityBell")));
        QQuickItem *summary = app.waitFor(QStringLiteral("activitySummaryText"));
        QVERIFY(summary);
        QCOMPARE(summary->property("text").toString(), QStringLiteral("1 neuer Like · 1 neuer Kommentar · 1 neuer Follower"));
        QVERIFY2(!summary->property("truncated").toBool(), "the summary is cut off");
        QVERIFY2(summary->property("contentWidth").toReal() <= summary->width() - summary->property("leftPadding").toReal()
                                                                  - summary->property("rightPadding").toReal() + 0.5,
                 "the summary runs past its menu");
        const QRectF shown = summary->mapRectToScene(QRectF(0, 0, summary->width(), summary->height()));
        QVERIFY2(QRectF(QPointF(0, 0), app.window()->size()).contains(shown), "the summary reaches past the screen's edge");
        // It reads at the 4.5:1 of body text on its menu, though the item is a disabled one.
        QColor written = summary->property("color").value<QColor>();
        for (const QQuickItem *at = summary; at; at = at->parentItem())
            written.setAlphaF(written.alphaF() * float(at->opacity()));
        const QObject *menu = summary->parentItem()->property("menu").value<QObject *>();
        QVERIFY(menu);
        const QColor box = menu->property("background").value<QQuickItem *>()->property("color").value<QColor>();
        const float a = written.alphaF();
        const QColor shownText = QColor::fromRgbF(written.redF() * a + box.redF() * (1 - a), written.greenF() * a + box.greenF() * (1 - a),
                                                  written.blueF() * a + box.blueF() * (1 - a));
        QVERIFY2(ControlEdge::contrast(shownText, box) >= 4.5, qPrintable(shownText.name() + " on " + box.name()));

        const QString markSeenUnreadable = activityMenuItemUnreadable(app, QStringLiteral("markSeen"));
        QVERIFY2(markSeenUnreadable.isEmpty(), qPrintable(markSeenUnreadable));

        JOURNEY_STEP(app, app.tap(QStringLiteral("markSeen")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("activityBell")));

        JOURNEY_STEP(app, app.tap(QStringLiteral("categoryMenuButton")));
        const QString categoryUnreadable = activityMenuItemUnreadable(app, QStringLiteral("categoryAll"));
        QVERIFY2(categoryUnreadable.isEmpty(), qPrintable(categoryUnreadable));
        // The phone turns light while the menu is open: its items turn with the card.
        app.devices().setDark(false);
        const QString categoryUnreadableInLight = activityMenuItemUnreadable(app, QStringLiteral("categoryAll"));
        QVERIFY2(categoryUnreadableInLight.isEmpty(), qPrintable(categoryUnreadableInLight));
    }

    // Anna opens the story of Mara, whom she follows, and reports it: the reasons read on their menu
    // in the light appearance and, turned dark while the menu is open, in the dark one; the report
    // she chooses is taken.
    void aStorysReportReasonsReadInBothAppearances()
    {
        JourneyApp &app = this->app();
        app.devices().setDark(false);
        JOURNEY_STEP(app, app.start());
        JOURNEY_STEP(app, app.signUp(QStringLiteral("anna@example.com"), QStringLiteral("Anna")));
        const QString anna = app.backend().auth->currentAccount()->uid;
        JOURNEY_STEP(app, app.signOut());

        DocumentDatabase &server = *app.backend().database;
        LocalFileStorage &files = *app.backend().files;
        QImage picture(90, 160, QImage::Format_RGB32);
        picture.fill(QColor(0x56, 0xAE, 0xF2));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG");
        awaitUnhindered(files.putData(QStringLiteral("stories/mara/1.jpg"), jpeg, QStringLiteral("image/jpeg")));
        const QUrl address = awaitUnhindered(files.downloadUrl(QStringLiteral("stories/mara/1.jpg")));
        const qint64 now = app.devices().clock->nowMs();
        awaitUnhindered(server.set(DocumentPath(QStringLiteral("users"), QStringLiteral("mara")),
                                   {{QStringLiteral("username"), QStringLiteral("mara_rides")}}));
        awaitUnhindered(server.set(DocumentPath(QStringLiteral("stories"), QStringLiteral("maraStory")),
                                   {{QStringLiteral("authorUid"), QStringLiteral("mara")},
                                    {QStringLiteral("authorUsername"), QStringLiteral("mara_rides")},
                                    {QStringLiteral("imageUrl"), address.toString()},
                                    {QStringLiteral("createdAtEpochMillis"), now},
                                    {QStringLiteral("expiresAtEpochMillis"), now + 3'600'000}}));
        awaitUnhindered(server.set(DocumentPath(QStringLiteral("users"), anna)
                                       .collection(QStringLiteral("following"))
                                       .document(QStringLiteral("mara")),
                                   {{QStringLiteral("createdAtEpochMillis"), now}}));

        JOURNEY_STEP(app, app.signIn(QStringLiteral("anna@example.com")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("storyTile_maraStory")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("reportStory")));
        // The clock stands still from here: the story's five seconds would otherwise close it while
        // she reads the reasons.
        app.setClockStep(0);
        JOURNEY_STEP(app, app.tap(QStringLiteral("reportStory")));
        for (const bool dark : {false, true}) {
            app.devices().setDark(dark);
            for (const char *reason : {"reportReason0", "reportReason1", "reportReason2"}) {
                const QString unreadable = activityMenuItemUnreadable(app, QLatin1String(reason));
                QVERIFY2(unreadable.isEmpty(), qPrintable(QStringLiteral("%1 (%2)").arg(unreadable, dark ? "dark" : "light")));
            }
        }
        // The report closes the story; opened again, it waits hidden behind its button.
        JOURNEY_STEP(app, app.tap(QStringLiteral("reportReason0")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("reportStory")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("storyTile_maraStory")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("revealStory")));
    }
};

QUILLMERE_TEST_MAIN(ActivityJourneyTest)
#include "ActivityJourneyTest.moc"
