/*
 * Supplies the default hooks, which do nothing, and the place where the installed ones are kept.
 * Session code asks sessionHooks() for the current object, and installSessionHooks() replaces it
 * for later calls.
 */
#include "SessionHooks.h"

#include "Platform.h"

namespace {

// Lives in the platform's shared objects, so every test starts with the do-nothing hooks.
struct InstalledSessionHooks
{
    // Starts with a default object, so sessionHooks() returns a usable pointer before anything is
    // installed.
    std::shared_ptr<SessionHooks> hooks = std::make_shared<SessionHooks>();
};

} // namespace

SessionHooks::~SessionHooks() = default;

QCoro::Task<> SessionHooks::unregisterPushDevice()
{
    // Makes the function a coroutine that finishes at once, so awaiting the default hook does not
    // delay the caller.
    co_return;
}

QCoro::Task<> SessionHooks::registerPushToken(QString token)
{
    Q_UNUSED(token);
    co_return;
}

void SessionHooks::stopAllAlarms()
{
}

QCoro::Task<> SessionHooks::noteAccountDeletion(QString uid)
{
    Q_UNUSED(uid);
    co_return;
}

void SessionHooks::dropAccountDeletionNote(QString uid)
{
    Q_UNUSED(uid);
}

QCoro::Task<> SessionHooks::clearComposerDrafts(QString uid)
{
    Q_UNUSED(uid);
    co_return;
}

void SessionHooks::sessionKnown(std::optional<QString> uid)
{
    Q_UNUSED(uid);
}

void SessionHooks::forgetRiderData(QString uid)
{
    Q_UNUSED(uid);
}

std::shared_ptr<SessionHooks> sessionHooks()
{
    return Platform::current().shared<InstalledSessionHooks>().hooks;
}

void installSessionHooks(std::shared_ptr<SessionHooks> hooks)
{
    Platform::current().shared<InstalledSessionHooks>().hooks = std::move(hooks);
}
