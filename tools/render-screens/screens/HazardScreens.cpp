/*
 * Prepares the hazard pictures: the rider's view with many, few or no reports, and the moderator's
 * list. Both preparations register the local hazard functions, create the accounts, and then store
 * reports built by renderedReport(), which derives a whole report from an index. The rider's
 * screens differ only in the schema version, the number of reports and the picture height. The
 * moderation screen changes some of the generated reports before storing them.
 */
#include "../ScreenRegistry.h"

#include "localserver/LocalHazardFunctions.h"

#include "backend/DocumentDatabase.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFileStorage.h"
#include "backend/local/LocalFunctions.h"
#include "testing/FakeLocationService.h"
#include "../FixtureWait.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QtMath>

namespace {
namespace SCREENS_FILE {

const QUrl hazardsScreen(QStringLiteral("qrc:/qt/qml/Quillmere/Hazards/qml/HazardsView.qml"));
const QUrl hazardModeration(QStringLiteral("qrc:/qt/qml/Quillmere/Hazards/qml/HazardModerationView.qml"));

// The rider stands in the middle of Berlin.
constexpr double riderLatitude = 52.52;
// The reports are placed relative to this point and the location service answers with it, so the
// distances stay right when both constants are moved together.
constexpr double riderLongitude = 13.405;

// The array lengths are repeated as the plain numbers 7 and 3 in renderedReport(), which have to
// change with them.
const char *const renderCategories[] = {"ACCIDENT", "POLICE", "AMBULANCE", "FIRE", "TOW", "OBSTACLE", "ROAD_CLOSED"};
const char *const renderTexts[] = {"Ölspur in der Kurve nach der Ampel", "Baustelle ohne Beschilderung, Radweg endet plötzlich",
                                   "Scherben auf dem Radweg"};

// Everything follows from the index and the given time, so the same call gives the same report.
// Index 0 is 2 minutes old and index 44 is 310 minutes old, yet each expires three hours after
// `now`, so old reports are still current in the picture.
QVariantMap renderedReport(int index, qint64 now, const QString &author)
{
    // A spiral around the rider, out to about 18 km.
    const double angle = index * 2.4;
    // The radius is in degrees of latitude: index 44 gives 0.01 + 0.154 = 0.164, about 18 km.
    // Longitude is stretched by 1.6 because a degree of it is shorter at this latitude, which
    // keeps the spiral nearly round.
    const double radius = 0.01 + index * 0.0035;
    // A report has either a category or a free text. Index 5 gets a text and an empty category,
    // while index 6 is back to a category, ROAD_CLOSED.
    const bool text = index % 6 == 5;
    QVariantMap report{{QStringLiteral("authorUid"), author},
                       {QStringLiteral("category"), text ? QString() : QString::fromLatin1(renderCategories[index % 7])},
                       {QStringLiteral("text"), text ? QString::fromUtf8(renderTexts[index % 3]) : QString()},
                       {QStringLiteral("latitude"), riderLatitude + radius * qSin(angle)},
                       {QStringLiteral("longitude"), riderLongitude + radius * 1.6 * qCos(angle)},
                       {QStringLiteral("hasLocation"), true},
                       {QStringLiteral("createdAt"), now - (index * 7 + 2) * 60'000},
                       {QStringLiteral("expiresAt"), now + 3 * 3'600'000},
                       {QStringLiteral("confirmations"), 1 + index % 4},
                       {QStringLiteral("confirmedBy"), QVariantList{author}},
                       {QStringLiteral("hidden"), false},
                       {QStringLiteral("hasImage"), false}};
    return report;
}

// A signed-in rider standing still in Berlin with `count` reports around, two of them the rider's own.
QVariantMap prepareHazards(RenderContext &context, int schemaVersion, int count)
{
    TestPlatform &p = context.platform;
    registerLocalHazardFunctions(*p.functions, *p.database, *p.storage, *p.clock, schemaVersion);
    // The rider's account is created second because the last account created stays signed in;
    // swapped, the first two reports would belong to somebody else.
    const QString other = awaitFixture(p.auth->createAccount(QStringLiteral("other@example.com"), QStringLiteral("secret-123"))).uid;
    const QString rider = awaitFixture(p.auth->createAccount(QStringLiteral("rider@example.com"), QStringLiteral("secret-123"))).uid;
    const qint64 now = p.clock->nowMs();
    for (int i = 0; i < count; ++i) {
        const QString author = i < 2 ? rider : other;
        // The number is padded to two digits, r00 to r44, so that ids sort as text in the order of
        // the index.
        awaitFixture(p.database->set(DocumentPath(QStringLiteral("hazardReports"), QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0'))),
                                     renderedReport(i, now, author)));
    }
    // Permission and position are both set in advance, so the view can get a fix without a prompt
    // that nobody would answer.
    p.location->presetAuthorization(LocationService::Authorization::AuthorizedWhenInUse);
    p.location->setRequestAnswer(LocationOutcome(p.location->fixNow(riderLatitude, riderLongitude, 5, 0)));
    return {};
}

const ScreenRegistration mapAndList({
    QStringLiteral("hazards-map"),
    hazardsScreen,
    [](RenderContext &context) { return prepareHazards(context, 2, 45); },
    QSize(390, 2700),
});

const ScreenRegistration categoryGrid({
    QStringLiteral("hazards-grid"),
    hazardsScreen,
    [](RenderContext &context) { return prepareHazards(context, 1, 0); },
    QSize(390, 1500),
});

const ScreenRegistration textForm({
    QStringLiteral("hazards-form"),
    hazardsScreen,
    [](RenderContext &context) { return prepareHazards(context, 2, 3); },
    QSize(390, 1900),
});

// A moderator's list: a hidden report with a picture, a free-text one without position, and more.
QVariantMap prepareModeration(RenderContext &context)
{
    TestPlatform &p = context.platform;
    registerLocalHazardFunctions(*p.functions, *p.database, *p.storage, *p.clock);
    const QString uid = awaitFixture(p.auth->createAccount(QStringLiteral("mod@example.com"), QStringLiteral("secret-123"))).uid;
    awaitFixture(p.database->set(DocumentPath(QStringLiteral("users"), uid), {{QStringLiteral("role"), QStringLiteral("MODERATOR")}}));
    const qint64 now = p.clock->nowMs();
    for (int i = 0; i < 5; ++i) {
        // Indexes 3 to 7 are used, which gives FIRE, TOW, a free text, ROAD_CLOSED and ACCIDENT.
        QVariantMap report = renderedReport(i + 3, now, QStringLiteral("someone"));
        if (i == 0) {
            report.insert(QStringLiteral("hidden"), true);
            report.insert(QStringLiteral("hasImage"), true);
            report.insert(QStringLiteral("text"), QString::fromUtf8(renderTexts[1]));
        }
        // This is index 5, already a free-text report. The coordinates are removed as well as the
        // flag cleared, so the document holds no position at all.
        if (i == 2) {
            report.insert(QStringLiteral("text"), QString::fromUtf8(renderTexts[0]));
            report.insert(QStringLiteral("hasLocation"), false);
            report.remove(QStringLiteral("latitude"));
            report.remove(QStringLiteral("longitude"));
        }
        awaitFixture(p.database->set(DocumentPath(QStringLiteral("hazardReports"), QStringLiteral("m%1").arg(i)), report));
    }
    return {};
}

const ScreenRegistration moderation({
    QStringLiteral("hazard-moderation"),
    hazardModeration,
    prepareModeration,
});

} // namespace SCREENS_FILE
} // namespace
