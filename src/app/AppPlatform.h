#pragma once

#include "Platform.h"
#include "sensors/LocationTrack.h"
#include "sensors/MotionRecording.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class DocumentDatabase;
class FakeLocationService;
class FakeMotionService;
class KeptPosition;
class LocalAuth;
class LocalDocumentServer;
class LocalFileStorage;
class LocalVideoHost;
class LocalGifService;
class LocalPushService;

// Recorded sensor files that stand in for the desktop's missing position and motion sensors: a
// track in the format of tools/replay-detector and a motion recording; empty paths keep the real
// sensors.
struct SensorRecording
{
    QString trackPath;
    QString motionPath;

    bool isEmpty() const { return trackPath.isEmpty() && motionPath.isEmpty(); }
};

// The services of the desktop build and the parts of its embedded backend that the app itself
// works with (the terminal that "opens" local account mails).
struct AppPlatform
{
    std::unique_ptr<Platform> platform;
    LocalAuth *auth = nullptr;
    DocumentDatabase *database = nullptr;
    // The file store itself, behind the clients' rules, as the server functions see it.
    LocalFileStorage *files = nullptr;
    // Serves the installation's legal documents on the loopback interface; null when no port could
    // be had (the documents then have no address).
    std::shared_ptr<LocalDocumentServer> documents;
    // Takes short videos on the loopback interface; null when no port could be had (uploads are
    // then refused as the host not starting them).
    std::shared_ptr<LocalVideoHost> videoHost;
    // The embedded backend's push service: the app points its receiver at the application delegate
    // once that exists; until then, and for riders not signed in, pushes wait in the backend.
    std::shared_ptr<LocalPushService> pushes;
    // The GIF service of the stickers on the loopback interface; null when no port could be had.
    std::shared_ptr<LocalGifService> gifs;
    // The recorded sensors, when a recording replaces the real ones; null otherwise.
    FakeLocationService *recordedLocation = nullptr;
    FakeMotionService *recordedMotion = nullptr;
    LocationTrack track;
    MotionRecording motion;
    // Keeps the recorded device's position in the data folder across restarts; null on real
    // sensors. Goes before the platform does.
    std::shared_ptr<KeptPosition> keptPosition;
};

// Real clock, settings, locale, sensors and clipboard, and the embedded local backend with its data
// under `dataDir` and its account functions answering. Local account mails are written under
// `dataDir`/mail and announced on standard output; the legal documents are served on the loopback
// interface. With a `recording`, position and motion come from its files instead of the real sensors
// (see replayRecording()); a file that cannot be read throws RecordingFormatError.
AppPlatform makeAppPlatform(const QString &dataDir, const QString &version, const SensorRecording &recording = {});

// Where the device's delivered notifications are kept in the data folder `dataDir` (see
// LocalNotificationCenter).
QString deliveredNotificationsFile(const QString &dataDir);

// How the embedded backend differs from the app's own (tests: a cheaper password hash).
struct AppBackendOptions
{
    // PBKDF2 count for new password hashes; 0 keeps the app's strength.
    int passwordIterations = 0;
};

// The embedded local backend with its data under `dataDir` and every server function of the app
// registered, over the device services and clock in `services` (the desktop's, or a test's
// doubles); the platform is not yet installed. The notification centre shows the delivered list of
// the account signed in, from the session restored now on. Recorded sensors are makeAppPlatform's.
AppPlatform assembleAppPlatform(const QString &dataDir, Platform::Services services, const AppBackendOptions &options = {});

// Prints one line of the local backend for the person at the terminal.
void announceLocalMail(const QString &line);
