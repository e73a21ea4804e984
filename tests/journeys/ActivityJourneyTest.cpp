#include "JourneyTestCase.h"
#include "TestRunner.h"

#include "activity/ActivityBaseline.h"
#include "components/ControlEdge.h"

#include "backend/DocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "testing/InMemorySettings.h"
#include "JourneyTask.h"
#include "testing/TestClock.h"

#include <QQuickItem>
#include <QQuickWindow>

// While Anna was away her post got a like and a comment and she got a follower: the bell on the
// feed counts three, and its menu reads the whole summary, legibly, before she marks it read.
class ActivityJourneyTest : public JourneyTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void theBellsMenuReadsTheWholeSummary()
    {
        JourneyApp &app = this->app();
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

        JOURNEY_STEP(app, app.tap(QStringLiteral("markSeen")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("activityBell")));
    }
};

QUILLMERE_TEST_MAIN(ActivityJourneyTest)
#include "ActivityJourneyTest.moc"
