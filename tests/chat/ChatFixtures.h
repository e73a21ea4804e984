#pragma once

#include "backend/BackendError.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include "repository/ChatErrors.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <qcorotask.h>

#include <optional>

// Riders on a test platform's local backend, with the chat's access rules and functions in place.
class RuledDocumentDatabase;

namespace chatfixtures {

// The database the app's clients write through, where the backend's access rules are registered.
RuledDocumentDatabase &clientRules();
// Registers the chat's rules and server functions (and the moderation functions reports need).
void installChatBackend(TestPlatform &platform);
// Creates a rider account with its user document (which signs the rider in); returns the uid.
QString addChatRider(TestPlatform &platform, const QString &username, QVariantMap extra = {});
// Signs the rider of `username` in.
void switchTo(TestPlatform &platform, const QString &username);
QVariantMap documentAt(TestPlatform &platform, const QString &path);
bool documentExists(TestPlatform &platform, const QString &path);
// Runs the event loop until listener deliveries queued so far have arrived.
void settle();
// The group error a task ended with; none when it succeeded or failed otherwise.
std::optional<ChatGroupError::Kind> groupErrorOf(QCoro::Task<> task);
// The creation of a group, without its id.
QCoro::Task<> createOnly(QString name, QStringList members);
// Whether the task failed as the backend's access rules refuse a write.
bool isDenied(QCoro::Task<> task);

// The code of the backend error a call ends with; -1 when it succeeds or fails otherwise.
template<typename T>
int refusalCode(QCoro::Task<T> task)
{
    TaskProbe<T> probe(std::move(task));
    if (!probe.waitDone() || !probe.failed())
        return -1;
    try {
        std::rethrow_exception(probe.error());
    } catch (const BackendError &error) {
        return error.code();
    } catch (...) {
    }
    return -1;
}

} // namespace chatfixtures
