/*
 * Puts the desktop app together around a backend that runs on the device itself. `makeAppPlatform`
 * chooses the device services, with real sensors or replayed recordings, and hands them to
 * `assembleAppPlatform`, which opens the document store, builds the backend on it and registers
 * the server functions and the erasure steps. Many of these parts hold plain references to the
 * clock, the store and the small local servers, so the returned `AppPlatform` takes over the
 * owners. Addresses of local servers travel through the settings and are rewritten or removed at
 * each start.
 */
#include "AppPlatform.h"
#include "RecordedRides.h"

#include "data/localserver/LocalFeedErasure.h"
#include "data/localserver/LocalFeedFunctions.h"
#include "localserver/LocalCommentFunctions.h"
#include "localserver/LocalGifService.h"
#include "stickers/StickerHosts.h"
#include "feedback/LocalFeedbackFunctions.h"
#include "help/HelpPage.h"
#include "localserver/LocalAccountFunctions.h"
#include "localserver/LocalAssistantErasure.h"
#include "localserver/LocalChatErasure.h"
#include "localserver/LocalCommentErasure.h"
#include "localserver/LocalGarageErasure.h"
#include "localserver/LocalMediaErasure.h"
#include "localserver/LocalRelayErasure.h"
#include "localserver/LocalRepairErasure.h"
#include "localserver/LocalSafetyErasure.h"
#include "localserver/SocialGraphErasure.h"
#include "localserver/LocalLegalDocuments.h"
#include "localserver/LocalCommunityFunctions.h"
#include "localserver/LocalModerationFunctions.h"
#include "localserver/LocalHazardFunctions.h"
#include "localserver/LocalPartnerFunctions.h"
#include "localserver/LocalSafetyFunctions.h"
#include "localserver/LocalStoryFunctions.h"
#include "localserver/LocalShortUploadFunctions.h"
#include "localserver/LocalVideoHost.h"
#include "upload/BunnyTusUploader.h"
#include "push/LocalPushFunctions.h"
#include "localserver/LocalRelayFunctions.h"
#include "localserver/LocalChatFunctions.h"
#include "localserver/LocalFriendFunctions.h"
#include "localserver/LocalAssistantFunctions.h"
#include "localserver/LocalWishFunctions.h"
#include "localserver/LocalRepairFunctions.h"
#include "LocalAccessRules.h"
#include "localserver/LocalStationFunctions.h"
#include "localserver/ScooterCatalogueSeed.h"
#include "places/StationDirectory.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "bluetooth/QtBluetoothStack.h"
#include "backend/local/AccountErasure.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalBackend.h"
#include "backend/local/LocalDocumentServer.h"
#include "backend/local/LocalFileStorage.h"
#include "backend/local/LocalPushService.h"
#include "backend/local/RuledDocumentDatabase.h"
#include "core/RealClock.h"
#include "device/ConfiguredAppearance.h"
#include "device/DesktopHaptics.h"
#include "device/DesktopUrlOpener.h"
#include "device/LocalNotificationCenter.h"
#include "device/QtNetworkPath.h"
#include "device/QSettingsStore.h"
#include "device/SealedKeychain.h"
#include "device/StaticAppInfo.h"
#include "device/SystemClipboard.h"
#include "device/SystemDeviceLocale.h"
#include "sensors/DesktopAudioSession.h"
#include "sensors/KeptPosition.h"
#include "sensors/QtAlarmPlayer.h"
#include "sensors/QtLocationService.h"
#include "sensors/QtMotionService.h"
#include "testing/FakeLocationService.h"
#include "testing/FakeMotionService.h"

#include <QDir>
#include <QPointer>
#include <QTextStream>

// Serves as the `announce` callback of the account and safety functions and also reports a
// recovered store. `Qt::endl` flushes, so the line appears at once even when the output is piped.
void announceLocalMail(const QString &line)
{
    QTextStream(stdout) << line << Qt::endl;
}

namespace {

// The video host on the port of the last run when it is free, so the addresses in stored shorts
// keep working; the uploader finds it through its setting.
std::shared_ptr<LocalVideoHost> startVideoHost(const QDir &dir, Clock &clock, DocumentDatabase &database,
                                               Settings &settings)
{
    auto host = std::make_shared<LocalVideoHost>(dir.filePath(QStringLiteral("backend/videos")), clock, database);
    const QUrl earlier(settings.text(BunnyTusUploader::uploadHostKey).value_or(QString()));
    // Only an http origin from an earlier run lends its port: one that ended in port 51234 asks
    // for 51234 again. No setting, another scheme or an origin without a port gives 0, which asks
    // for no particular port. The clamp keeps the cast to `quint16` from wrapping.
    const int port = earlier.scheme() == QLatin1String("http") ? earlier.port(0) : 0;
    if (!host->start(quint16(std::clamp(port, 0, 65535)))) {
        // The address of an earlier run would otherwise stay in the settings and send uploads to a
        // host that is not running. The null result tells the caller to go on without uploads.
        settings.remove(BunnyTusUploader::uploadHostKey);
        return nullptr;
    }
    // Written after the start, because only then is the port in use known; it can differ from the
    // one asked for.
    settings.setValue(BunnyTusUploader::uploadHostKey, host->origin().toString());
    return host;
}

} // namespace

AppPlatform makeAppPlatform(const QString &dataDir, const QString &version, const SensorRecording &recording)
{
    const QDir dir(dataDir);
    Platform::Services services;
    auto clock = std::make_unique<RealClock>();
    // Plain pointers to the replay services, kept so the caller can feed them after their owners
    // have moved into `services`. With real sensors they stay null.
    FakeLocationService *recordedLocation = nullptr;
    FakeMotionService *recordedMotion = nullptr;
    std::unique_ptr<KeptPosition> keptPosition;
    LocationTrack track;
    MotionRecording motion;
    if (recording.isEmpty()) {
        services.location = std::make_unique<QtLocationService>(*clock);
        services.motion = std::make_unique<QtMotionService>(*clock);
    } else {
        // Read both files first: a broken one stops the start with its line number.
        if (!recording.trackPath.isEmpty())
            track = LocationTrack::load(recording.trackPath);
        // Either recording may be given alone; the other then keeps its empty default, and the
        // checks below treat it as holding nothing.
        if (!recording.motionPath.isEmpty())
            motion = MotionRecording::load(recording.motionPath);
        auto location = std::make_unique<FakeLocationService>(*clock);
        // Permission is set both as the present state and as the answer to a prompt, so a replay
        // is allowed whichever of the two the app goes by.
        location->presetAuthorization(LocationService::Authorization::AuthorizedAlways);
        location->setPromptAnswer(LocationService::Authorization::AuthorizedAlways);
        // A position asked for outside a ride is the device at rest, where the last ride ended.
        if (!track.points.isEmpty())
            keptPosition = restWhereTheDeviceWas(*location, dataDir, *clock, track.points.first());
        auto sensors = std::make_unique<FakeMotionService>(*clock);
        // Only the kinds the recording holds: a ride listens to device motion whenever it exists.
        bool hasDeviceMotion = false;
        bool hasAccelerometer = false;
        // Looks through the whole recording for the two kinds. A file with accelerometer samples
        // alone gives false and true; without a motion file both stay false and neither sensor is
        // offered.
        for (const MotionRecording::Sample &sample : motion.samples) {
            hasDeviceMotion = hasDeviceMotion || std::holds_alternative<DeviceMotionSample>(sample);
            hasAccelerometer = hasAccelerometer || std::holds_alternative<AccelerometerSample>(sample);
        }
        sensors->setDeviceMotionAvailable(hasDeviceMotion);
        sensors->setAccelerometerAvailable(hasAccelerometer);
        // Taken before the moves below, after which `location` and `sensors` would be null.
        recordedLocation = location.get();
        recordedMotion = sensors.get();
        services.location = std::move(location);
        services.motion = std::move(sensors);
    }
    services.audioSession = std::make_unique<DesktopAudioSession>();
    services.alarmPlayers = std::make_unique<QtAlarmPlayerFactory>();
    // Has to exist before the keychain further down, which is built on a reference to these
    // settings.
    services.settings = std::make_unique<QSettingsStore>(dir.filePath(QStringLiteral("settings.ini")));
    services.locale = std::make_unique<SystemDeviceLocale>();
    services.appearance = ConfiguredAppearance::fromEnvironment();
    services.appInfo = std::make_unique<StaticAppInfo>(version, QStringLiteral("1"));
    services.urlOpener = std::make_unique<DesktopUrlOpener>();
    services.clipboard = std::make_unique<SystemClipboard>(*clock);
    services.haptics = std::make_unique<DesktopHaptics>();
    services.notifications = std::make_unique<LocalNotificationCenter>(true, deliveredNotificationsFile(dataDir));
    // The settings file alone never yields a secret: the key that seals them is in its own file.
    services.keychain = std::make_unique<SealedKeychain>(*services.settings, dir.filePath(QStringLiteral("keychain.secret")));
    services.networkPath = std::make_unique<QtNetworkPath>();
    services.bluetooth = std::make_unique<QtBluetoothStack>();
    // Moved last, because the lines above still dereference the local `clock`. The move changes
    // the owner and not the object's address, so the references handed out stay valid.
    services.clock = std::move(clock);

    // From here `services` is spent. The recordings are added afterwards, since
    // `assembleAppPlatform` knows nothing of replays; moving `keptPosition` into the app lets it
    // live on after this function returns.
    AppPlatform app = assembleAppPlatform(dataDir, std::move(services));
    app.recordedLocation = recordedLocation;
    app.recordedMotion = recordedMotion;
    app.track = std::move(track);
    app.motion = std::move(motion);
    app.keptPosition = std::move(keptPosition);
    return app;
}

QString deliveredNotificationsFile(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("notifications.json"));
}

// Expects the clock, settings, locale and notifications in `services` to be set, since they are
// dereferenced here. The order of the steps matters: the store comes before the backend, the
// backend before the functions, and the services move into the platform only at the end.
AppPlatform assembleAppPlatform(const QString &dataDir, Platform::Services services, const AppBackendOptions &options)
{
    const QDir dir(dataDir);
    // A plain pointer, because the owner moves away with `services` near the end while functions
    // registered below go on using the clock.
    Clock *clock = services.clock.get();
    LocalBackendOptions backend;
    backend.dataFolder = dir.filePath(QStringLiteral("backend"));
    backend.clock = clock;
    // Zero or less means no wish of the caller's and keeps the default of `LocalBackendOptions`.
    if (options.passwordIterations > 0)
        backend.passwordIterations = options.passwordIterations;
    backend.configuration = BackendConfiguration::fromFile(QStringLiteral(":/backend/GoogleService-Info.plist"));
    std::optional<DocumentStoreRecovery> recovery;
    std::unique_ptr<LocalDocumentDatabase> store =
        LocalDocumentDatabase::openLevelDb(*clock, dir.filePath(QStringLiteral("backend/documents")), &recovery);
    if (recovery)
        announceLocalMail(recovery->describe(services.locale->isGerman()));
    // The server functions work on the store itself; the app's own reads and writes pass the
    // backend's access rules first, as a hosted client's would.
    LocalDocumentDatabase *database = store.get();
    // Ownership goes to the backend; `database`, taken just before, remains as a plain pointer for
    // the functions and erasure steps.
    backend.database = std::move(store);
    LocalBackend local = makeLocalBackend(std::move(backend));
    // Before anything that delivers at a sign-in (the push service's waiting pushes) connects.
    showDeliveredOfSignedInAccount(*services.notifications, *local.auth);
    registerLocalAccessRules(*local.rules, *local.fileRules, *local.functions, *database, *local.auth, *services.settings,
                             *clock);

    // These documents are optional: if the server does not start, the pointer is cleared, the base
    // address is not set from it, and the rest of the start goes on.
    auto documents = std::make_shared<LocalDocumentServer>();
    serveLocalLegalDocuments(*documents, dir.absolutePath());
    if (!documents->start())
        documents.reset();

    // Each subsystem adds how it erases a deleted rider's data, below, next to its functions.
    auto erasure = std::make_shared<AccountErasure>();
    // LevelDB keeps overwritten and deleted values in its files until they are compacted, so the
    // purge asks for a compaction to drop them from the disk.
    erasure->setPurge([database] { database->compact(); });
    LocalAccountOptions accounts;
    // The account functions share this very object, so the steps registered on it further down
    // still count, although the account functions are registered before most of them.
    accounts.erasure = erasure;
    accounts.files = local.storage;
    accounts.mailFolder = dir.filePath(QStringLiteral("mail"));
    accounts.announce = announceLocalMail;
    if (documents)
        accounts.legalBaseUrl = documents->origin().toString() + localLegalPath;
    // The help page opens the documents where they are served this time (the port changes).
    if (accounts.legalBaseUrl.isEmpty())
        services.settings->remove(HelpPage::legalRootKey);
    else
        services.settings->setValue(HelpPage::legalRootKey, accounts.legalBaseUrl);
    // `accounts` is moved away here, which is why the help page's setting is derived from its base
    // address beforehand.
    registerLocalAccountFunctions(*local.functions, *local.auth, *database, *clock, std::move(accounts));
    registerLocalPushFunctions(*local.functions);
    registerLocalPushErasure(*erasure, *database);
    registerSocialGraphErasure(*erasure, *database);
    registerLocalFeedbackFunctions(*local.functions, *database, *clock);
    registerLocalHazardFunctions(*local.functions, *database, *local.storage, *clock);
    registerLocalCommunityFunctions(*local.functions, *database, *local.storage, *clock);
    // The SOS administration's panel shows what the safety functions apply only over the same defaults.
    const SafetyAdminSettings safetyAdminDefaults;
    registerLocalPartnerFunctions(*local.functions, *database, *clock, safetyAdminDefaults);
    registerLocalFeedFunctions(*local.functions, *database, *clock);
    registerLocalFeedErasure(*erasure, *database, *local.storage);
    registerLocalFriendFunctions(*local.functions, *database, *clock);
    registerLocalStoryFunctions(*local.functions, *database, *local.storage, *clock);
    // May be null. Then the upload functions are not registered, the media erasure receives a null
    // host, and the removal callback below does nothing.
    auto videoHost = startVideoHost(dir, *clock, *database, *services.settings);
    if (videoHost)
        registerLocalShortUploadFunctions(*local.functions, *database, *clock, *videoHost);
    registerLocalMediaErasure(*erasure, *database, *local.storage, videoHost.get());
    registerLocalModerationFunctions(*local.functions, *database, *clock, local.storage,
                                     [host = QPointer<LocalVideoHost>(videoHost.get())](const QString &shortId) {
                                         // The `QPointer` turns null when the host is destroyed,
                                         // so a moderation call that comes later skips the removal
                                         // and does not touch a dead object. It does not keep the
                                         // host alive.
                                         if (host)
                                             host->removeVideo(shortId);
                                     });
    auto gifs = std::make_shared<LocalGifService>(local.storage);
    if (gifs->start())
        services.settings->setValue(StickerHosts::localOriginKey, gifs->origin().toString());
    else {
        // The setting outlives a run, so an origin left from an earlier start has to go when no
        // server answers there now. The cleared pointer then reaches the comment functions as
        // null.
        services.settings->remove(StickerHosts::localOriginKey);
        gifs.reset();
    }
    registerLocalCommentFunctions(*local.functions, *database, *clock, *local.storage, gifs.get());
    registerLocalCommentErasure(*erasure, *database, *local.storage);
    registerLocalChatFunctions(*local.functions, *database, *clock);
    registerLocalChatErasure(*erasure, *database);
    registerLocalGarageErasure(*erasure, *database, *local.storage);
    registerLocalStationFunctions(*local.functions, *database, StationDirectory::shipped());
    // The vehicle catalogue goes in at the first start; nothing waits for it.
    seedScooterCatalogue(*database, shippedScooterCatalogue());
    seedLocalRepairKnowledgeBase(*database, *clock);
    registerLocalRepairFunctions(*local.functions, *database, *clock);
    registerLocalRepairErasure(*erasure, *database);
    registerLocalAssistantFunctions(*local.functions, *database, *clock);
    registerLocalAssistantErasure(*erasure, *database);
    registerLocalWishFunctions(*local.functions, *database, *clock);
    registerLocalRelayFunctions(*local.functions, *database, *clock, local.auth,
                                dir.filePath(QStringLiteral("backend/relay-server-key")));

    auto pushes = std::make_shared<LocalPushService>(*database, *clock, *local.auth);
    LocalSafetyOptions safety;
    safety.adminDefaults = safetyAdminDefaults;
    safety.mailFolder = dir.filePath(QStringLiteral("mail"));
    safety.announce = announceLocalMail;
    // Holds the push service weakly, so the registered safety functions do not prolong its life.
    // `lock` keeps it alive for the length of one `send`; once the service is gone, the push is
    // dropped.
    safety.push = [pushes = std::weak_ptr<LocalPushService>(pushes)](const QString &recipientUid, const QVariantMap &payload,
                                                                      const PushTerms &terms) {
        if (const std::shared_ptr<LocalPushService> service = pushes.lock())
            service->send(recipientUid, payload, terms);
    };
    registerLocalSafetyFunctions(*local.functions, *local.auth, *database, *clock, std::move(safety));
    registerLocalSafetyErasure(*erasure, *database, *clock);
    // After the safety's: a deletion refused for an alert that runs says so, also while a relayed
    // packet of an earlier one waits for its withdrawal.
    registerLocalRelayErasure(*erasure, *database, *clock);

    // The clients have to be in `services` before the platform takes the whole set two lines
    // below.
    services.backend = std::move(local.clients);
    AppPlatform app;
    app.platform = std::make_unique<Platform>(std::move(services));
    app.auth = local.auth;
    // Not an owner: the store was handed to the backend above, so this pointer is valid only as
    // long as the backend's store lives.
    app.database = database;
    app.files = local.storage;
    app.documents = std::move(documents);
    // The app becomes the owner here. The upload functions and the media erasure were given only a
    // reference and a plain pointer, so the host must stay as long as they can be called.
    app.videoHost = std::move(videoHost);
    // This strong reference is what keeps the service running: without it the weak pointer in
    // `safety.push` would find nothing once this function has returned.
    app.pushes = pushes;
    app.gifs = std::move(gifs);
    return app;
}
