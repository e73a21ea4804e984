#pragma once

#include <QString>

#include <memory>

struct AppPlatform;
class AppDelegate;
class LocalLinkConsole;
class LocalPushService;

// The app's own start over its installed platform, shared by main() and the journey tests, so
// that both run the app as it is put together.

// Everything the screens rely on before the first one is made: the comment views, the composer
// with its drafts under `dataDir`, and with a configured backend the session hooks, the one session
// object, the offline relay and the video uploads.
void prepareAppServices(const QString &dataDir);

// The links of the embedded backend's mails (confirmations, password resets, a safety contact's
// confirmation), opened as opening the mail's link would.
std::unique_ptr<LocalLinkConsole> makeMailLinks(const AppPlatform &appPlatform);

// The embedded backend's pushes reach `delegate` as the push service would bring them. Until the
// receiver is cleared (stopPresentingPushes) the delegate must live.
void presentLocalPushes(LocalPushService &pushes, AppDelegate &delegate);
void stopPresentingPushes(LocalPushService &pushes);
