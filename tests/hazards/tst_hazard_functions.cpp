// The embedded backend's hazard functions: who may report what and where, what the map around a
// rider holds, withdrawing an own report, and the moderators' functions.
#include "HazardFixture.h"
#include "TestRunner.h"

#include "images/JpegDownscale.h"

#include <QImage>
#include <QTest>

namespace {

// Gives a one-colour JPEG of the wanted size as the text the imageBase64 field takes. The longer
// side is passed as the size limit, so a picture of 1281 by 20 keeps its width. If encoding fails
// the result is an empty string.
QString jpegBase64(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A QImage made from a size alone has uninitialised pixels, so it is filled before encoding.
    image.fill(Qt::darkGreen);
    // Encoded as it is, without the downscaler's size limit.
    return QString::fromLatin1(downscaledJPEG(image, JpegDownscale{std::max(width, height), 85}).value_or(QByteArray()).toBase64());
}

} // namespace

// Each test, and each data row, builds its own HazardFixture and so begins with a fresh platform.
// Requests expected to succeed go through call, where a BackendError ends the test; expected
// refusals go through refusal, which turns the error into its code and gives Ok when nothing was
// thrown.
class HazardFunctionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row starts from one of two accepted requests and changes a single field, so the
    // expected code can be traced to that field. The two unchanged requests are rows themselves,
    // which proves the starting points valid.
    void refusals_data()
    {
        QTest::addColumn<QVariantMap>("request");
        QTest::addColumn<int>("code");
        const QVariantMap berlin = HazardFixture::at(52.52, 13.405);
        // Takes the map by value, so the shared base request stays as it was. The insert replaces
        // a field that exists and adds one that does not, such as imageBase64.
        const auto with = [&](QVariantMap request, const QString &key, const QVariant &value) {
            request.insert(key, value);
            return request;
        };
        const QVariantMap category{{QStringLiteral("category"), QStringLiteral("OBSTACLE")},
                                   {QStringLiteral("location"), berlin},
                                   {QStringLiteral("speedMps"), 0.0}};
        const QVariantMap text{{QStringLiteral("text"), QStringLiteral("Schlagloch")}, {QStringLiteral("speedMps"), 1.0}};
        QTest::newRow("a category report is accepted") << category << int(BackendCode::Ok);
        QTest::newRow("a text report without position is accepted") << text << int(BackendCode::Ok);
        // The limit itself still counts as standing. Just above it, 2.51 gives FailedPrecondition
        // instead of InvalidArgument: the request is well formed, but the rider is moving.
        QTest::newRow("exactly 2.5 m/s is standing") << with(category, QStringLiteral("speedMps"), 2.5) << int(BackendCode::Ok);
        QTest::newRow("riding is refused") << with(category, QStringLiteral("speedMps"), 2.51) << int(BackendCode::FailedPrecondition);
        QTest::newRow("no speed is refused") << with(text, QStringLiteral("speedMps"), QVariant()) << int(BackendCode::InvalidArgument);
        QTest::newRow("a negative speed is refused") << with(text, QStringLiteral("speedMps"), -1.0) << int(BackendCode::InvalidArgument);
        QTest::newRow("an unknown category is refused") << with(category, QStringLiteral("category"), QStringLiteral("UFO")) << int(BackendCode::InvalidArgument);
        QTest::newRow("a lower-case category is refused") << with(category, QStringLiteral("category"), QStringLiteral("obstacle")) << int(BackendCode::InvalidArgument);
        QTest::newRow("a category report needs a position") << with(category, QStringLiteral("location"), QVariant()) << int(BackendCode::InvalidArgument);
        QTest::newRow("a latitude beyond the pole is refused") << with(category, QStringLiteral("location"), HazardFixture::at(90.5, 13)) << int(BackendCode::InvalidArgument);
        // A text report may leave out its position, but one that is sent is still checked: -180.1
        // lies just outside the range.
        QTest::newRow("a longitude beyond 180 is refused") << with(text, QStringLiteral("location"), HazardFixture::at(52, -180.1)) << int(BackendCode::InvalidArgument);
        QTest::newRow("text coordinates are refused") << with(category, QStringLiteral("location"),
                                                              QVariantMap{{QStringLiteral("latitude"), QStringLiteral("52")}, {QStringLiteral("longitude"), 13.0}})
                                                      << int(BackendCode::InvalidArgument);
        // Six characters with the blanks, two without: blanks at the ends do not count towards the
        // minimum.
        QTest::newRow("two letters are too short") << with(text, QStringLiteral("text"), QStringLiteral("  ab  ")) << int(BackendCode::InvalidArgument);
        QTest::newRow("501 characters are too long") << with(text, QStringLiteral("text"), QString(501, QLatin1Char('x'))) << int(BackendCode::InvalidArgument);
        QTest::newRow("500 characters are fine") << with(text, QStringLiteral("text"), QString(500, QLatin1Char('x'))) << int(BackendCode::Ok);
        QTest::newRow("a picture that is no JPEG is refused") << with(text, QStringLiteral("imageBase64"), QStringLiteral("aGVsbG8=")) << int(BackendCode::InvalidArgument);
        QTest::newRow("a picture that is no Base64 is refused") << with(text, QStringLiteral("imageBase64"), QStringLiteral("%%%")) << int(BackendCode::InvalidArgument);
        // One pixel over on the longer side is enough for a refusal, however low the picture is;
        // the next row shows that 1280 itself passes.
        QTest::newRow("a picture larger than 1280 is refused") << with(text, QStringLiteral("imageBase64"), jpegBase64(1281, 20)) << int(BackendCode::InvalidArgument);
        QTest::newRow("a picture of 1280 is accepted") << with(text, QStringLiteral("imageBase64"), jpegBase64(1280, 20)) << int(BackendCode::Ok);
    }

    // The sign-up leaves the rider signed in, so no row fails for want of a user. The new fixture
    // per row also keeps an accepted report from being merged with that of an earlier row.
    void refusals()
    {
        QFETCH(QVariantMap, request);
        QFETCH(int, code);
        HazardFixture f;
        f.signUp(QStringLiteral("rider@example.com"));
        QCOMPARE(int(f.refusal(QStringLiteral("submitHazardReport"), request)), code);
    }

    // The account exists and is then signed out, so only the missing session can be the reason.
    // The requests are empty, which means the sign-in check has to come before the check of the
    // arguments: otherwise a call without its reportId could answer InvalidArgument.
    void signedOutCallersAreRefused()
    {
        HazardFixture f;
        f.signUp(QStringLiteral("rider@example.com"));
        f.p.auth->signOut();
        for (const char *name : {"getHazardReportConfig", "submitHazardReport", "getHazardReports", "getOwnHazardReports",
                                 "deleteHazardReport", "getHazardReportsAdmin", "moderateHazardReport", "getHazardReportImage"})
            QCOMPARE(f.refusal(QLatin1String(name)), BackendCode::Unauthenticated);
    }

    void theMapHoldsLiveNearbyReportsNearestFirstWithoutAuthors()
    {
        HazardFixture f;
        f.signUp(QStringLiteral("rider@example.com"));
        // The farther report is made first, so an answer in order of creation would fail the order
        // checked below.
        const QString far = f.report(QStringLiteral("POLICE"), 52.70, 13.405);   // about 20 km north
        const QString near = f.report(QStringLiteral("FIRE"), 52.53, 13.405);    // about 1 km north
        f.report(QStringLiteral("TOW"), 53.00, 13.405);                           // about 53 km: outside
        const QVariantList reports = f.nearby(52.52, 13.405);
        QCOMPARE(reports.size(), 2);
        QCOMPARE(reports[0].toMap().value(QStringLiteral("id")).toString(), near);
        QCOMPARE(reports[1].toMap().value(QStringLiteral("id")).toString(), far);
        const QVariantMap first = reports[0].toMap();
        // A hundredth of a degree of latitude is about 1112 m on a sphere of 6371 km radius; the 5
        // m leave room for a slightly different radius or formula.
        QVERIFY(std::abs(first.value(QStringLiteral("distanceMeters")).toDouble() - 1112) < 5);
        QVERIFY(!first.contains(QStringLiteral("authorUid")));
        QVERIFY(!first.contains(QStringLiteral("confirmedBy")));
        // A report lives an hour; after that the map no longer shows it.
        f.p.clock->advance(60 * 60 * 1000 + 1);
        // The functions were registered with the test clock, so advancing it by an hour and a
        // millisecond ages the reports without waiting.
        QVERIFY(f.nearby(52.52, 13.405).isEmpty());
    }

    // Four decimals are kept, a step of about 11 m in latitude: 52.123456789 becomes 52.1235 and
    // 13.987654321 becomes 13.9877. The document is read straight from the database, so rounding
    // only in the answers would not pass.
    void theStoredPositionIsRounded()
    {
        HazardFixture f;
        f.signUp(QStringLiteral("rider@example.com"));
        const QString id = f.report(QStringLiteral("OBSTACLE"), 52.123456789, 13.987654321);
        const QVariantMap stored = awaitTask(f.p.database->getDocument(DocumentPath(QStringLiteral("hazardReports"), id))).data;
        QCOMPARE(stored.value(QStringLiteral("latitude")).toDouble(), 52.1235);
        QCOMPARE(stored.value(QStringLiteral("longitude")).toDouble(), 13.9877);
    }

    // A report of the same category close by joins the existing one instead of making another. The
    // repeats lie 0.0002 and 0.0005 degrees north of the first, about 22 m and 56 m.
    void aNearbyTwinIsConfirmedOncePerRider()
    {
        HazardFixture f;
        f.signUp(QStringLiteral("first@example.com"));
        const QString id = f.report(QStringLiteral("ACCIDENT"), 52.52, 13.405);
        // Again by the same rider: merged, but no second confirmation.
        QVERIFY(f.call(QStringLiteral("submitHazardReport"), {{QStringLiteral("category"), QStringLiteral("ACCIDENT")},
                                                              {QStringLiteral("location"), HazardFixture::at(52.5202, 13.405)},
                                                              {QStringLiteral("speedMps"), 0.0}})
                    .toMap().value(QStringLiteral("merged")).toBool());
        f.signUp(QStringLiteral("second@example.com"));
        // A merged report answers with the id of the existing one, which is how the twin is
        // recognised here.
        QCOMPARE(f.report(QStringLiteral("ACCIDENT"), 52.5205, 13.405), id);
        // Another category at the same place is a report of its own.
        QVERIFY(f.report(QStringLiteral("POLICE"), 52.52, 13.405) != id);
        const QVariantList reports = f.nearby(52.52, 13.405);
        QCOMPARE(reports.size(), 2);
        for (const QVariant &report : reports) {
            const QVariantMap entry = report.toMap();
            // The author counts as the first confirmation. The accident therefore has 2, its
            // author and the second rider, with the author's repeat adding nothing; the police
            // report has 1.
            QCOMPARE(entry.value(QStringLiteral("confirmations")).toInt(), entry.value(QStringLiteral("id")) == id ? 2 : 1);
        }
    }

    // Follows three reports of one author: one nobody else confirms, one a second rider confirms,
    // and one with text but no position. Withdrawing deletes the first, but only detaches the
    // author from the second.
    void ownReportsAndWithdrawal()
    {
        HazardFixture f;
        const QString author = f.signUp(QStringLiteral("author@example.com"));
        const QString lonely = f.report(QStringLiteral("FIRE"), 52.0, 13.0);
        const QString confirmed = f.report(QStringLiteral("TOW"), 52.3, 13.3);
        f.call(QStringLiteral("submitHazardReport"), {{QStringLiteral("text"), QStringLiteral("Glatteis auf der Brücke")},
                                                      {QStringLiteral("speedMps"), 0.0}});
        QCOMPARE(f.call(QStringLiteral("getOwnHazardReports")).toMap().value(QStringLiteral("reports")).toList().size(), 3);

        f.signUp(QStringLiteral("other@example.com"));
        // Same category and place as the confirmed report, so this merges into it and raises its
        // confirmations to 2.
        f.report(QStringLiteral("TOW"), 52.3, 13.3);
        // Nobody withdraws another rider's report.
        QCOMPARE(f.refusal(QStringLiteral("deleteHazardReport"), {{QStringLiteral("reportId"), lonely}}), BackendCode::PermissionDenied);
        // The id is refused for its form, before any lookup could answer NotFound. Ids become part
        // of document paths, where a slash would change which document is meant.
        QCOMPARE(f.refusal(QStringLiteral("deleteHazardReport"), {{QStringLiteral("reportId"), QStringLiteral("../x")}}), BackendCode::InvalidArgument);
        // Confirming a report does not make it the rider's own, so the merged one is not listed.
        QVERIFY(f.call(QStringLiteral("getOwnHazardReports")).toMap().value(QStringLiteral("reports")).toList().isEmpty());

        // Withdrawal is judged by the signed-in user, and the last sign-up left the other rider
        // signed in.
        f.signIn(QStringLiteral("author@example.com"));
        f.call(QStringLiteral("deleteHazardReport"), {{QStringLiteral("reportId"), lonely}});
        f.call(QStringLiteral("deleteHazardReport"), {{QStringLiteral("reportId"), confirmed}});
        // A second withdrawal finds nothing, which shows that the unconfirmed report was really
        // deleted.
        QCOMPARE(f.refusal(QStringLiteral("deleteHazardReport"), {{QStringLiteral("reportId"), lonely}}), BackendCode::NotFound);
        // The confirmed report stays for the rider who confirmed it, without its author.
        const QVariantList reports = f.nearby(52.3, 13.3);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports[0].toMap().value(QStringLiteral("id")).toString(), confirmed);
        // Down from 2: the author's confirmation went with the withdrawal and the other rider's
        // stays.
        QCOMPARE(reports[0].toMap().value(QStringLiteral("confirmations")).toInt(), 1);
        const QVariantList own = f.call(QStringLiteral("getOwnHazardReports")).toMap().value(QStringLiteral("reports")).toList();
        // Only the text report is left. Having been sent without a position, it must lack the
        // latitude key altogether, since a 0 would read as a place on the equator.
        QCOMPARE(own.size(), 1);
        QVERIFY(!own[0].toMap().contains(QStringLiteral("latitude")));
        QVERIFY(author.size() > 0);
    }

    // Takes one report with a picture through refusal to its author, then hiding, showing and
    // deletion by a moderator. The steps build on each other, so their order matters.
    void moderationIsForModeratorsOnly()
    {
        HazardFixture f;
        f.signUp(QStringLiteral("rider@example.com"));
        const QString id = f.call(QStringLiteral("submitHazardReport"),
                                  {{QStringLiteral("text"), QStringLiteral("Baustelle ohne Schild")},
                                   {QStringLiteral("location"), HazardFixture::at(52.52, 13.405)},
                                   {QStringLiteral("imageBase64"), jpegBase64(40, 30)},
                                   {QStringLiteral("speedMps"), 0.0}})
                               .toMap().value(QStringLiteral("id")).toString();
        const QVariantMap hide{{QStringLiteral("reportId"), id}, {QStringLiteral("action"), QStringLiteral("hide")}};
        QCOMPARE(f.refusal(QStringLiteral("getHazardReportsAdmin")), BackendCode::PermissionDenied);
        QCOMPARE(f.refusal(QStringLiteral("moderateHazardReport"), hide), BackendCode::PermissionDenied);
        // Even the author may not fetch the picture of the own report.
        QCOMPARE(f.refusal(QStringLiteral("getHazardReportImage"), {{QStringLiteral("reportId"), id}}), BackendCode::PermissionDenied);

        // Signs the moderator in, in place of the rider. The role is stored in the user's
        // document, and the calls refused above now pass.
        f.signUp(QStringLiteral("mod@example.com"), QStringLiteral("MODERATOR"));
        const QVariantList all = f.call(QStringLiteral("getHazardReportsAdmin")).toMap().value(QStringLiteral("reports")).toList();
        QCOMPARE(all.size(), 1);
        QVERIFY(all[0].toMap().value(QStringLiteral("hasImage")).toBool());
        const QByteArray picture = QByteArray::fromBase64(
            f.call(QStringLiteral("getHazardReportImage"), {{QStringLiteral("reportId"), id}}).toMap().value(QStringLiteral("base64")).toString().toLatin1());
        // JPEG is lossy, so the size is compared and not the pixels.
        QCOMPARE(QImage::fromData(picture).size(), QSize(40, 30));

        f.call(QStringLiteral("moderateHazardReport"), hide);
        // Hiding takes the report off the map even for the moderator, while the moderators' list
        // keeps it with its hidden flag set; without that entry it could not be found again to be
        // shown.
        QVERIFY(f.nearby(52.52, 13.405).isEmpty());
        QVERIFY(f.call(QStringLiteral("getHazardReportsAdmin")).toMap().value(QStringLiteral("reports")).toList()[0].toMap().value(QStringLiteral("hidden")).toBool());
        f.call(QStringLiteral("moderateHazardReport"), {{QStringLiteral("reportId"), id}, {QStringLiteral("action"), QStringLiteral("show")}});
        QCOMPARE(f.nearby(52.52, 13.405).size(), 1);
        // The role alone is not enough: an action other than the known ones is refused for a
        // moderator too.
        QCOMPARE(f.refusal(QStringLiteral("moderateHazardReport"), {{QStringLiteral("reportId"), id}, {QStringLiteral("action"), QStringLiteral("ban")}}),
                 BackendCode::InvalidArgument);
        f.call(QStringLiteral("moderateHazardReport"), {{QStringLiteral("reportId"), id}, {QStringLiteral("action"), QStringLiteral("delete")}});
        QVERIFY(f.call(QStringLiteral("getHazardReportsAdmin")).toMap().value(QStringLiteral("reports")).toList().isEmpty());
        // Deleting has to remove the stored picture as well as the document. The file name is
        // built from the report's id, so once the document is gone nothing here would lead to a
        // picture left behind.
        QVERIFY(!f.p.storage->data(QStringLiteral("hazardReports/%1.jpg").arg(id)).has_value());
    }
};

QUILLMERE_TEST_MAIN(HazardFunctionsTest)
#include "tst_hazard_functions.moc"
