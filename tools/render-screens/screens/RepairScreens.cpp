/*
 * Registers pictures of the repair view and of a single repair entry card. For the view, withModel
 * prepares a signed-in rider, creates a RepairViewModel, prefills it and lets an optional function
 * drive it further before the screen receives it, so the picture starts from a finished state.
 * Mode 0 is used for the lookup form and mode 1 for the database list. The card screens need no
 * backend: they pass an entry built in memory.
 */
#include "../ScreenRegistry.h"

#include "entries/RepairEntry.h"
#include "localserver/LocalAssistantFunctions.h"
#include "localserver/LocalRepairFunctions.h"
#include "lookup/RecentLookup.h"
#include "lookup/RepairViewModel.h"
#include "session/AuthViewModel.h"

#include "Platform.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "testing/InMemorySettings.h"
#include "../FixtureWait.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QCoreApplication>

namespace {
namespace SCREENS_FILE {

const QUrl repairView(QStringLiteral("qrc:/qt/qml/Quillmere/Repair/qml/RepairView.qml"));
const QUrl entryCard(QStringLiteral("qrc:/qt/qml/Quillmere/Repair/qml/RepairEntryCard.qml"));

// The view model handed to the screen, kept until the platform goes.
struct RenderedRepairModel
{
    // Owns the model, while the screen gets a bare QObject pointer to it. The holder is shared
    // through the platform because the model must outlive the function that creates it; assigning
    // a new model destroys the previous one.
    std::unique_ptr<RepairViewModel> model;
};

// A signed-in rider with a scooter in the garage, two recent lookups and the built-in knowledge
// base, the repair and assistant functions answering.
void prepareRider(TestPlatform &platform)
{
    registerLocalRepairFunctions(*platform.functions, *platform.database, *platform.clock);
    registerLocalAssistantFunctions(*platform.functions, *platform.database, *platform.clock);
    seedLocalRepairKnowledgeBase(*platform.database, *platform.clock);
    const Query entries{CollectionPath(QStringLiteral("repairEntries"))};
    // The seeding call above is not awaited, so the query is repeated until the collection has at
    // least one entry. Without this, a lookup could run against an empty knowledge base.
    waitForFixture([&] { return !awaitFixture(platform.database->getDocuments(entries)).isEmpty(); });

    const QString uid = awaitFixture(platform.auth->createAccount(QStringLiteral("mara@example.com"), QStringLiteral("secret-123"))).uid;
    platform.auth->markEmailVerified(uid);
    // Follows the marking, so that the signed-in account is refreshed with its email already
    // verified.
    awaitFixture(platform.auth->reload());
    awaitFixture(platform.database->set(DocumentPath(QStringLiteral("users"), uid),
                                        {{QStringLiteral("username"), QStringLiteral("mara_rides")},
                                         {QStringLiteral("usernameLower"), QStringLiteral("mara_rides")}}));
    awaitFixture(platform.database->set(DocumentPath::parse(QStringLiteral("users/") + uid + QStringLiteral("/garage/g1")),
                                        {{QStringLiteral("vehicleCategory"), QStringLiteral("E_SCOOTER")},
                                         {QStringLiteral("brand"), QStringLiteral("Voltaro")},
                                         {QStringLiteral("model"), QStringLiteral("V1")},
                                         {QStringLiteral("isSelected"), true}}));
    // The key contains the uid, so this can only follow the account's creation. Both lookups name
    // the same brand and model as the garage vehicle above, which is what ties them to the
    // prefilled form.
    platform.settings->setValue(
        QStringLiteral("repair-history-") + uid,
        encodeRecentLookups({{QStringLiteral("E_SCOOTER"), QStringLiteral("Voltaro"), QStringLiteral("V1"), QStringLiteral("E14")},
                             {QStringLiteral("E_SCOOTER"), QStringLiteral("Voltaro"), QStringLiteral("V1"), QStringLiteral("E21")}}));
    AuthViewModel &session = Platform::current().shared<AuthViewModel>();
    // withModel dereferences currentUser() right after this function returns, so the session has
    // to know its user by then.
    waitForFixture([&] { return session.hasCurrentUser(); });
}

// The rider's view model after the screen's first appearance, then `drive` on it.
QVariantMap withModel(TestPlatform &platform, int mode, const std::function<void(RepairViewModel &)> &drive = {})
{
    prepareRider(platform);
    auto &holder = Platform::current().shared<RenderedRepairModel>();
    // Created only after prepareRider, so the garage, the recent lookups and the knowledge base
    // are in place before the model exists.
    holder.model = std::make_unique<RepairViewModel>();
    RepairViewModel &vm = *holder.model;
    awaitFixture(vm.prefill(*Platform::current().shared<AuthViewModel>().currentUser()));
    // `drive` is empty by default, and calling an empty std::function would throw.
    if (drive)
        drive(vm);
    // The cast stores the pointer in the variant as a QObject pointer, not under the model's own
    // type.
    return {{QStringLiteral("mode"), mode}, {QStringLiteral("model"), QVariant::fromValue(static_cast<QObject *>(&vm))}};
}

// The form prefilled from the garage, with recent lookups of that scooter.
const ScreenRegistration lookupForm({
    QStringLiteral("repair-lookup"),
    repairView,
    [](RenderContext &context) { return withModel(context.platform, 0); },
    QSize(390, 1000),
});

// A code the knowledge base does not hold: the research runs (the form stays usable).
const ScreenRegistration researching({
    QStringLiteral("repair-lookup-researching"),
    repairView,
    [](RenderContext &context) {
        return withModel(context.platform, 0, [](RepairViewModel &vm) {
            // The code is set before lookup() because that call takes no arguments and works from
            // the model's state; the same goes for the problem text and askProblemHint() in the
            // next registration.
            vm.setLookupCode(QStringLiteral("E77"));
            awaitFixture(vm.lookup());
        });
    },
});

// A known code: the entry opened below the button, and a hint.
const ScreenRegistration entryOpened({
    QStringLiteral("repair-lookup-entry"),
    repairView,
    [](RenderContext &context) {
        return withModel(context.platform, 0, [](RepairViewModel &vm) {
            vm.setLookupCode(QStringLiteral("E10"));
            awaitFixture(vm.lookup());
            vm.setProblemText(QStringLiteral("Das Display zeigt nichts mehr an"));
            awaitFixture(vm.askProblemHint());
        });
    },
    QSize(390, 1500),
});

const ScreenRegistration databaseList({
    QStringLiteral("repair-database"),
    repairView,
    [](RenderContext &context) { return withModel(context.platform, 1); },
});

const ScreenRegistration databaseEmpty({
    QStringLiteral("repair-database-empty"),
    repairView,
    [](RenderContext &context) {
        return withModel(context.platform, 1, [](RepairViewModel &vm) { vm.setQuery(QStringLiteral("XYZ")); });
    },
});

const ScreenRegistration databaseError({
    QStringLiteral("repair-database-error"),
    repairView,
    [](RenderContext &context) {
        QVariantMap properties = withModel(context.platform, 1);
        // Must come after withModel: prepareRider itself reads `repairEntries` until an entry
        // appears, and a failure injected earlier would hit that read instead of the screen's.
        context.platform.database->injectFailure(DatabaseOperation::Read, QStringLiteral("repairEntries"), BackendCode::Unavailable, 10);
        return properties;
    },
});

// `verified` decides two fields together: the community mark and the check time, which is 0 for an
// unverified entry. The remaining fields are the same for both cards, so the pictures differ only
// in what the callers change.
RepairEntry cardEntry(bool verified)
{
    RepairEntry entry;
    entry.id = QStringLiteral("voltaro-v1-e21");
    entry.vehicleCategory = VehicleCategory::eScooter;
    entry.brand = QStringLiteral("Voltaro");
    entry.model = QStringLiteral("V1");
    entry.errorCode = QStringLiteral("E21");
    entry.title = QStringLiteral("Akku-Kommunikation unterbrochen");
    entry.description = QStringLiteral("Das Batteriemanagement antwortet nicht. Oft nach Tiefentladung oder bei einem feuchten Stecker.");
    entry.solutionSteps = {QStringLiteral("Roller vollständig laden."), QStringLiteral("Ladebuchse trocknen lassen."),
                           QStringLiteral("Akku prüfen lassen – nicht selbst öffnen.")};
    entry.difficulty = RepairDifficulty::hard;
    entry.communityVerified = verified;
    entry.sourceUrl = QStringLiteral("https://wissen.quillmere.example/reparatur/voltaro-v1-e21");
    entry.checkedAtEpochMillis = verified ? 1765000000000 : 0;
    return entry;
}

// The card opened, with the wrong-entry report under its chips.
const ScreenRegistration cardOpen({
    QStringLiteral("repair-entry-card-report"),
    entryCard,
    [](RenderContext &) {
        return QVariantMap{{QStringLiteral("entry"), cardEntry(true).toVariantMap()}, {QStringLiteral("expanded"), true}};
    },
    QSize(390, 640),
    16,
});

// A generated entry without a check date and with a plain-http source: neither date nor link shows.
const ScreenRegistration cardInsecureSource({
    QStringLiteral("repair-entry-card-generated"),
    entryCard,
    [](RenderContext &) {
        // Differs from the other card in four fields: no community mark, check time 0, an empty id
        // and an `http` source in place of `https`.
        RepairEntry entry = cardEntry(false);
        entry.id.clear();
        entry.sourceUrl = QStringLiteral("http://wissen.quillmere.example/reparatur/e21");
        return QVariantMap{{QStringLiteral("entry"), entry.toVariantMap()}, {QStringLiteral("expanded"), true}};
    },
    QSize(390, 560),
    16,
});

} // namespace SCREENS_FILE
} // namespace
