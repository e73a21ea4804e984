#pragma once

#include <QString>

#include <memory>

struct AppPlatform;
class AppDelegate;
class LocalLinkConsole;
class LocalPushService;
class TerminationSignals;

// The app's own start over its installed platform, shared by main() and the journey tests, so
// that both run the app as it is put together.

// Everything the screens rely on before the first one is made: where the rider's own alert is kept
// for a restart, the comment views, the composer with its drafts under `dataDir`, and with a
// configured backend the session hooks, the one session object, the offline relay and the video
// uploads.
void prepareAppServices(const QString &dataDir);

// The links of the embedded backend's mails (confirmations, password resets, a safety contact's
// confirmation), opened as opening the mail's link would.
std::unique_ptr<LocalLinkConsole> makeMailLinks(const AppPlatform &appPlatform);

// Asked to end (kill, ctrl+C, the terminal closed): the mail-links pipe goes at once, so that
// scripts/open-link says that no app reads it instead of handing a link to an app that is closing,
// and the app then ends as when its window closes. Both must live until the app has ended.
void endOnRequest(TerminationSignals &requests, LocalLinkConsole &mailLinks);

// The embedded backend's pushes reach `delegate` as the push service would bring them, each for
// the rider whose session stands. Until the receiver is cleared (stopPresentingPushes) the delegate
// must live.
void presentLocalPushes(LocalPushService &pushes, AppDelegate &delegate);
void stopPresentingPushes(LocalPushService &pushes);
