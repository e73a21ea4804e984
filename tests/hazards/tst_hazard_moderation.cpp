// The moderators' hazard list against the embedded backend: loading, hiding and showing, deleting,
// pictures on request, and the card's detail line.
#include "HazardFixture.h"
#include "TestRunner.h"

#include "moderation/HazardModerationModel.h"

#include "images/JpegDownscale.h"

#include <QImage>
#include <QTest>

namespace {

// Finds a card by id in the model's current rows and returns a copy. With no match the map is
// empty and its fields read as empty text or false, so a check that expects a real value also
// proves the card is there.
QVariantMap cardOf(const HazardModerationModel &model, const QString &id)
{
    for (const QVariant &row : model.reports()) {
        if (row.toMap().value(QStringLiteral("id")).toString() == id)
            return row.toMap();
    }
    return {};
}

QVariantMap notAPictureAnswer()
{
    return {{QStringLiteral("base64"), QStringLiteral("bm90IGFuIGltYWdl")}};
}

QCoro::Task<QVariant> notAPicture(QVariantMap, CallContext)
{
    co_return notAPictureAnswer();
}

} // namespace

// The list tests file reports under one account, then drive a HazardModerationModel whose load(),
// act() and loadImage() are tasks that awaitTask() finishes before the next check. The backend
// judges the account signed in last, so the order of signUp() and signIn() decides whether the
// list may be read.
class HazardModerationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hideShowAndDelete()
    {
        HazardFixture f;
        f.p.setLanguage(QStringLiteral("de"));
        f.signUp(QStringLiteral("rider@example.com"));
        const QString fire = f.report(QStringLiteral("FIRE"), 52.52, 13.405);
        const QString tow = f.report(QStringLiteral("TOW"), 48.1, 11.5);
        // The reports are filed under the rider; signing up the moderator last makes that the
        // current account for load().
        f.signUp(QStringLiteral("mod@example.com"), QStringLiteral("MODERATOR"));

        HazardModerationModel model;
        awaitTask(model.load());
        QCOMPARE(model.reports().size(), 2);
        QCOMPARE(cardOf(model, fire).value(QStringLiteral("title")).toString(), QStringLiteral("Feuerwehr"));
        QVERIFY(!cardOf(model, fire).value(QStringLiteral("hidden")).toBool());

        // No load() follows, so act() itself has to bring the changed state into reports().
        awaitTask(model.act(fire, QStringLiteral("hide")));
        QVERIFY(cardOf(model, fire).value(QStringLiteral("hidden")).toBool());
        QVERIFY(cardOf(model, fire).value(QStringLiteral("detail")).toString().endsWith(QStringLiteral(" · 52.5200, 13.4050 · ausgeblendet")));
        // The rider's map no longer shows it.
        f.signIn(QStringLiteral("rider@example.com"));
        // Asked at the fire's own coordinates, so distance cannot be why it is absent. The tow
        // report lies more than four degrees further south and is out of reach here.
        QVERIFY(f.nearby(52.52, 13.405).isEmpty());
        f.signIn(QStringLiteral("mod@example.com"));

        awaitTask(model.act(fire, QStringLiteral("show")));
        QVERIFY(!cardOf(model, fire).value(QStringLiteral("hidden")).toBool());
        awaitTask(model.act(tow, QStringLiteral("delete")));
        QCOMPARE(model.reports().size(), 1);
        QCOMPARE(model.message(), QString());
        QVERIFY(!model.busy());
    }

    void failuresKeepTheList()
    {
        HazardFixture f;
        f.p.setLanguage(QStringLiteral("en"));
        f.signUp(QStringLiteral("mod@example.com"), QStringLiteral("MODERATOR"));
        const QString id = f.report(QStringLiteral("POLICE"), 52.52, 13.405);
        HazardModerationModel model;
        awaitTask(model.load());
        QCOMPARE(model.reports().size(), 1);

        // A failed action shows the backend's text and reloads nothing.
        awaitTask(model.act(QStringLiteral("missing"), QStringLiteral("hide")));
        QCOMPARE(model.message(), QStringLiteral("Report not found."));
        // The busy flag has to drop on the failure path too, not just after a success.
        QVERIFY(!model.busy());

        // A member is refused the list: the fixed text, the earlier list stays.
        f.signUp(QStringLiteral("member@example.com"));
        awaitTask(model.load());
        QCOMPARE(model.message(), QStringLiteral("Reports could not be loaded. Is the new server version active?"));
        // A lost card would give an empty id here, so the comparison shows that the earlier row
        // survived.
        QCOMPARE(cardOf(model, id).value(QStringLiteral("id")).toString(), id);
    }

    void picturesLoadOnRequest()
    {
        HazardFixture f;
        f.signUp(QStringLiteral("rider@example.com"));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const QString encoded = QString::fromLatin1(downscaledJPEG(picture, JpegDownscale{1280, 85}).value().toBase64());
        // Filed by a direct backend call with a text and a picture but no coordinates. The id in
        // the answer is what later finds the card.
        const QString id = f.call(QStringLiteral("submitHazardReport"),
                                  {{QStringLiteral("text"), QStringLiteral("Scherben auf dem Radweg")},
                                   {QStringLiteral("imageBase64"), encoded},
                                   {QStringLiteral("speedMps"), 0.0}})
                               .toMap().value(QStringLiteral("id")).toString();
        f.signUp(QStringLiteral("admin@example.com"), QStringLiteral("ADMIN"));
        HazardModerationModel model;
        awaitTask(model.load());
        QVERIFY(cardOf(model, id).value(QStringLiteral("hasImage")).toBool());
        // The list only says that a picture exists; its data stays out until loadImage() asks for
        // it.
        QVERIFY(cardOf(model, id).value(QStringLiteral("image")).toUrl().isEmpty());
        awaitTask(model.loadImage(id));
        const QUrl image = cardOf(model, id).value(QStringLiteral("image")).toUrl();
        QVERIFY(image.toString().startsWith(QStringLiteral("data:image/jpeg;base64,")));
        // A reload keeps the picture.
        awaitTask(model.load());
        QCOMPARE(cardOf(model, id).value(QStringLiteral("image")).toUrl(), image);
    }

    void undecodablePictureIsIgnored()
    {
        HazardFixture f;
        // Replaces the backend's answer for pictures, so r1 needs neither a stored report nor a
        // signed-in account.
        f.p.functions->setHandler(QStringLiteral("getHazardReportImage"), LocalFunctions::Handler(notAPicture));
        HazardModerationModel model;
        awaitTask(model.loadImage(QStringLiteral("r1")));
        QCOMPARE(model.message(), QString());
    }

    void detailLine_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QVariantMap>("report");
        QTest::addColumn<QString>("ending");
        // German would write a decimal comma, but coordinates keep the point: 52.52 becomes
        // 52.5200.
        QTest::newRow("coordinates with four decimals and a point")
            << "de" << QVariantMap{{QStringLiteral("latitude"), 52.52}, {QStringLiteral("longitude"), 13.405}} << QStringLiteral(" · 52.5200, 13.4050");
        QTest::newRow("only a latitude is no location")
            << "de" << QVariantMap{{QStringLiteral("latitude"), 52.52}} << QStringLiteral(" · ohne Standort");
        // A text such as 52 could be converted to a number, so the rule looks at the type of the
        // value, not at whether it converts.
        QTest::newRow("text coordinates are no location")
            << "en" << QVariantMap{{QStringLiteral("latitude"), QStringLiteral("52")}, {QStringLiteral("longitude"), QStringLiteral("13")}}
            << QStringLiteral(" · no location");
        QTest::newRow("hidden comes last")
            << "en" << QVariantMap{{QStringLiteral("hidden"), true}} << QStringLiteral(" · no location · hidden");
        // The number 1 would convert to true; only a real bool counts, so the line ends without
        // the hidden mark.
        QTest::newRow("hidden must be a flag")
            << "en" << QVariantMap{{QStringLiteral("hidden"), 1}} << QStringLiteral(" · no location");
    }

    void detailLine()
    {
        QFETCH(QString, language);
        QFETCH(QVariantMap, report);
        QFETCH(QString, ending);
        HazardFixture f;
        f.p.setLanguage(language);
        // detailLine() is static and takes just the report, so the language can reach it only
        // through the platform set up by the fixture.
        QVERIFY2(HazardModerationModel::detailLine(report).endsWith(ending), qPrintable(HazardModerationModel::detailLine(report)));
    }
};

QUILLMERE_TEST_MAIN(HazardModerationTest)
#include "tst_hazard_moderation.moc"
